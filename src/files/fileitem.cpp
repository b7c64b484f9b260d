#include "files/fileitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

FileItem::FileItem(const QString &path)
    : m_path(path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath()))
{ }

QString FileItem::nativePath() const
{
    return QDir::toNativeSeparators(m_path);
}

QString FileItem::name() const
{
    return QFileInfo(m_path).fileName();
}

FileItem FileItem::parent() const
{
    if (isNull() || m_path == QLatin1String("/"))
        return {};
    return FileItem(QFileInfo(m_path).absolutePath());
}

FileItem FileItem::child(const QString &name) const
{
    if (isNull())
        return {};
    return FileItem(m_path + QLatin1Char('/') + name);
}

bool FileItem::exists() const
{
    return !isNull() && QFileInfo::exists(m_path);
}

QString shellQuote(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString FileItem::shellPath() const
{
    return shellQuote(m_path);
}

FileItem::ReadResult FileItem::readAll() const
{
    QFile file(m_path);
    if (QFileInfo(m_path).isDir())
        return {std::nullopt, QFile::tr("It is a folder.")};
    // Binary on purpose: a text-mode read drops every carriage return.
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {bytes, {}};
}

QString FileItem::writeAll(const QByteArray &bytes) const
{
    if (isNull())
        return QFile::tr("No file name was given.");
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
