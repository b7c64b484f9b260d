// Prints how long the preview takes to show a converted page: the locked-down pane (its own
// profile, the request rules, KaTeX typesetting) next to a plain web view on the default
// profile with the page's scripts on, as the pane was before. Pages of ordinary prose and of
// prose with math, from the converter of this build. Figures only; nothing is asserted.

#include "benchsupport.h"
#include "document/previewpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

QByteArray document(int sections, bool math)
{
    QByteArray out = "Title: Benchmark\n\n# Benchmark\n\n";
    for (int n = 1; n <= sections; ++n) {
        const QByteArray note = QByteArray::number(n);
        out += "## Section " + note
            + "\n\nSome prose with *emphasis*, a [link](http://example.org) and `code`.\n\n";
        if (math)
            out += "Inline \\\\(x_" + note + "^2 + \\alpha\\\\) and display:\n\n\\\\[\\sum_{i=1}^{"
                + note + "} \\frac{i}{2}\\\\]\n\n";
    }
    return out;
}

// Median milliseconds from asking for the page until it has loaded. `load` starts a load and
// `finished` is the signal source. The first load (engine start) is left out.
template<typename Loader, typename Source, typename Signal>
double timeLoads(Loader load, Source *source, Signal signal)
{
    QList<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        QSignalSpy loaded(source, signal);
        QElapsedTimer timer;
        timer.start();
        load();
        if (!loaded.wait(60000))
            return -1;
        if (run > 0)
            times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// Both views on `page`, as one row of the table.
void compare(const QString &name, const QString &page)
{
    QWebEngineView plain;
    plain.resize(570, 760);
    plain.show();
    const double before = timeLoads([&] { plain.load(QUrl::fromLocalFile(page)); }, &plain,
                                    &QWebEngineView::loadFinished);
    PreviewPane pane;
    pane.resize(570, 760);
    pane.show();
    const double locked
        = timeLoads([&] { pane.LoadPage(FileItem(page)); }, &pane, &PreviewPane::loadFinished);
    std::printf("%-34s %12.1f %12.1f\n", qPrintable(name), before, locked);
}

} // namespace

// bench_preview [PAGE.html ...]: the pages given, else pages made here.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-34s %12s %12s\n", "page", "before ms", "locked ms");
    const QStringList pages = app.arguments().mid(1);
    for (const QString &page : pages)
        compare(QStringLiteral("%1, %2 KB")
                    .arg(QFileInfo(page).fileName())
                    .arg(QFileInfo(page).size() / 1024),
                page);
    if (!pages.isEmpty())
        return 0;
    for (const bool math : {false, true}) {
        for (const int sections : {20, 400}) {
            const QString source = dir.filePath(QStringLiteral("doc.md"));
            const QString page = dir.filePath(QStringLiteral("doc.html"));
            if (!convert(source, document(sections, math), page)) {
                std::fprintf(stderr, "the converter failed\n");
                return 1;
            }
            const qint64 size = QFileInfo(page).size();
            compare(QStringLiteral("%1 sections%2, %3 KB")
                        .arg(sections)
                        .arg(math ? QStringLiteral(" with math") : QString())
                        .arg(size / 1024),
                    page);
        }
    }
    return 0;
}
