#pragma once

#include <QString>

class QMenu;

// File > Open Recent. The submenu is rebuilt from the list file each time it opens: one item
// per document, newest first ("RecentDocument", the path in its data()), then "Clear Menu"
// ("ClearRecentItem"). With an empty list it shows a disabled "No Recent Documents".
void fillRecentMenu(QMenu *menu);

// Opens `path` through the Open path. A document that cannot be opened any more (moved,
// deleted, unreadable) has had its message shown and leaves the list.
void openRecentDocument(const QString &path);
