// Prints what colouring code costs the preview pane: a page with about 1 MB of fenced code in a
// language highlight.js knows (coloured as it comes near the view) against the same page with
// a language it does not know (the pass runs and colours nothing). For each: the load until the
// pane says it has loaded, then until the first screen's code is coloured, then a jump to the
// end of the page until the blocks there are coloured, and how many blocks are coloured after
// the load. Also one block of 150 KB, coloured in pieces. Medians of a few runs; figures only,
// nothing is asserted.

#include "benchsupport.h"
#include "document/panecode.h"
#include "document/previewpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr int kRuns = 5;

// Blocks of about 40 lines of Python each, with a paragraph between, up to `bytes`.
QByteArray codePage(qsizetype bytes, const QByteArray &language, int linesPerBlock = 40)
{
    QByteArray out = "# Code\n\n";
    for (int n = 1; out.size() < bytes; ++n) {
        out += "Block " + QByteArray::number(n) + ".\n\n```" + language + "\n";
        for (int line = 0; line < linesPerBlock; ++line)
            out += "def f" + QByteArray::number(line)
                + "(x, y=\"text\"):  # a comment\n"
                  "    return [x * 2 for x in range("
                + QByteArray::number(line) + ")]\n";
        out += "```\n\n";
    }
    return out;
}

QVariant evaluate(PreviewPane *pane, const QString &script)
{
    QVariant result;
    bool done = false;
    pane->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                        [&](const QVariant &value) {
                                            result = value;
                                            done = true;
                                        });
    (void)QTest::qWaitFor([&] { return done; }, 60000);
    return result;
}

struct Run
{
    double loadMs = -1;
    double firstScreenMs = -1; // after the load
    double endMs = -1; // after the jump
    int colouredAfterLoad = 0;
    int blocks = 0;
};

// Waits until `condition` (a script) is true in the pane; ms waited, -1 after a minute.
double waitFor(PreviewPane *pane, const QString &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!evaluate(pane, condition).toBool()) {
        if (timer.elapsed() > 60000)
            return -1;
        QTest::qWait(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

Run measure(PreviewPane *pane, const QString &page, bool coloured)
{
    Run run;
    QSignalSpy loaded(pane, &PreviewPane::loadFinished);
    QElapsedTimer timer;
    timer.start();
    pane->LoadPage(FileItem(page));
    if (!loaded.wait(120000))
        return run;
    run.loadMs = timer.nsecsElapsed() / 1e6;
    // Every block in the view coloured. Unknown language: there is nothing to wait for; the
    // figure is then the round trip of the question.
    const QString inView = QStringLiteral(
        "Array.from(document.querySelectorAll('pre > code')).filter(function (c) {"
        "  var r = c.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight;"
        "}).every(function (c) { return c.classList.contains('hljs'); })");
    const QString last = QStringLiteral("(function () { var c = document.querySelectorAll("
                                        "'pre > code'); return c[c.length - 1]; })()");
    run.firstScreenMs = waitFor(pane, coloured ? inView : QStringLiteral("true"));
    run.colouredAfterLoad
        = evaluate(pane, QStringLiteral("document.querySelectorAll('code.hljs').length")).toInt();
    run.blocks
        = evaluate(pane, QStringLiteral("document.querySelectorAll('pre > code').length")).toInt();
    timer.restart();
    evaluate(pane, last + QStringLiteral(".scrollIntoView(); true"));
    run.endMs
        = timer.nsecsElapsed() / 1e6 + waitFor(pane, coloured ? inView : QStringLiteral("true"));
    // The next run starts at the top, as a page newly opened does.
    evaluate(pane, QStringLiteral("window.scrollTo(0, 0); true"));
    return run;
}

void row(const char *name, const QString &page, bool coloured)
{
    PreviewPane pane;
    pane.resize(570, 760);
    pane.show();
    QList<double> load, first, end;
    Run run;
    for (int n = 0; n <= kRuns; ++n) {
        run = measure(&pane, page, coloured);
        if (n == 0)
            continue; // the engine's start
        load << run.loadMs;
        first << run.firstScreenMs;
        end << run.endMs;
    }
    std::printf("%-40s %7lld %9.1f %14.1f %13.1f %9d/%d\n", name, QFileInfo(page).size() / 1024,
                median(load), median(first), median(end), run.colouredAfterLoad, run.blocks);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (paneCodeScript().isEmpty()) {
        std::fprintf(stderr, "highlight.js is not installed (libjs-highlight.js)\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf("%-40s %7s %9s %14s %13s %12s\n", "page", "KB", "load ms", "1st screen ms",
                "to end ms", "coloured");
    const struct
    {
        const char *name;
        QByteArray text;
        bool coloured;
    } pages[] = {
        {"1 MB of code, python (colours on)", codePage(1024 * 1024, "python"), true},
        {"1 MB of code, unknown language (off)", codePage(1024 * 1024, "nosuchlanguage"), false},
        {"two 150 KB blocks, python (on)", codePage(150 * 1024, "python", 1800), true},
        {"two 150 KB blocks, unknown (off)", codePage(150 * 1024, "nosuchlanguage", 1800), false},
    };
    for (const auto &p : pages) {
        const QString source = dir.filePath(QStringLiteral("code.md"));
        const QString page = dir.filePath(QStringLiteral("code.html"));
        if (!convert(source, p.text, page)) {
            std::fprintf(stderr, "the converter failed\n");
            return 1;
        }
        row(p.name, page, p.coloured);
    }
    return 0;
}
