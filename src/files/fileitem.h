#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A handle on one path in the file system: the document file, its folder, a preview or export
// target. A value type; it does not keep anything open. The path is always absolute and clean.
class FileItem
{
public:
    FileItem() = default;
    explicit FileItem(const QString &path);

    bool isNull() const { return m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString nativePath() const;
    QString name() const;
    FileItem parent() const;
    // The item called `name` in this folder, whether or not it exists.
    FileItem child(const QString &name) const;
    bool exists() const;
    // The item, every symbolic link on its way followed, lies inside `folder` (its links
    // followed too), at any depth. False when either does not exist.
    //   /docs/a.md in /docs: true     /docs/link.md -> /etc/x.md in /docs: false
    //   /docs-old/a.md in /docs: false
    bool liesWithin(const FileItem &folder) const;

    // The full path as one word for a POSIX shell, with nothing expanded: the path in single
    // quotes, each quote inside written as '\'' . Works for every possible file name, e.g.
    //   /tmp/it's $(here)  ->  '/tmp/it'\''s $(here)'
    QString shellPath() const;

    // Who the file on disk is: another program's save changes at least one of these.
    struct Identity
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0; // st_mtim in nanoseconds
        quint64 inode = 0;
        quint64 device = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    Identity identity() const;

    // Larger documents are refused before anything is read: the editor is not made for them,
    // and a device such as /dev/zero would otherwise fill the memory.
    static constexpr qint64 kMaxReadSize = 64 * 1024 * 1024;

    struct ReadResult
    {
        std::optional<QByteArray> bytes;
        QString error; // the reason, ready to show, when bytes is empty
    };
    // The whole file, byte for byte. Only regular files of at most kMaxReadSize are read: a
    // folder, a FIFO (which would block), a device or a socket is refused before it is opened.
    ReadResult readAll() const;

    // Replaces the whole file: either the new bytes are on disk or the old content is kept.
    // A read-only file (isReadOnly) is refused with that reason, never replaced.
    // Normally through a staging file beside it, renamed over it in one step, keeping the old
    // file's permissions and, as far as the process may, its owner and group; a symbolic link
    // is followed, so the link stays a link. The file is written in place instead, after a
    // safety copy of its old content in `safetyFolder`, when it has several hard links (a
    // rename would split them) or when its folder cannot take a staging file but the file
    // itself is writable; when that fails, the old content and its times are put back. Returns
    // the reason on failure, an empty string on success.
    QString writeAll(const QByteArray &bytes, const QString &safetyFolder = {}) const;

    // Whether a save may change this file for the user running the program (see saveAccess).
    // A file that does not exist yet is writable here: creating it is the folder's business.
    bool isReadOnly() const;

    enum class Flush { No, ToDisk };
    // Replaces the whole file with a private one (0600, the user's own) through a staging file
    // beside it, for the program's own files: recovery copies, the live preview's text. With
    // Flush::ToDisk the bytes are on the disk before the rename. Returns the reason on
    // failure, an empty string on success; on failure the old file is untouched.
    QString writePrivate(const QByteArray &bytes, Flush flush) const;

    friend bool operator==(const FileItem &a, const FileItem &b) { return a.m_path == b.m_path; }

private:
    QString m_path;
};

// How a save treats an existing file, from its mode bits and owner, the user running the
// program (0: root) and whether access(2) grants that user writing:
//   Replace  through a staging file renamed over it (owner and mode kept; see writeAll);
//   InPlace  rewritten where it is: another user's file that this user may write (through its
//            group or an ACL); a rename would make the file this user's own;
//   ReadOnly left alone. For a user, when access(2) refuses. For root, to whom access(2) grants
//            everything, when no write bit is set (0444): the file was marked read-only on
//            purpose, and root keeps another user's owner and mode anyway.
enum class SaveAccess { Replace, InPlace, ReadOnly };
SaveAccess saveAccess(unsigned mode, unsigned owner, unsigned user, bool accessGrantsWrite);

// The process's file creation mask (umask), e.g. 022.
unsigned fileCreationMask();

// Quotes one word for /bin/sh (see FileItem::shellPath).
QString shellQuote(const QString &word);
