#include "converter/converterrun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much lower than the program's own the converter's scheduling priority is.
constexpr int kConverterNiceness = 5;

// A staging file of this program: a hidden name ending in the marker and six random characters
// (see ConverterRun::kStagingMarker).
bool isStagingName(const QString &name)
{
    constexpr qsizetype kRandomPart = 6;
    const QLatin1String marker(ConverterRun::kStagingMarker);
    return name.startsWith(QLatin1Char('.')) && name.size() > 1 + marker.size() + kRandomPart
        && name.mid(name.size() - kRandomPart - marker.size(), marker.size()) == marker;
}

// Runs in the child between fork and exec, so only async-signal-safe calls. A session of its
// own makes the shell the leader of a process group that the converter joins, so that one
// kill reaches both. The parent-death signal survives exec: with the command line exec'ing the
// converter (and the converter exec'ing pandoc), the process that does the work is the one
// that dies with this program.
void detachIntoOwnSession()
{
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A conversion is background work: on a busy machine the window's thread comes first.
    ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + kConverterNiceness);
}

} // namespace

int removeStaleStagingFiles(const FileItem &folder, qint64 maxAgeSeconds)
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSeconds);
    const QFileInfoList files
        = QDir(folder.path())
              .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QFileInfo &file : files) {
        if (isStagingName(file.fileName()) && file.lastModified().toUTC() < oldest
            && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

ConverterRun::ConverterRun(QObject *parent) : QObject(parent) { }

ConverterRun::~ConverterRun()
{
    stop();
}

FileItem ConverterRun::stagingFile() const
{
    return m_staging ? FileItem(m_staging->fileName()) : FileItem();
}

qint64 ConverterRun::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void ConverterRun::start(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                         const FileItem &output, bool sameModeAsInput,
                         const FileItem &documentFolder, const FileItem &stylesheet)
{
    stop();
    ++m_ticket;
    m_running = true;
    m_output = output;
    m_input = input;
    m_sameModeAsInput = sameModeAsInput;
    m_errorText.clear();
    m_errorBytesDropped = 0;

    const FileItem folder = output.parent();
    removeStaleStagingFiles(folder);
    // The staging name keeps only the start of the target's name: a target name near the file
    // system's limit (255 bytes) leaves no room for a longer name beside it. fileName() is
    // where QTemporaryFile gives its file a name on Linux, so it is checked as well as open().
    m_staging = std::make_unique<QTemporaryFile>(folder.path() + QStringLiteral("/.")
                                                 + output.name().left(64)
                                                 + QLatin1String(kStagingMarker) + "XXXXXX");
    if (!m_staging->open() || m_staging->fileName().isEmpty()) {
        failToStart(tr("Cannot write in the folder %1: %2")
                        .arg(folder.nativePath(), m_staging->errorString()));
        return;
    }
    m_staging->close();

    m_process = new QProcess(this);
    // Standard output belongs to the command line's own redirection; standard error is
    // collected so that a failure can be shown.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setChildProcessModifier(detachIntoOwnSession);
    connect(m_process, &QProcess::readyReadStandardError, this, &ConverterRun::readErrorOutput);
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                shellFinished(exitCode, status == QProcess::CrashExit);
            });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failToStart(tr("The shell could not be started: %1").arg(m_process->errorString()));
    });
    // "exec" hands the shell's process to the converter, so no shell waits in between.
    const QString commandLine = QStringLiteral("exec ")
        + converterCommandLine(baseFolder, format, input, stagingFile(), documentFolder, m_pageMath,
                               stylesheet);
    m_process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
}

void ConverterRun::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_ticket;
    if (m_process) {
        const qint64 pid = m_process->processId();
        if (pid > 0) {
            // The whole group, then the shell itself in case it had not yet made its group.
            ::kill(-pid_t(pid), SIGKILL);
            ::kill(pid_t(pid), SIGKILL);
        }
    }
    discardProcess();
    m_staging.reset();
    m_errorText.clear();
}

void ConverterRun::readErrorOutput()
{
    const QByteArray chunk = m_process->readAllStandardError();
    const qsizetype room = qMax<qsizetype>(0, kErrorTextLimit - m_errorText.size());
    m_errorText += chunk.left(room);
    m_errorBytesDropped += qMax<qsizetype>(0, chunk.size() - room);
}

QString ConverterRun::keptErrorText() const
{
    QString text = QString::fromLocal8Bit(m_errorText);
    if (m_errorBytesDropped > 0)
        text += tr("\n(%1 more bytes of error output were not kept)").arg(m_errorBytesDropped);
    return text;
}

void ConverterRun::shellFinished(int exitCode, bool crashed)
{
    readErrorOutput();
    QString text = keptErrorText().trimmed();
    if (crashed) {
        finish({false,
                tr("The converter stopped unexpectedly.")
                    + (text.isEmpty() ? QString() : QLatin1Char('\n') + text)});
        return;
    }
    if (exitCode != 0) {
        if (text.isEmpty())
            text = tr("The converter failed (exit status %1).").arg(exitCode);
        finish({false, text});
        return;
    }
    finish(placeOutput(keptErrorText()));
}

ConverterResult ConverterRun::placeOutput(const QString &errorText)
{
    const QString staging = m_staging->fileName();
    // A new target gets the permissions a shell redirection would give it (0666 less the
    // umask); an existing one keeps its own.
    const QFileInfo target(m_output.path());
    const QFileInfo input(m_input.path());
    if (m_sameModeAsInput && input.exists())
        QFile::setPermissions(staging,
                              input.permissions()
                                  & (QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner
                                     | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                     | QFile::ReadOther | QFile::WriteOther));
    else if (target.exists())
        QFile::setPermissions(staging, target.permissions());
    else
        ::chmod(QFile::encodeName(staging).constData(), 0666 & ~fileCreationMask());

    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(staging).constData(),
                    QFile::encodeName(m_output.path()).constData())
        != 0) {
        return {false,
                tr("Cannot replace %1: %2")
                    .arg(m_output.nativePath(), QString::fromLocal8Bit(std::strerror(errno)))};
    }
    m_staging->setAutoRemove(false);
    return {true, errorText};
}

void ConverterRun::failToStart(const QString &reason)
{
    discardProcess();
    m_staging.reset();
    // finished() always comes from the event loop, so a caller can connect after start() and
    // never sees the signal inside its own call. A stop() or a new start() in between wins.
    QTimer::singleShot(0, this, [this, reason, ticket = m_ticket] {
        if (m_running && ticket == m_ticket)
            finish({false, reason});
    });
}

void ConverterRun::finish(const ConverterResult &result)
{
    m_running = false;
    discardProcess();
    m_staging.reset();
    m_errorText.clear();
    // Last: a receiver may start the next run on this object, or delete it.
    Q_EMIT finished(result);
}

void ConverterRun::discardProcess()
{
    if (!m_process)
        return;
    QProcess *process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Killed above, or just ended: the process object goes once the child has been reaped,
    // without the event loop waiting for it here. Without a parent it outlives this object.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}
