/*
 * Makes per-process private folders under one root and removes those their processes left behind.
 * makePrivateFolder() writes the making process's id after a fixed prefix in each folder's name.
 * At start-up removeStalePrivateFolders() reads that id back and deletes a folder only when the
 * process is gone and the folder is a real directory owned by this user. privateRoot() picks the
 * root both of them use.
 */
#include "document/privatefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFolderPrefix = QStringLiteral("quillweave-live-");

} // namespace

QString privateRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    // This is used when XDG_RUNTIME_DIR is unset or empty, and makePrivateFolder() creates it if
    // needed.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

int removeStalePrivateFolders(const QString &root)
{
    // An empty root has nothing to scan; QDir would read it as the current directory.
    if (root.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names
        = QDir(root).entryList({kFolderPrefix + QLatin1Char('*')},
                               QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // "quillweave-live-<pid>-XXXXXX"
        const QStringView rest = QStringView(name).mid(kFolderPrefix.size());
        // For "1234-Ab12Cd" the dash is at 4 and the pid is 1234. A name with no dash, or with a
        // leading dash, yields 0 and is skipped.
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        bool isNumber = false;
        const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&isNumber) : 0;
        // The upper bound keeps the cast to pid_t from wrapping, and pid <= 0 is refused because
        // kill() with 0 or a negative id addresses process groups.
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        // A process of another user answers EPERM: only a process that is gone makes a folder
        // stale.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = root + QLatin1Char('/') + name;
        struct stat info;
        // lstat() does not follow links, so a symbolic link named like a folder is left alone, and
        // so is a folder of another user.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

std::unique_ptr<QTemporaryDir> makePrivateFolder(QString *error)
{
    const QString root = privateRoot();
    if (root.isEmpty() || !QDir().mkpath(root)) {
        *error = QCoreApplication::translate("LivePreview",
                                             "There is no folder for private files (%1).")
                     .arg(root.isEmpty() ? QStringLiteral("$XDG_RUNTIME_DIR")
                                         : QDir::toNativeSeparators(root));
        return nullptr;
    }
    // QTemporaryDir makes the folder 0700. The process id in its name tells a later start
    // whether the folder is still in use (see removeStalePrivateFolders).
    auto folder = std::make_unique<QTemporaryDir>(root
                                                  + QStringLiteral("/%1%2-XXXXXX")
                                                        .arg(kFolderPrefix)
                                                        .arg(QCoreApplication::applicationPid()));
    if (!folder->isValid()) {
        *error
            = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(root), folder->errorString());
        return nullptr;
    }
    return folder;
}
