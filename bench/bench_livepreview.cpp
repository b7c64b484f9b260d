// Preview While Typing and the pane on big documents. Figures only; nothing is asserted.
//   first   the first live page of a 1 MB and a 4 MB document, from the switch until the page
//           is in place and laid out (with --big also 10 MB), after a 10 KB one that starts the
//           engine's renderer as the sections after it find it started
//   save    Save (the switch off) until the page has loaded and is laid out, 1 MB and 5 MB
//   keys    a keystroke until the page shows the new text, at 10 KB, 100 KB and 1 MB, next to
//           the converter's own time on the same text; each keystroke comes after a quiet
//           spell longer than the pause, as a writer's first key after reading does (with
//           --big also 10 MB)
//   typing  keystroke to character in the editor while typing at 8 keys a second into 1 MB,
//           with the switch off and on
//   memory  the pane's renderer processes after the first live page of 10 MB, and idle
//   idle    the CPU the program uses while idle with the switch on and off
//   end     End in the pane on the first live page and on Save's page of 150 KB, 420 KB, 1 MB and
//           4 MB: where the view is once the chunks near it are made and laid out (100% is the
//           page's end), how much the page grew by it, and how many presses reach the end
//   bench_livepreview [SECTION ...] [--big]: the sections named, else all of them.
//
// "Laid out" is read in the pane's own world (the page's scroll height), which makes the
// engine lay out everything it has not skipped; the first screen is painted at the next frame.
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
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/documentsession.h"
#include "document/livepreview.h"
#include "document/previewpane.h"
#include "document/window1.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

QVariant evaluate(PreviewPane *pane, const QString &script)
{
    bool done = false;
    QVariant result;
    pane->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                        [&](const QVariant &v) {
                                            result = v;
                                            done = true;
                                        });
    if (!QTest::qWaitFor([&] { return done; }, 600000))
        std::fprintf(stderr, "the pane did not answer\n");
    return result;
}

bool pageContains(PreviewPane *pane, const QString &word)
{
    return evaluate(pane, QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(word))
        .toBool();
}

// Where a page's load went, from the engine's own timing: ms after the navigation began.
QString loadPhases(PreviewPane *pane)
{
    return evaluate(
               pane,
               QStringLiteral("(function () { var t = performance.timing, s = t.navigationStart;"
                              " return 'first byte ' + (t.responseStart - s) + ', response '"
                              " + (t.responseEnd - s) + ', parsed ' + (t.domInteractive - s)"
                              " + ', scripts run ' + (t.domContentLoadedEventEnd - s) + ', loaded '"
                              " + (t.loadEventEnd - s) + ', now ' + (Date.now() - s); })()"))
        .toString();
}

// How long each of the pane's scripts took on the page shown (their performance.measure entries,
// see PreviewPage), in ms; one that ran several times (a held chunk made) as its total and count.
QString scriptTimes(PreviewPane *pane)
{
    return evaluate(
               pane,
               QStringLiteral("(function () { var total = {}, count = {}, names = [];"
                              " performance.getEntriesByType('measure').forEach(function (m) {"
                              " var n = m.name.replace('quillweave-', '');"
                              " if (!(n in total)) { names.push(n); total[n] = 0; count[n] = 0; }"
                              " total[n] += m.duration; ++count[n]; });"
                              " return names.map(function (n) { return n + ' '"
                              " + Math.round(total[n]) + (count[n] > 1 ? ' (' + count[n]"
                              " + ' times)' : ''); }).join(', '); })()"))
        .toString();
}

// Reads the page's height, which lays out what the engine has not skipped.
void layOut(PreviewPane *pane)
{
    evaluate(pane, QStringLiteral("document.documentElement.scrollHeight"));
}

struct Process
{
    QByteArray pid;
    QByteArray parent;
    double cpuTicks = 0;
};

// Every process of the machine, from /proc.
QList<Process> processes()
{
    QList<Process> out;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            out.append({pid.toUtf8(), fields[1], fields[11].toDouble() + fields[12].toDouble()});
    }
    return out;
}

// The processes below this one: the web engine's zygote, renderers and utility processes.
QList<Process> descendants(const QList<Process> &all)
{
    QHash<QByteArray, QByteArray> parents;
    for (const Process &p : all)
        parents.insert(p.pid, p.parent);
    const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
    QList<Process> out;
    for (const Process &p : all) {
        QByteArray up = p.parent;
        for (int depth = 0; depth < 16 && !up.isEmpty() && up != "0"; ++depth) {
            if (up == me) {
                out << p;
                break;
            }
            up = parents.value(up);
        }
    }
    return out;
}

// The resident memory in MB of this program's web renderers: the processes the engine's zygotes
// (this program's children) forked, which keep the zygote's command line.
double rendererMb()
{
    double kb = 0;
    const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
    for (const Process &p : descendants(processes())) {
        if (p.parent == me)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(p.pid)));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                kb += line.mid(6).trimmed().split(' ').value(0).toDouble();
        }
    }
    return kb / 1024;
}

// CPU time (user + system) in ms of this process and, separately, of all its descendants.
std::pair<double, double> cpuMs()
{
    const QList<Process> all = processes();
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
    double own = 0;
    double below = 0;
    for (const Process &p : all) {
        if (p.pid == me)
            own = p.cpuTicks * tick;
    }
    for (const Process &p : descendants(all))
        below += p.cpuTicks * tick;
    return {own, below};
}

QString sizeName(qsizetype size)
{
    return size >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(size / (1024 * 1024))
                               : QStringLiteral("%1 KB").arg(size / 1024);
}

class Bench
{
public:
    Bench(Quillweave *app, QTemporaryDir *dir)
        : m_app(app),
          m_dir(dir),
          m_w(Window1()),
          m_live(app->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem")))
    { }

    void firstPages(const QList<qsizetype> &sizes);
    void saves(const QList<qsizetype> &sizes);
    void keys(const QList<qsizetype> &sizes);
    void typing(qsizetype size);
    void memory(qsizetype size);
    void idle();
    void ends(const QList<qsizetype> &sizes);

private:
    // Opens a new document of `size` bytes with the switch off.
    bool open(qsizetype size);
    bool settle();
    LivePreview *live() const { return m_w->session()->live(); }
    PreviewPane *pane() const { return m_w->HTMLViewer1; }
    // Switches the live preview on and waits until its first page is in place: the ms it took
    // until the converter had finished, until its page was handed over to the pane and until
    // the page was in place and laid out.
    struct FirstPage
    {
        double converterDone = -1;
        double handed = -1;
        double shown = -1;
    };
    FirstPage firstLivePage();

    Quillweave *m_app;
    QTemporaryDir *m_dir;
    class Window1 *m_w;
    QAction *m_live;
    int m_opened = 0;
};

bool Bench::open(qsizetype size)
{
    m_live->setChecked(false);
    m_w->session()->forget();
    const QString path = m_dir->filePath(QStringLiteral("bench%1.md").arg(++m_opened));
    FileItem(path).writeAll(benchDocument(size));
    if (m_app->openDocumentPath(path) != DocumentSession::OpenResult::Opened) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool Bench::settle()
{
    if (QTest::qWaitFor([&] { return !live()->isConverting() && !live()->isWaiting(); }, 600000))
        return true;
    std::fprintf(stderr, "the preview did not settle\n");
    return false;
}

Bench::FirstPage Bench::firstLivePage()
{
    FirstPage times;
    QSignalSpy handed(live(), &LivePreview::pageShown);
    QSignalSpy updated(pane(), &PreviewPane::liveUpdated);
    QElapsedTimer t;
    const auto noteDone
        = QObject::connect(live()->findChild<ConverterRun *>(), &ConverterRun::finished, m_w,
                           [&] { times.converterDone = t.nsecsElapsed() / 1e6; });
    t.start();
    m_live->setChecked(true);
    const bool wasHanded = handed.wait(600000);
    QObject::disconnect(noteDone);
    if (!wasHanded)
        return times;
    times.handed = t.nsecsElapsed() / 1e6;
    if (updated.isEmpty() && !updated.wait(600000))
        return times;
    layOut(pane());
    times.shown = t.nsecsElapsed() / 1e6;
    return times;
}

void Bench::firstPages(const QList<qsizetype> &sizes)
{
    std::printf("\nThe first live page\n%-8s %18s %18s %18s %10s\n", "size", "converter done ms",
                "converted ms", "page in place ms", "end shown");
    // The program's first page also starts the engine's renderer; the sections after this one
    // time pages on a running renderer. A small page first makes the rows below compare with
    // them, and its row shows what the start costs.
    if (!open(qsizetype(10) << 10))
        return;
    const FirstPage start = firstLivePage();
    std::printf("%-8s %18.0f %18.0f %18.0f %10s\n", "10 KB", start.converterDone, start.handed,
                start.shown, "(the renderer's start)");
    settle();
    for (const qsizetype size : sizes) {
        if (!open(size))
            return;
        const FirstPage times = firstLivePage();
        // The document's last heading is in the page.
        const QString text = m_w->TextArea1->toPlainText();
        const qsizetype at = text.lastIndexOf(QStringLiteral("\n## "));
        const QString last = text.mid(at + 4, text.indexOf(u'\n', at + 1) - at - 4);
        std::printf("%-8s %18.0f %18.0f %18.0f %10s\n", qPrintable(sizeName(size)),
                    times.converterDone, times.handed, times.shown,
                    pageContains(pane(), last) ? "yes" : "NO");
        std::printf("    %s\n", qPrintable(loadPhases(pane())));
        std::printf("    scripts: %s\n", qPrintable(scriptTimes(pane())));
        std::fflush(stdout);
        settle();
    }
}

void Bench::saves(const QList<qsizetype> &sizes)
{
    std::printf("\nSave to page shown, the switch off\n%-8s %18s %18s %18s\n", "size",
                "converted ms", "loaded ms", "laid out ms");
    for (const qsizetype size : sizes) {
        QList<double> converted, loaded, shown;
        for (int run = 0; run < 3; ++run) {
            if (!open(size))
                return;
            QSignalSpy handed(m_w->session()->conversions(), &DocumentConversions::previewShown);
            QSignalSpy load(pane(), &PreviewPane::loadFinished);
            QElapsedTimer t;
            t.start();
            m_w->session()->save();
            if (!handed.wait(600000))
                break;
            converted << t.nsecsElapsed() / 1e6;
            if (load.isEmpty() && !load.wait(600000))
                break;
            loaded << t.nsecsElapsed() / 1e6;
            layOut(pane());
            shown << t.nsecsElapsed() / 1e6;
            std::printf("    %s\n", qPrintable(loadPhases(pane())));
            std::printf("    scripts: %s\n", qPrintable(scriptTimes(pane())));
        }
        std::printf("%-8s %18.0f %18.0f %18.0f\n", qPrintable(sizeName(size)), median(converted),
                    median(loaded), median(shown));
        std::fflush(stdout);
    }
}

void Bench::keys(const QList<qsizetype> &sizes)
{
    std::printf("\nKeystroke to page, the switch on\n%-8s %14s %18s %18s %18s %10s %6s\n", "size",
                "converter ms", "key to conv. done", "key to converted ms", "key to page ms",
                "pause ms", "runs");
    for (const qsizetype size : sizes) {
        if (!open(size))
            return;
        firstLivePage();
        // The keys go into the first paragraph, on the page's first screen.
        QTextCursor cursor = m_w->TextArea1->document()->find(QStringLiteral("Some prose"));
        m_w->TextArea1->setTextCursor(cursor);
        QList<double> times;
        QList<double> convertedTimes; // until the page was handed to the pane
        QList<double> doneTimes; // until the converter had finished
        for (int run = 0; run < kRuns; ++run) {
            // A quiet spell longer than the pause.
            QTest::qWait(live()->pause() + 100);
            settle();
            const QString word = QStringLiteral("Zq%1x").arg(run);
            QElapsedTimer t;
            double converted = -1;
            double done = -1;
            const auto noteDone = QObject::connect(live()->findChild<ConverterRun *>(),
                                                   &ConverterRun::finished, m_w, [&] {
                                                       if (done < 0)
                                                           done = t.nsecsElapsed() / 1e6;
                                                   });
            QList<double> updates; // each in-place update's end, in ms after the key
            const auto noteConverted = QObject::connect(
                live(), &LivePreview::pageShown, m_w, [&] { converted = t.nsecsElapsed() / 1e6; });
            const auto noteUpdated = QObject::connect(pane(), &PreviewPane::liveUpdated, m_w,
                                                      [&] { updates << t.nsecsElapsed() / 1e6; });
            t.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, word);
            QCoreApplication::sendEvent(m_w->TextArea1, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, word);
            QCoreApplication::sendEvent(m_w->TextArea1, &release);
            // The first update that brought the word; checked after it, outside the time. Waited
            // for in an event loop that wakes at once, as the program's does: a wait that polls
            // (QTest::qWaitFor sleeps 10 ms between looks) would hold up each step of the way.
            qsizetype checked = 0;
            double shownAt = -1;
            while (shownAt < 0 && t.elapsed() < 120000) {
                if (updates.size() <= checked) {
                    QEventLoop loop;
                    const auto woken = QObject::connect(pane(), &PreviewPane::liveUpdated, &loop,
                                                        &QEventLoop::quit, Qt::QueuedConnection);
                    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
                    loop.exec();
                    QObject::disconnect(woken);
                }
                if (updates.size() <= checked)
                    break;
                const double at = updates.at(checked++);
                if (pageContains(pane(), word))
                    shownAt = at;
            }
            if (shownAt >= 0) {
                times << shownAt;
                convertedTimes << converted;
                doneTimes << done;
            }
            QObject::disconnect(noteDone);
            QObject::disconnect(noteUpdated);
            QObject::disconnect(noteConverted);
        }
        std::printf("%-8s %14.1f %18.1f %18.1f %18.1f %10d %6lld\n", qPrintable(sizeName(size)),
                    converterMs(m_w->document()->file().path()), median(doneTimes),
                    median(convertedTimes), median(times), live()->pause(),
                    qlonglong(times.size()));
        std::fflush(stdout);
    }
}

void Bench::typing(qsizetype size)
{
    constexpr int kBursts = 6;
    constexpr int kKeysInBurst = 8;
    constexpr int kInterval = 125;
    std::printf("\nKeystroke to character, typing into %s in %d bursts of %d keys 8 a second\n"
                "%-10s %12s %12s %12s %8s\n",
                qPrintable(sizeName(size)), kBursts, kKeysInBurst, "switch", "median ms",
                "90th pct ms", "worst ms", "keys");
    for (const bool on : {false, true}) {
        if (!open(size))
            return;
        if (on)
            firstLivePage();
        settle();
        QTextCursor cursor = m_w->TextArea1->document()->find(QStringLiteral("Some prose"));
        m_w->TextArea1->setTextCursor(cursor);
        m_w->TextArea1->setFocus();
        QTest::qWait(500);
        // Each key is due at a fixed time; the time from then until the editor has painted it
        // counts, including any wait for the event loop. Between bursts, a little more than
        // the live preview's pause: the next burst meets the conversion and the page update.
        const int gap = std::max(live()->pause(), 1000) + 200;
        QList<double> latencies;
        QElapsedTimer clock;
        clock.start();
        for (int key = 0; key < kBursts * kKeysInBurst; ++key) {
            const double due = key * kInterval + (key / kKeysInBurst) * gap;
            const double wait = due - clock.nsecsElapsed() / 1e6;
            if (wait > 0) {
                QEventLoop loop;
                QTimer::singleShot(int(wait), Qt::PreciseTimer, &loop, &QEventLoop::quit);
                loop.exec();
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(m_w->TextArea1, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(m_w->TextArea1, &release);
            m_w->TextArea1->viewport()->repaint();
            latencies << clock.nsecsElapsed() / 1e6 - due;
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("%-10s %12.1f %12.1f %12.1f %8lld\n", on ? "on" : "off",
                    latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10],
                    latencies.last(), qlonglong(latencies.size()));
        std::fflush(stdout);
        settle();
    }
}

void Bench::memory(qsizetype size)
{
    std::printf("\nThe pane's renderer\n");
    if (!open(1024))
        return;
    firstLivePage();
    settle();
    QTest::qWait(1000);
    std::printf("%-28s %8.0f MB\n", "idle, a 1 KB live page", rendererMb());
    if (!open(size))
        return;
    const FirstPage times = firstLivePage();
    settle();
    QTest::qWait(1000);
    std::printf("%-28s %8.0f MB  (first live page %.0f ms, converted at %.0f ms)\n",
                qPrintable(QStringLiteral("%1 live page").arg(sizeName(size))), rendererMb(),
                times.shown, times.handed);
    const qsizetype pageBytes = QFileInfo(live()->pageFile().path()).size();
    std::printf("%-28s %8.1f MB\n", "its page", pageBytes / 1048576.0);
    std::printf("%-28s %8.1f MB\n", "the page the pane wrote",
                QFileInfo(live()->shellFile().path()).size() / 1048576.0);
    // What the renderer holds: the page's nodes, and the pane's script heap.
    std::printf(
        "    %s\n",
        qPrintable(evaluate(pane(),
                            QStringLiteral("(function () { var w = document.createTreeWalker("
                                           "document, NodeFilter.SHOW_ALL), n = 0, e = 0, c = 0;"
                                           " for (var x = w.currentNode; x; x = w.nextNode()) {"
                                           " ++n; if (x.nodeType === 1) ++e;"
                                           " else if (x.nodeType === 8) ++c; }"
                                           " return n + ' nodes, ' + e + ' elements, ' + c"
                                           " + ' comments; script heap '"
                                           " + Math.round(performance.memory.usedJSHeapSize"
                                           " / 1048576) + ' MB'; })()"))
                       .toString()));
    // The same text's page shown by Save, the switch off: the converter's page as it is, made
    // into chunks once parsed. Measured after the live page, in the same renderer.
    if (!open(size))
        return;
    QSignalSpy load(pane(), &PreviewPane::loadFinished);
    m_w->session()->save();
    if (!load.wait(600000))
        return;
    layOut(pane());
    QTest::qWait(1000);
    std::printf("%-28s %8.0f MB\n",
                qPrintable(QStringLiteral("%1 Save page, after it").arg(sizeName(size))),
                rendererMb());
    std::fflush(stdout);
}

void Bench::idle()
{
    // The 100 KB document open with the switch on, nothing typed.
    if (!open(100 * 1024))
        return;
    m_live->setChecked(true);
    settle();
    QTest::qWait(2000);
    std::printf("\n");
    for (const bool on : {true, true, false, false}) {
        m_live->setChecked(on);
        QTest::qWait(1000);
        const auto before = cpuMs();
        QTest::qWait(5000);
        const auto after = cpuMs();
        std::printf("idle 5 s, switch %-3s: program %.0f ms CPU, its child processes %.0f ms CPU\n",
                    on ? "on" : "off", after.first - before.first, after.second - before.second);
    }
}

void Bench::ends(const QList<qsizetype> &sizes)
{
    std::printf("\nEnd in the pane\n%-8s %-6s %14s %14s %10s\n", "size", "page", "first press %",
                "page grew %", "presses");
    const QString press
        = QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight); "
                         "document.documentElement.scrollHeight");
    const QString where = QStringLiteral(
        "[window.scrollY + window.innerHeight, document.documentElement.scrollHeight]");
    for (const qsizetype size : sizes) {
        for (const bool live : {true, false}) {
            if (!open(size))
                return;
            if (live) {
                firstLivePage();
            } else {
                QSignalSpy load(pane(), &PreviewPane::loadFinished);
                m_w->session()->save();
                if (!load.wait(600000))
                    return;
            }
            settle();
            const double before = evaluate(pane(), press).toDouble();
            double first = -1, height = before;
            int presses = 1;
            for (; presses <= 10; ++presses) {
                if (presses > 1)
                    evaluate(pane(), press);
                QTest::qWait(800); // the chunks near the view are made and laid out
                const QVariantList at = evaluate(pane(), where).toList();
                const double bottom = at.value(0).toDouble();
                height = at.value(1).toDouble();
                if (first < 0)
                    first = 100 * bottom / height;
                if (bottom >= height - 2)
                    break;
            }
            std::printf("%-8s %-6s %14.1f %14.1f %10d\n", qPrintable(sizeName(size)),
                        live ? "live" : "Save", first, 100 * (height - before) / before, presses);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const OwnStateFolder state;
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

    QStringList sections = app.arguments().mid(1);
    const bool big = sections.removeAll(QStringLiteral("--big")) > 0;
    if (sections.isEmpty())
        sections = {QStringLiteral("first"),  QStringLiteral("save"),   QStringLiteral("keys"),
                    QStringLiteral("typing"), QStringLiteral("memory"), QStringLiteral("idle")};
    constexpr qsizetype kMB = 1024 * 1024;
    Bench bench(&app, &dir);
    if (sections.contains(QStringLiteral("first")))
        bench.firstPages(big ? QList<qsizetype> {kMB, 4 * kMB, 10 * kMB}
                             : QList<qsizetype> {kMB, 4 * kMB});
    if (sections.contains(QStringLiteral("save")))
        bench.saves({kMB, 5 * kMB});
    if (sections.contains(QStringLiteral("keys")))
        bench.keys(big ? QList<qsizetype> {10 * 1024, 100 * 1024, kMB, 10 * kMB}
                       : QList<qsizetype> {10 * 1024, 100 * 1024, kMB});
    if (sections.contains(QStringLiteral("typing")))
        bench.typing(kMB);
    if (sections.contains(QStringLiteral("memory")))
        bench.memory(10 * kMB);
    if (sections.contains(QStringLiteral("idle")))
        bench.idle();
    if (sections.contains(QStringLiteral("end")))
        bench.ends({150 * 1024, 420 * 1024, kMB, 4 * kMB});
    return 0;
}
