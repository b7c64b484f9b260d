/*
 * Keeps the recent-documents list as file URLs, one per line, in its own configuration file. Each
 * change reads the file, edits the list with withRecentDocument or removeAll, and writes it back
 * through writeRecentDocuments, which reports any failure on standard error. Parsing drops what it
 * cannot use, so a read list never holds a relative path, a repeat, or more than
 * kRecentDocumentsLimit entries.
 */
#include "settings/recentdocuments.h"

#include "settings/configfolder.h"

#include <QDir>
#include <QUrl>

#include <cstdio>

namespace {

const QString kRecentFileName = QStringLiteral("Quillweave.recent");

bool writeRecentDocuments(const QStringList &paths)
{
    const FileItem file = recentDocumentsFileItem();
    const QString error = writeConfigFile(file, formatRecentDocuments(paths));
    if (error.isEmpty())
        return true;
    const QString report
        = QStringLiteral("Quillweave: the list of recent documents could not be saved to %1: %2\n")
              .arg(file.isNull() ? kRecentFileName : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}

} // namespace

QStringList parseRecentDocuments(const QByteArray &bytes)
{
    QStringList paths;
    // The empty piece after the final "\n" is not a local file URL and is skipped.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        // toLocalFile ignores a query or a fragment, so such a line would name a path other than
        // the one it spells; it is skipped.
        if (!url.isValid() || !url.isLocalFile() || url.hasQuery() || url.hasFragment())
            continue;
        const QString path = url.toLocalFile();
        // Only the first, newest occurrence of a path is kept.
        if (!QDir::isAbsolutePath(path) || paths.contains(path))
            continue;
        paths << path;
        if (paths.size() == kRecentDocumentsLimit)
            break;
    }
    return paths;
}

QByteArray formatRecentDocuments(const QStringList &paths)
{
    QByteArray bytes;
    for (const QString &path : paths)
        bytes += QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded) + '\n';
    return bytes;
}

QStringList withRecentDocument(QStringList paths, const QString &path)
{
    // For [a, b, c] and b the result is [b, a, c]; adding a new path to a full list of 10 makes
    // 11, and the resize drops the oldest.
    paths.removeAll(path);
    paths.prepend(path);
    if (paths.size() > kRecentDocumentsLimit)
        paths.resize(kRecentDocumentsLimit);
    return paths;
}

FileItem recentDocumentsFileItem()
{
    return configFileItem(kRecentFileName);
}

QStringList recentDocuments()
{
    const FileItem file = recentDocumentsFileItem();
    if (!file.exists())
        return {};
    const FileItem::ReadResult read = file.readAll();
    return read.bytes ? parseRecentDocuments(*read.bytes) : QStringList();
}

void rememberRecentDocument(const QString &path)
{
    // The file is read afresh just before writing, so entries another running program added in the
    // meantime are kept.
    writeRecentDocuments(withRecentDocument(recentDocuments(), path));
}

void forgetRecentDocument(const QString &path)
{
    QStringList paths = recentDocuments();
    // The file is written only when the path was in the list, so forgetting an unknown path leaves
    // the file untouched.
    if (paths.removeAll(path) > 0)
        writeRecentDocuments(paths);
}

void clearRecentDocuments()
{
    // No file is created only to hold an empty list.
    if (recentDocumentsFileItem().exists())
        writeRecentDocuments({});
}
