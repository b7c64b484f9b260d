/*
 * Finds small files in the desktop's generic configuration folder and writes them, returning the
 * reason for a failure as text so that each caller can put it in its own report.
 */
#include "settings/configfolder.h"

#include <QDir>
#include <QStandardPaths>

FileItem configFileItem(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return FileItem(folder).child(name);
}

QString writeConfigFile(const FileItem &file, const QByteArray &bytes)
{
    if (file.isNull())
        return QStringLiteral("the user's configuration folder is not known");
    // QDir::mkpath also succeeds when the folder already exists, so only a folder that cannot be
    // made stops the write here.
    if (!QDir().mkpath(file.parent().path()))
        return QStringLiteral("its folder could not be created");
    return file.writeAll(bytes);
}
