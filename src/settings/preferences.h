#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"

#include <QMainWindow>

// The Preferences window: the editor's font size and font name.
class Preferences : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    Preferences();
    void Event_EnableMenuItems() override;
};

class Preferences *Preferences(ShowIfNew show = ShowIfNew::Yes);
class Preferences *existingPreferences();
