// Preview While Typing: how long from a keystroke until the page shows the new text, at 10 KB,
// 100 KB and 1 MB, next to the converter's own time on the same text; and how much CPU the
// program uses while idle with the switch on. Figures only; nothing is asserted.
//
// "Shown" is when the pane's update has put the new text into the page and laid it out (the
// update reads the layout to keep the reader's place) and its answer is back in the program;
// the engine paints it at its next frame. That the page holds the new word is checked after
// that, outside the time.
// Each keystroke comes after a quiet spell longer than the pause, as a writer's first key
// after reading does; keys in a burst wait for the pause by design.

#include "app/menubar1.h"
#include "app/quillweave.h"
#include "benchsupport.h"
#include "document/documentsession.h"
#include "document/livepreview.h"
#include "document/previewpane.h"
#include "document/window1.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRuns = 9;

double converterMs(const QString &path)
{
    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QProcess converter;
        converter.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        converter.start(QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown"), {path});
        if (!converter.waitForFinished(-1) || converter.exitCode() != 0)
            return -1;
        times << t.nsecsElapsed() / 1e6;
    }
    return median(times);
}

bool pageContains(PreviewPane *pane, const QString &word)
{
    bool done = false;
    bool found = false;
    pane->view()->page()->runJavaScript(
        QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(word),
        QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            found = v.toBool();
            done = true;
        });
    return QTest::qWaitFor([&] { return done; }, 60000) && found;
}

// CPU time (user + system) in ms of this process and, separately, of all its descendants (the
// web engine's zygote, renderer and utility processes), from /proc.
std::pair<double, double> cpuMs()
{
    struct Entry
    {
        QByteArray parent;
        double ticks = 0;
    };
    QHash<QByteArray, Entry> processes;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            processes.insert(pid.toUtf8(),
                             {fields[1], fields[11].toDouble() + fields[12].toDouble()});
    }
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
    double descendants = 0;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        QByteArray up = it->parent;
        for (int depth = 0; depth < 16 && !up.isEmpty() && up != "0"; ++depth) {
            if (up == me) {
                descendants += it->ticks * tick;
                break;
            }
            up = processes.value(up).parent;
        }
    }
    return {processes.value(me).ticks * tick, descendants};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Quillweave app(argc, argv);
    app.setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    app.setDialogs(std::make_unique<BenchDialogs>());
    QTemporaryDir dir;

    auto *w = Window1();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "the window was not exposed\n");
    QAction *live = app.menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"));
    live->setChecked(true);

    std::printf("%-8s %14s %18s %18s %10s %6s\n", "size", "converter ms", "key to converted ms",
                "key to page ms", "pause ms", "runs");
    const bool idleOnly = app.arguments().contains(QStringLiteral("--idle-only"));
    for (const qsizetype size : {10 * 1024, 100 * 1024, 1024 * 1024}) {
        if (idleOnly)
            break;
        const QString path = dir.filePath(QStringLiteral("bench%1.md").arg(size));
        FileItem(path).writeAll(benchDocument(size));
        QSignalSpy first(w->session()->live(), &LivePreview::pageShown);
        if (App()->openDocumentPath(path) != DocumentSession::OpenResult::Opened) {
            std::fprintf(stderr, "could not open %s\n", qPrintable(path));
            return 1;
        }
        if (first.isEmpty() && !first.wait(120000))
            std::fprintf(stderr, "no first page\n");
        // The keys go into the first paragraph, on the page's first screen.
        QTextCursor cursor = w->TextArea1->document()->find(QStringLiteral("Some prose"));
        w->TextArea1->setTextCursor(cursor);
        QList<double> times;
        QList<double> convertedTimes; // until the page was handed to the pane
        for (int run = 0; run < kRuns; ++run) {
            // A quiet spell longer than the pause.
            QTest::qWait(w->session()->live()->pause() + 100);
            if (!QTest::qWaitFor(
                    [&] {
                        return !w->session()->live()->isConverting()
                            && !w->session()->live()->isWaiting();
                    },
                    60000))
                std::fprintf(stderr, "the preview did not settle\n");
            const QString word = QStringLiteral("Zq%1x").arg(run);
            QElapsedTimer t;
            double converted = -1;
            QList<double> updates; // each in-place update's end, in ms after the key
            const auto noteConverted
                = QObject::connect(w->session()->live(), &LivePreview::pageShown, w,
                                   [&] { converted = t.nsecsElapsed() / 1e6; });
            const auto noteUpdated = QObject::connect(w->HTMLViewer1, &PreviewPane::liveUpdated, w,
                                                      [&] { updates << t.nsecsElapsed() / 1e6; });
            t.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, word);
            QCoreApplication::sendEvent(w->TextArea1, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, word);
            QCoreApplication::sendEvent(w->TextArea1, &release);
            // The first update that brought the word; checked after it, outside the time.
            qsizetype checked = 0;
            double shownAt = -1;
            while (shownAt < 0 && t.elapsed() < 120000) {
                if (!QTest::qWaitFor([&] { return updates.size() > checked; }, 120000))
                    break;
                const double at = updates.at(checked++);
                if (pageContains(w->HTMLViewer1, word))
                    shownAt = at;
            }
            if (shownAt >= 0) {
                times << shownAt;
                convertedTimes << converted;
            }
            QObject::disconnect(noteUpdated);
            QObject::disconnect(noteConverted);
        }
        std::printf("%-8s %14.1f %18.1f %18.1f %10d %6lld\n",
                    qPrintable(QStringLiteral("%1 KB").arg(size / 1024)), converterMs(path),
                    median(convertedTimes), median(times), w->session()->live()->pause(),
                    qlonglong(times.size()));
        std::fflush(stdout);
        w->session()->forget();
    }

    // Idle: the 100 KB document open with the switch on, nothing typed.
    const QString idlePath = dir.filePath(QStringLiteral("idle.md"));
    FileItem(idlePath).writeAll(benchDocument(100 * 1024));
    App()->openDocumentPath(idlePath);
    if (!QTest::qWaitFor(
            [&] {
                return !w->session()->live()->isConverting() && !w->session()->live()->isWaiting();
            },
            60000))
        std::fprintf(stderr, "the preview did not settle\n");
    QTest::qWait(2000);
    for (const bool on : {true, true, false, false}) {
        live->setChecked(on);
        QTest::qWait(1000);
        const auto before = cpuMs();
        QTest::qWait(5000);
        const auto after = cpuMs();
        std::printf("idle 5 s, switch %-3s: program %.0f ms CPU, its child processes %.0f ms CPU\n",
                    on ? "on" : "off", after.first - before.first, after.second - before.second);
    }
    return 0;
}
