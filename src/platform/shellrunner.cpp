#include "platform/shellrunner.h"

#include <QProcess>

ShellResult runShell(const QString &commandLine)
{
    QProcess shell;
    // Standard output belongs to the command line's own redirection; standard error is
    // collected so that a failure can be shown, and so that it is never lost.
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});

    ShellResult result;
    if (!shell.waitForStarted(-1)) {
        result.errorText = shell.errorString();
        return result;
    }
    result.started = true;
    shell.waitForFinished(-1);
    result.crashed = shell.exitStatus() == QProcess::CrashExit;
    result.exitCode = shell.exitCode();
    result.errorText = QString::fromLocal8Bit(shell.readAllStandardError());
    return result;
}
