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

    // The full path as one word for a POSIX shell, with nothing expanded: the path in single
    // quotes, each quote inside written as '\'' . Works for every possible file name, e.g.
    //   /tmp/it's $(here)  ->  '/tmp/it'\''s $(here)'
    QString shellPath() const;

    struct ReadResult
    {
        std::optional<QByteArray> bytes;
        QString error; // the OS's reason when bytes is empty
    };
    // The whole file, byte for byte.
    ReadResult readAll() const;

    // Replaces the whole file atomically: either the new bytes are on disk or the old file is
    // untouched. Returns the OS's reason on failure, an empty string on success.
    QString writeAll(const QByteArray &bytes) const;

    friend bool operator==(const FileItem &a, const FileItem &b) { return a.m_path == b.m_path; }

private:
    QString m_path;
};

// Quotes one word for /bin/sh (see FileItem::shellPath).
QString shellQuote(const QString &word);
