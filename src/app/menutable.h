#pragma once

#include <QList>
#include <QString>

// The menu bar as data: every menu and item with its name, text and shortcut. The menu bar
// widget is built from this table; tests read it to check names, texts and shortcuts.
// A Submenu entry holds the items submenuItems() lists for it; one with none is filled by its
// owner when it opens (Open Recent, Edit > Spelling > Language).
// A Toggle is a checkable item that starts unchecked; its owner sets it from its setting.
enum class MenuItemKind { Item, Toggle, Separator, Submenu, About, Preferences, Quit };

struct MenuItemEntry
{
    const char *name;
    const char *text; // "&" marks the access key; a separator's "-" is not shown
    const char *shortcut; // Qt's portable form ("Ctrl+N"); empty for none
    MenuItemKind kind;
    const char *alternateShortcut = ""; // a second key for the same item ("F11"); empty for none
};

struct MenuEntry
{
    const char *name;
    const char *text;
    QList<MenuItemEntry> items;
};

const QList<MenuEntry> &menuTable();

// The items of the submenu called `name`; none for a submenu its owner fills.
const QList<MenuItemEntry> &submenuItems(const char *name);

// The commands that need a document (Close, Save, Save As, the exports, Print, Find and Go to
// Line): enabled only while the document window (or no window of the program) is in front.
const QList<const char *> &documentCommandNames();
