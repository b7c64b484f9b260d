#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"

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

    void Event_EnableMenuItems() override;
};

// The four lines of the credit text, each ended by a line break.
QString aboutCreditText();

// The converter's licence notice from the resources folder, or a line saying that it is
// missing and why.
QString converterLicenceText();

class About *About(ShowIfNew show = ShowIfNew::Yes);
class About *existingAbout();
