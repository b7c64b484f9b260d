#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The folders where the program keeps its transient private files (the live preview's copies
// of the text and its pages).

// Where the private folders are made: $XDG_RUNTIME_DIR, or the cache folder when unset.
QString privateRoot();

// Start-up: removes from `root` the private folders that programs of this user left when they
// were killed. A folder's name carries the id of the process that made it
// ("quillweave-live-1234-Ab12Cd"); it is stale when that process is gone. Only real folders
// owned by this user are removed, never what a symbolic link points to. Returns how many were
// removed.
int removeStalePrivateFolders(const QString &root = privateRoot());

// A new private folder (0700) below privateRoot(), named so that removeStalePrivateFolders()
// knows it for this process's; null, with the reason in `error`, when it cannot be made.
std::unique_ptr<QTemporaryDir> makePrivateFolder(QString *error);
