/*
 * Builds one set of menus from menuTable() and shares the same QMenu objects with every window's
 * bar through createBarFor. Each menu, submenu and item is indexed by object name in m_items,
 * which is how item() and setDocumentCommandsEnabled find them. Top-level menus have no parent and
 * are deleted in the destructor; submenus and items are children of their menu.
 */
#include "app/menubar1.h"

#include "app/menutable.h"
#include "app/quillweave.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

MenuBar1::MenuBar1()
{
    for (const MenuEntry &menuEntry : menuTable()) {
        auto *menu = new QMenu(QString::fromUtf8(menuEntry.text));
        menu->setObjectName(QString::fromLatin1(menuEntry.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(menuEntry.name));
        // Top-level menus are looked up by name like items, through their menu action.
        m_items.insert(menu->objectName(), menu->menuAction());
        connect(menu, &QMenu::aboutToShow, this, &MenuBar1::aboutToShowMenu);
        addItems(menu, menuEntry.items);
        m_menus << menu;
    }
}

void MenuBar1::addItems(QMenu *menu, const QList<MenuItemEntry> &items)
{
    for (const MenuItemEntry &entry : items) {
        if (entry.kind == MenuItemKind::Submenu) {
            auto *submenu = new QMenu(QString::fromUtf8(entry.text), menu);
            submenu->setObjectName(QString::fromLatin1(entry.name));
            submenu->menuAction()->setObjectName(submenu->objectName());
            menu->addMenu(submenu);
            m_items.insert(submenu->objectName(), submenu->menuAction());
            // The submenu's items come from submenuItems under the submenu's own name and are
            // added into it recursively.
            addItems(submenu, submenuItems(entry.name));
            continue;
        }
        auto *action = new QAction(menu);
        action->setObjectName(QString::fromLatin1(entry.name));
        // The roles let a platform move About, Preferences and Quit to its own place; every other
        // item is set to NoRole so that Qt does not move it because of its text.
        switch (entry.kind) {
        case MenuItemKind::Separator:
            // A separator with a text is drawn as a heading showing it: it gets none.
            action->setSeparator(true);
            break;
        case MenuItemKind::About:
            action->setMenuRole(QAction::AboutRole);
            break;
        case MenuItemKind::Preferences:
            action->setMenuRole(QAction::PreferencesRole);
            break;
        case MenuItemKind::Quit:
            action->setMenuRole(QAction::QuitRole);
            break;
        case MenuItemKind::Toggle:
            action->setCheckable(true);
            action->setMenuRole(QAction::NoRole);
            break;
        case MenuItemKind::Item:
        case MenuItemKind::Submenu:
            action->setMenuRole(QAction::NoRole);
            break;
        }
        if (!action->isSeparator())
            action->setText(QString::fromUtf8(entry.text));
        QList<QKeySequence> keys;
        // An empty string in either field means no shortcut; when both are set the action has two
        // shortcuts, the first being the primary one.
        for (const char *shortcut : {entry.shortcut, entry.alternateShortcut}) {
            if (*shortcut)
                keys << QKeySequence(QString::fromLatin1(shortcut));
        }
        action->setShortcuts(keys);
        menu->addAction(action);
        m_items.insert(action->objectName(), action);
    }
}

MenuBar1::~MenuBar1()
{
    qDeleteAll(m_menus);
}

QAction *MenuBar1::item(const QString &name) const
{
    // Null for a name that is not in the table.
    return m_items.value(name);
}

QMenuBar *MenuBar1::createBarFor(QWidget *window) const
{
    auto *bar = new QMenuBar(window);
    // Every bar gets the same menu objects, so a menu's state, such as an item's enabled flag, is
    // the same in every window.
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    return bar;
}

void MenuBar1::setDocumentCommandsEnabled(bool enabled)
{
    for (const char *name : documentCommandNames())
        item(QString::fromLatin1(name))->setEnabled(enabled);
}

class MenuBar1 *MenuBar1()
{
    // The one instance belongs to the application object; this free function has the class's name.
    return App()->menuBar1();
}
