#pragma once

#include "app/singlewindow.h"
#include "document/menuenabler.h"

#include <QMainWindow>

class QFrame;
class QLabel;
class QPlainTextEdit;

// The About window: the program's name, credits and the licence notice of the converter it
// runs. Its content is fixed while it is open.
class About : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    About();

    // Controls.
    QLabel *StaticText1; // credit, web address, processor and version lines
    QLabel *StaticText2; // the program's name
    QPlainTextEdit *StaticText3; // the converter's licence notice, read-only, scrolls
    QFrame *Separator1;

    void Event_EnableMenuItems(DocumentCommands &commands) override;
};

class About *About(ShowIfNew show = ShowIfNew::Yes);
class About *existingAbout();
