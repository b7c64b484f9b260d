/*
 * Builds the one Preferences window, reached through a shared SingleWindow holder, and turns off
 * the menu bar's document commands whenever it is asked to enable its menu items.
 */
#include "settings/preferences.h"

#include "app/menubar1.h"

#include <QAction>
#include <QMenuBar>

namespace {
SingleWindow<class Preferences> preferencesInstance;
}

// The function shares the class's name and hides it, so the return type must be written with the
// class keyword.
class Preferences *Preferences(ShowIfNew show)
{
    return preferencesInstance.get(show);
}

class Preferences *existingPreferences()
{
    return preferencesInstance.existing();
}

Preferences::Preferences()
{
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    // The window gets a menu bar of its own, built by MenuBar1 for this window.
    setMenuBar(MenuBar1()->createBarFor(this));
    setCentralWidget(new QWidget(this));
    centralWidget()->setFixedSize(475, 118);
}

void Preferences::Event_EnableMenuItems()
{
    for (QAction *item : {CloseItem(), SaveHTML(), SaveRTF(), SaveLATEX(), SaveItem(), ODFItem(),
                          PrintItem()})
        item->setEnabled(false);
}
