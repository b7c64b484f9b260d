#pragma once

// What the benchmarks share: dialogs that answer without a person, the benchmark document and
// the median of a run.

#include "platform/dialogs.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

// The recovery copies of the documents a benchmark types into go with the run, not into the
// home: XDG_STATE_HOME names a folder of the run's own while this lives (make it before the
// application).
struct OwnStateFolder
{
    OwnStateFolder() { qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path())); }
    QTemporaryDir folder;
};

// Answers the open dialog with `openPath`, a choice with `choice`, the save-changes question
// with Don't Save; messages go to standard error.
class BenchDialogs : public Dialogs
{
public:
    QString openPath;
    int choice = 0;
    QString askSaveFile(const QString &, const QList<FileType> &, const QString &) override
    {
        return {};
    }
    QString askOpenFile(const QList<FileType> &) override { return openPath; }
    SaveChoice askSaveChanges() override { return SaveChoice::DontSave; }
    int askChoice(const QString &, const QString &, const QStringList &) override { return choice; }
    void showMessage(const QString &text, const QString &detail) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(text), qPrintable(detail.left(300)));
    }
};

// Sections of prose with emphasis, a link, code, a footnote and a list, cut at `bytes`; with
// `tablesAndCode`, each section also has a small table and a code block.
inline QByteArray benchDocument(qsizetype bytes, bool tablesAndCode = false)
{
    QByteArray out = "Title: Benchmark\n\n# Benchmark\n\n";
    for (int n = 1; out.size() < bytes; ++n) {
        const QByteArray note = QByteArray::number(n);
        out += "## A section heading " + note
            + "\n\nSome prose with *emphasis*, **strong words**, a [link](http://example.org) "
              "and `code`. It goes on for a while so that the paragraph wraps in the editor.[^n"
            + note + "]\n\n[^n" + note + "]: A footnote.\n\n- first point\n- second point\n\n";
        if (tablesAndCode)
            out += "| Name | Value |\n|------|-------|\n| a | 1 |\n| b | 2 |\n\n"
                   "```\nlet x = 1;\n```\n\n";
    }
    out.truncate(bytes);
    return out;
}

// The median, -1 for no values.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// The CPU time this thread has used, in milliseconds.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Notes the longest gap between the ticks of a timer of `intervalMs`, less the interval: how
// long the event loop stood still while the probe ran. On a busy machine a gap may be another
// program's turn on the processor: worstCpu() says how much of the worst gap the event loop's
// own thread spent working (the program's share of the stall).
class LatenessProbe
{
public:
    explicit LatenessProbe(int intervalMs = 10) : m_interval(intervalMs)
    {
        m_timer.setInterval(intervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }
    void start()
    {
        m_worst = 0;
        m_worstCpu = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    // Also counts the time since the last tick, for a probe stopped inside a long call.
    double stop()
    {
        tick();
        m_timer.stop();
        return m_worst;
    }
    // The thread's own CPU time within the worst gap of the last run (ms).
    double worstCpu() const { return m_worstCpu; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        if (now - m_last - m_interval > m_worst) {
            m_worst = now - m_last - m_interval;
            m_worstCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_interval;
    double m_last = 0;
    double m_worst = 0;
    double m_lastCpu = 0;
    double m_worstCpu = 0;
};

// Converts `text` (written to `source`) with this build's converter into `page`; false on
// failure.
inline bool convert(const QString &source, const QByteArray &text, const QString &page)
{
    QFile in(source);
    if (!in.open(QIODevice::WriteOnly) || in.write(text) != text.size())
        return false;
    in.close();
    QProcess converter;
    converter.setStandardOutputFile(page);
    converter.start(QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown"), {source});
    return converter.waitForFinished(-1) && converter.exitCode() == 0;
}
