#include "converter/runconverter.h"

#include "platform/shellrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

    // A new target gets the permissions a shell redirection would give it; an existing one
    // keeps its own.
    const QFileInfo target(output.path());
    const QFile::Permissions permissions = target.exists() ? target.permissions()
                                                           : QFile::ReadOwner | QFile::WriteOwner
            | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(stagingItem.path(), permissions);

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
