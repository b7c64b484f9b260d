#pragma once

#include "files/fileitem.h"
#include "settings/pagestylesetting.h"

#include <QObject>

#include <functional>

class Dialogs;
class MenuBar1;
class QAction;
class QActionGroup;

// Window > Page Style: following the desktop, the built-in styles, a stylesheet of the user's
// own (Choose Stylesheet…), one of them checked. A choice is kept at once (see
// pagestylesetting.h) and announced through changed(), for the page to be made again.
class PageStyleMenu : public QObject
{
    Q_OBJECT

public:
    // Works on `menuBar`'s Page Style items; `dialogs` is asked for at each use (tests replace
    // the dialogs between commands).
    PageStyleMenu(class MenuBar1 &menuBar, std::function<Dialogs &()> dialogs, QObject *parent);

    // The choice kept in the settings folder, checked in the menu; no changed().
    void load();
    PageStyleChoice choice() const { return m_choice; }
    // Takes `choice`, keeps it and checks it; changed() when it differs from the one before.
    void choose(const PageStyleChoice &choice);
    // Asks for a stylesheet and takes it. A file that cannot be read is refused with the
    // reason, and the choice stays.
    void chooseStylesheet();

Q_SIGNALS:
    void changed();

private:
    void showChoice();

    class MenuBar1 &m_menuBar;
    std::function<Dialogs &()> m_dialogs;
    QActionGroup *m_group;
    PageStyleChoice m_choice;
    // The user's stylesheet chosen last: offered in the menu while another style is chosen,
    // until the program ends.
    QString m_userFile;
};
