#include "converter/runconverter.h"

#include "platform/shellrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

QString converterFailure(const ShellResult &run)
{
    QString text = run.errorText.trimmed();
    if (!run.started)
        return QObject::tr("The shell could not be started: %1").arg(text);
    if (run.crashed)
        return QObject::tr("The converter stopped unexpectedly.")
            + (text.isEmpty() ? QString() : QLatin1Char('\n') + text);
    if (text.isEmpty())
        text = QObject::tr("The converter failed (exit status %1).").arg(run.exitCode);
    return text;
}

// The process's file creation mask, read without changing it (umask(2) can only be read by
// setting it, which would race with other threads creating files).
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

} // namespace

ConverterResult RunConverter(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output)
{
    const FileItem folder = output.parent();
    // The staging name keeps only the start of the target's name: a target name near the file
    // system's limit (255 bytes) leaves no room for a longer name beside it. fileName() is
    // where QTemporaryFile gives its file a name on Linux, so it is checked as well as open().
    QTemporaryFile staging(folder.path() + QStringLiteral("/.") + output.name().left(64)
                           + QStringLiteral(".XXXXXX"));
    if (!staging.open() || staging.fileName().isEmpty()) {
        return {false,
                QObject::tr("Cannot write in the folder %1: %2")
                    .arg(folder.nativePath(), staging.errorString())};
    }
    staging.close();
    const FileItem stagingItem(staging.fileName());

    const ShellResult run = runShell(converterCommandLine(baseFolder, format, input, stagingItem));
    if (!run.started || run.crashed || run.exitCode != 0)
        return {false, converterFailure(run)};

    // A new target gets the permissions a shell redirection would give it (0666 less the
    // umask); an existing one keeps its own.
    const QFileInfo target(output.path());
    if (target.exists())
        QFile::setPermissions(stagingItem.path(), target.permissions());
    else
        ::chmod(QFile::encodeName(stagingItem.path()).constData(), 0666 & ~processUmask());

    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(stagingItem.path()).constData(),
                    QFile::encodeName(output.path()).constData())
        != 0) {
        return {false,
                QObject::tr("Cannot replace %1: %2")
                    .arg(output.nativePath(), QString::fromLocal8Bit(std::strerror(errno)))};
    }
    staging.setAutoRemove(false);
    return {true, run.errorText};
}
