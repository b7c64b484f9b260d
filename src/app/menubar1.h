#pragma once

#include "app/menutable.h"
#include "document/menuenabler.h"

#include <QHash>
#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The program's menus: File, Edit, Window, Help. One set of actions and menus serves every
// window: each window shows a menu bar of its own that holds these same menus, so every command
// and shortcut is reachable whichever window is in front, and each shortcut fires once.
class MenuBar1 : public QObject, public DocumentCommands
{
    Q_OBJECT

public:
    MenuBar1();
    ~MenuBar1() override;

    // The item or menu action called `name` ("SaveItem", "FileMenu"), or null.
    QAction *item(const QString &name) const;
    QList<QMenu *> menus() const { return m_menus; }

    // A new menu bar widget for `window` holding the program's menus.
    QMenuBar *createBarFor(QWidget *window) const;

    // Sets Enabled on the document commands.
    void setDocumentCommandsEnabled(bool enabled) override;

Q_SIGNALS:
    // A menu is about to open: the enabling must be brought up to date.
    void aboutToShowMenu();

private:
    void addItems(QMenu *menu, const QList<MenuItemEntry> &items);

    QList<QMenu *> m_menus; // parentless; owned here
    QHash<QString, QAction *> m_items;
};

// The single menu bar, created on first use.
class MenuBar1 *MenuBar1();
