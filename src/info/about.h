#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"

#include <QMainWindow>

// The About window: the program's name, credits and the converter's licence notice.
class About : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    About();
    void Event_EnableMenuItems() override;
};

class About *About(ShowIfNew show = ShowIfNew::Yes);
class About *existingAbout();
