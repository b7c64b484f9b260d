#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The documents opened last, newest first, for File > Open Recent. They are kept in a file of
// their own beside the settings file, "Quillweave.recent", so that the settings file keeps its
// four lines. Each line is one document as a file URL ("file:///home/ann/notes%20v2.md"):
// percent-encoding keeps a file name with a line break in it on one line.

constexpr qsizetype kRecentDocumentsLimit = 10;

// The paths in the file's bytes, newest first. Lines that are not local file URLs are skipped,
// as are repeats and everything past the limit; "\r\n" line ends are accepted.
QStringList parseRecentDocuments(const QByteArray &bytes);
// The file's bytes for `paths`.
QByteArray formatRecentDocuments(const QStringList &paths);
// `paths` with `path` moved (or added) to the front, cut to the limit.
QStringList withRecentDocument(QStringList paths, const QString &path);

// "Quillweave.recent" in the user's preferences folder; null when no such folder is known.
FileItem recentDocumentsFileItem();

// The list as the file holds it now; empty when there is no file or it cannot be read. Every
// change reads the file afresh and writes it back at once, so two running programs do not undo
// each other's entries and nothing waits for quit. A file that cannot be written is reported
// on standard error: the list is a convenience, and a dialog about it would only be in the way.
QStringList recentDocuments();
void rememberRecentDocument(const QString &path);
void forgetRecentDocument(const QString &path);
void clearRecentDocuments();
