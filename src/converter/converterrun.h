#pragma once

#include "converter/convertercommand.h"
#include "files/fileitem.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <memory>

class QProcess;

struct ConverterResult
{
    bool ok = false;
    QString errorText; // the converter's standard error, or why it could not run
};

// One run of the converter, started and left to the event loop: `input` is converted into
// `output` by the converter below `baseFolder`. The converter writes into a hidden staging
// file beside `output`, which replaces `output` only when the converter succeeded, so a
// missing, failing or stopped converter never empties an existing preview or export. A new
// target gets 0666 less the umask, as a shell redirection would give it; an existing one keeps
// its permissions.
//
// The shell and everything it starts run in a session of their own, so that stop() ends all
// of them, not only the shell; they are also ended by the kernel when this program dies.
// Staging files that a killed program left behind in the target's folder are removed at the
// next start there once they are a day old.
class ConverterRun : public QObject
{
    Q_OBJECT

public:
    explicit ConverterRun(QObject *parent = nullptr);
    // Stops a running conversion (see stop()).
    ~ConverterRun() override;

    // Starts the conversion and returns at once. finished() follows exactly once, from the
    // event loop, also when the conversion could not even start; unless stop() comes first.
    // A run that is still going is stopped first. With `sameModeAsInput` the output takes the
    // input's permission bits whatever it had before: a private document gets a private page.
    // A `documentFolder` is where the converter finds what the input names (see
    // converterCommandLine()), and a `stylesheet` the page's style in place of the converter's.
    void start(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
               const FileItem &output, bool sameModeAsInput = false,
               const FileItem &documentFolder = {}, const FileItem &stylesheet = {});

    // How the HTML pages of the following starts carry their math (PageMath::Tex unless set).
    void setPageMath(PageMath math) { m_pageMath = math; }

    // Ends the shell and the converter at once and removes the staging file; the target is
    // untouched and finished() is not emitted. Does nothing when nothing runs.
    void stop();

    bool isRunning() const { return m_running; }
    FileItem output() const { return m_output; }
    // The hidden file the converter is writing; null when nothing runs.
    FileItem stagingFile() const;
    // The shell's process id while it runs, else 0. The shell leads the session and process
    // group that the converter runs in.
    qint64 processId() const;

    // How much of the converter's standard error is kept; the rest is counted, not stored.
    static constexpr qsizetype kErrorTextLimit = 64 * 1024;
    // Staging files of this program are hidden files whose names end in this and six more
    // characters, e.g. ".notes.html.qw-staging-Ab12Cd".
    static constexpr char kStagingMarker[] = ".qw-staging-";

Q_SIGNALS:
    void finished(const ConverterResult &result);

private:
    void readErrorOutput();
    void shellFinished(int exitCode, bool crashed);
    void failToStart(const QString &reason);
    void finish(const ConverterResult &result);
    ConverterResult placeOutput(const QString &errorText);
    QString keptErrorText() const;
    void discardProcess();

    bool m_running = false;
    quint64 m_ticket = 0; // which start() a delayed report belongs to
    FileItem m_output;
    FileItem m_input;
    bool m_sameModeAsInput = false;
    PageMath m_pageMath = PageMath::Tex;
    std::unique_ptr<QTemporaryFile> m_staging;
    QProcess *m_process = nullptr;
    QByteArray m_errorText;
    qint64 m_errorBytesDropped = 0;
};

// Removes the staging files of this program in `folder` that were last written more than
// `maxAgeSeconds` ago: what a killed program left behind. Returns how many went.
int removeStaleStagingFiles(const FileItem &folder, qint64 maxAgeSeconds = 24 * 60 * 60);
