// Prints how long the main road takes: Save until the preview has loaded, next to the
// converter's own time on the same file; opening a 10 MB document; one keystroke with 1 MB
// loaded. Figures only; nothing is asserted.

#include "app/quillweave.h"
#include "benchsupport.h"
#include "document/document.h"
#include "document/documentsession.h"
#include "document/previewpane.h"
#include "document/window1.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;

// Milliseconds from starting the converter on input until it ends, with its HTML written to
// output.
double converterAlone(const QString &input, const QString &output)
{
    QProcess p;
    p.setStandardOutputFile(output);
    QElapsedTimer t;
    t.start();
    p.start(App()->baseFolder().path() + QStringLiteral("/libexec/quillweave/multimarkdown"),
            {input});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, as Qt WebEngine requires for shared OpenGL
    // contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const OwnStateFolder state;
    Quillweave app(argc, argv);
    app.setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    auto dialogs = std::make_unique<BenchDialogs>();
    // A plain pointer kept before ownership moves into the application, used later to set
    // openPath; it stays valid while the application holds the dialogs.
    BenchDialogs *bench = dialogs.get();
    app.setDialogs(std::move(dialogs));
    QTemporaryDir dir;

    auto *w = Window1();
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "the window was not exposed\n");
    // Warm the web engine up so that its start is not counted against the first save.
    QSignalSpy warm(w->HTMLViewer1, &PreviewPane::loadFinished);
    w->HTMLViewer1->LoadPage(FileItem(QStringLiteral("/dev/null")));
    // Waits up to 30 seconds for the empty page; on a timeout the run goes on.
    warm.wait(30000);

    std::printf("%-8s %14s %18s %22s %8s\n", "size", "converter ms", "Save returns ms",
                "Save to preview ms", "ratio");
    for (const qsizetype size : {10 * 1024, 100 * 1024, 1024 * 1024}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.md").arg(size));
        const QByteArray text = benchDocument(size, true);
        FileItem(path).writeAll(text);
        QList<double> alone, returned, saved;
        // The converter alone runs first, five times, on the file just written.
        for (int run = 0; run < kRuns; ++run)
            alone << converterAlone(path, dir.filePath(QStringLiteral("alone.html")));
        w->document()->bindFile(FileItem(path));
        // The editor holds the same text as the file, so each save writes and converts this size.
        w->TextArea1->setPlainText(QString::fromUtf8(text));
        for (int run = 0; run < kRuns; ++run) {
            QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
            QElapsedTimer t;
            t.start();
            // returned is when save() comes back; saved waits up to a minute for the preview's
            // load, unless it already finished inside save().
            Window1()->session()->save();
            returned << t.nsecsElapsed() / 1e6;
            if (loaded.isEmpty())
                loaded.wait(60000);
            saved << t.nsecsElapsed() / 1e6;
        }
        // The ratio is save to preview over the converter alone: 180 ms against 60 ms prints 3.00.
        std::printf("%-8s %14.0f %18.0f %22.0f %8.2f\n",
                    qPrintable(QStringLiteral("%1 KB").arg(size / 1024)), median(alone),
                    median(returned), median(saved), median(saved) / median(alone));
    }

    // Opening a 10 MB document, through the Open command.
    const QString big = dir.filePath(QStringLiteral("big.md"));
    FileItem(big).writeAll(benchDocument(10 * 1024 * 1024, true));
    bench->openPath = big;
    w->setWindowTitle(QStringLiteral("x"));
    QList<double> opens;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        Window1(ShowIfNew::No)->session()->openDocument();
        // One pass of the event loop, so work the open queued is counted before the timer is read.
        QCoreApplication::processEvents();
        opens << t.nsecsElapsed() / 1e6;
    }
    std::printf("open 10 MB document: %.0f ms (median of 3)\n", median(opens));

    // One keystroke, repainted, with 1 MB in the editor.
    w->TextArea1->setPlainText(QString::fromUtf8(benchDocument(1024 * 1024, true)));
    w->TextArea1->setFocus();
    QList<double> keys;
    for (int key = 0; key < 50; ++key) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(w->TextArea1, Qt::Key_A);
        // The synchronous repaint puts painting inside each key's time; the 50 keys each add an a
        // to the text.
        w->TextArea1->viewport()->repaint();
        keys << t.nsecsElapsed() / 1e6;
    }
    std::printf("keystroke with 1 MB loaded: %.2f ms (median of 50)\n", median(keys));
    return 0;
}
