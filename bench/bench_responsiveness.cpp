#include "document/document.h"
// How long the event loop stands still: the worst lateness of a 10 ms timer while Save runs
// (from the Save command until the preview has loaded), opening 10 MB documents, and the first
// keystrokes with them loaded; with the editor's highlighting and find bar at 10 KB, 1 MB and
// 10 MB: keystroke to character painted and to highlighting settled, a fence opened at the
// top, the whole document highlighted after loading, a search counted; typing with every editor
// aid on (counts, outline, typing aids). Figures only; nothing is asserted.
//   bench_responsiveness [--no-save] [--no-open] [--lines-only] [--no-editor] [--no-aids]

#include "app/quillweave.h"
#include "benchsupport.h"
#include "document/documentconversions.h"
#include "document/documentsession.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "editor/editorstatusbar.h"
#include "editor/findbar.h"
#include "editor/markdownhighlighter.h"
#include "editor/outlinepanel.h"
#include "editor/outlinetracker.h"
#include "editor/textcounter.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray singleLine(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes);
    while (out.size() < bytes)
        out += "word after word on one endless line, ";
    out.truncate(bytes);
    return out;
}

double keystroke(class Window1 *w)
{
    QElapsedTimer t;
    t.start();
    QTest::keyClick(w->TextArea1, Qt::Key_A);
    w->TextArea1->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

// A key typed into `editor` until its character is painted, with what the key set off in the
// event loop (the counts, the outline) run too.
double keystrokeSettled(QPlainTextEdit *editor, Qt::Key key = Qt::Key_A)
{
    QElapsedTimer t;
    t.start();
    QTest::keyClick(editor, key);
    QCoreApplication::processEvents();
    editor->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

// The caret at the end of the first line after the middle of the text that starts with
// `start`.
void caretAtLineStarting(QPlainTextEdit *editor, const QString &start)
{
    QTextDocument *doc = editor->document();
    QTextBlock block = doc->findBlockByNumber(doc->blockCount() / 2);
    while (block.isValid() && !block.text().startsWith(start))
        block = block.next();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(cursor);
}

// Typing with every aid on: the counts and the outline follow the text, Enter continues lists.
void benchAids(class Window1 *w, LatenessProbe &probe)
{
    w->setOutlineVisible(true);
    QCoreApplication::processEvents();
    QPlainTextEdit *editor = w->TextArea1;
    TextCounter *counter = w->editorStatus()->counter();
    OutlineTracker *outline = w->outline()->tracker();
    const auto settled = [&] {
        return counter->isSettled() && outline && outline->isSettled();
    };

    // The same keys in a bare editor of the same size, without any aid, for comparison.
    QPlainTextEdit bare;
    bare.setFont(editor->font());
    bare.resize(editor->size());
    bare.show();

    std::printf("\ntyping with every aid on (status bar counts, outline shown, typing aids)\n");
    std::printf("%-8s %10s %10s %10s %10s %12s %12s %12s %12s %12s\n", "size", "load ms",
                "bare load", "settle ms", "stall ms", "key ms", "bare key ms", "Enter ms",
                "key max ms", "typing stall");
    for (const qsizetype size : {10 * 1024, 1024 * 1024, 10 * 1024 * 1024}) {
        const QString text = QString::fromUtf8(benchDocument(size, true));
        QElapsedTimer t;
        t.start();
        editor->setPlainText(text);
        const double load = t.nsecsElapsed() / 1e6;
        probe.start();
        while (!settled())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double settle = t.nsecsElapsed() / 1e6 - load;
        const double loadStall = probe.stop();
        const double loadStallCpu = probe.worstCpu();
        t.restart();
        bare.setPlainText(text);
        const double bareLoad = t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();

        caretAtLineStarting(editor, QStringLiteral("Some prose"));
        caretAtLineStarting(&bare, QStringLiteral("Some prose"));
        editor->setFocus();
        QList<double> keys, bareKeys;
        for (int key = 0; key < 31; ++key) {
            keys << keystrokeSettled(editor);
            bareKeys << keystrokeSettled(&bare);
        }
        const double worstKey = *std::max_element(keys.begin(), keys.end());

        // Enter at the end of a list item: the next item is started.
        QList<double> enters;
        for (int run = 0; run < 11; ++run) {
            caretAtLineStarting(editor, QStringLiteral("- second point"));
            enters << keystrokeSettled(editor, Qt::Key_Return);
            editor->undo();
            QCoreApplication::processEvents();
        }

        // A burst of typing in a heading, the event loop watched throughout.
        caretAtLineStarting(editor, QStringLiteral("## A section heading"));
        probe.start();
        for (int key = 0; key < 40; ++key) {
            QTest::keyClick(editor, Qt::Key_B);
            QCoreApplication::processEvents();
        }
        while (!settled())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double typingStall = probe.stop();
        const double typingStallCpu = probe.worstCpu();

        std::printf("%-8s %10.0f %10.0f %10.0f %10.0f %12.2f %12.2f %12.2f %12.2f %12.0f\n",
                    qPrintable(size >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(size >> 20)
                                                   : QStringLiteral("%1 KB").arg(size >> 10)),
                    load, bareLoad, settle, loadStall, median(keys), median(bareKeys),
                    median(enters), worstKey, typingStall);
        std::printf("         (CPU within the worst stalls: load %.0f ms, typing %.0f ms)\n",
                    loadStallCpu, typingStallCpu);
    }
    std::printf("load: setPlainText; settle: from there until the counts and the outline are "
                "complete; stall: the longest event-loop stall meanwhile; typing stall: the "
                "longest during 40 keys typed into a heading\n");
}

// Waits for `highlighter` to have highlighted every block; false after 5 minutes.
bool waitSettled(MarkdownHighlighter *highlighter)
{
    if (highlighter->isSettled())
        return true;
    QSignalSpy settled(highlighter, &MarkdownHighlighter::settled);
    return settled.wait(300000);
}

void moveCaret(QPlainTextEdit *editor, QTextCursor::MoveOperation where)
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(where);
    editor->setTextCursor(cursor);
}

// The editor with highlighting and the find bar, at three sizes.
void benchEditor(class Window1 *w, LatenessProbe &probe)
{
    MarkdownHighlighter *highlighter = w->highlighter();
    QPlainTextEdit *editor = w->TextArea1;
    std::printf("\n%-7s %11s %12s %11s %11s %13s %12s %11s %12s %11s\n", "size", "load ms",
                "highlight ms", "stall ms", "key paint", "key settled", "fence paint", "fence all",
                "fence stall", "find ms");
    for (const qsizetype size : {10 * 1024, 1024 * 1024, 10 * 1024 * 1024}) {
        const QString text = QString::fromUtf8(benchDocument(size, true));
        // Loading: setPlainText returns with the first screen highlighted; the rest follows.
        QElapsedTimer t;
        t.start();
        editor->setPlainText(text);
        const double loaded = t.nsecsElapsed() / 1e6;
        probe.start();
        waitSettled(highlighter);
        const double highlighted = t.nsecsElapsed() / 1e6;
        const double loadStall = probe.stop();
        const double loadStallCpu = probe.worstCpu();

        // A keystroke in the middle: painted, and highlighting settled.
        editor->setFocus();
        QTextCursor middle = editor->textCursor();
        middle.setPosition(int(text.size() / 2));
        middle.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(middle);
        QList<double> painted, settled;
        for (int key = 0; key < 21; ++key) {
            QElapsedTimer k;
            k.start();
            QTest::keyClick(editor, Qt::Key_A);
            editor->viewport()->repaint();
            painted << k.nsecsElapsed() / 1e6;
            waitSettled(highlighter);
            settled << k.nsecsElapsed() / 1e6;
        }

        // A fence opened at the top turns everything below into code: the third backtick.
        moveCaret(editor, QTextCursor::Start);
        QTest::keyClick(editor, Qt::Key_Return);
        moveCaret(editor, QTextCursor::Start);
        QTest::keyClicks(editor, QStringLiteral("``"));
        waitSettled(highlighter);
        QElapsedTimer f;
        f.start();
        probe.start();
        QTest::keyClick(editor, '`');
        editor->viewport()->repaint();
        const double fencePainted = f.nsecsElapsed() / 1e6;
        waitSettled(highlighter);
        const double fenceAll = f.nsecsElapsed() / 1e6;
        const double fenceStall = probe.stop();
        const double fenceStallCpu = probe.worstCpu();

        // Searching: a word found in every section, counted to the end.
        FindBar *bar = w->findBar();
        moveCaret(editor, QTextCursor::Start);
        w->showFindBar(false);
        bar->findField()->clear();
        // The word's last key, as typed after the others: until its matches are counted.
        QTest::keyClicks(bar->findField(), QStringLiteral("emphasi"));
        QSignalSpy counted(bar, &FindBar::countFinished);
        QElapsedTimer s;
        s.start();
        probe.start();
        QTest::keyClick(bar->findField(), Qt::Key_S);
        if (bar->matchCount() < 0)
            counted.wait(300000);
        const double found = s.nsecsElapsed() / 1e6;
        const double findStall = probe.stop();
        const double findStallCpu = probe.worstCpu();
        bar->closeBar();

        std::printf("%-7s %11.0f %12.0f %11.0f %11.2f %13.2f %12.2f %11.0f %12.0f %11.0f\n",
                    qPrintable(size < 1024 * 1024 ? QStringLiteral("%1 KB").arg(size / 1024)
                                                  : QStringLiteral("%1 MB").arg(size >> 20)),
                    loaded, highlighted, loadStall, median(painted), median(settled), fencePainted,
                    fenceAll, std::max(fenceStall, 0.0), found);
        std::printf("        (find worst stall %.0f ms; CPU within the worst stalls: load %.0f ms, "
                    "fence %.0f ms, find %.0f ms)\n",
                    findStall, loadStallCpu, fenceStallCpu, findStallCpu);
    }
    std::printf(
        "load: setPlainText returns; highlight: until every block is highlighted; stall: "
        "worst event-loop stall while the rest is highlighted in the background.\nkey: median of "
        "21 in the middle; fence: the third backtick at the "
        "top, painted and everything below highlighted again; find: the last key of a word until "
        "its matches are counted.\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const OwnStateFolder state;
    Quillweave app(argc, argv);
    const QStringList args = app.arguments();
    // QW_BENCH_BASE names another base folder, e.g. one whose converter only sleeps, to tell
    // the program's own stalls from those the converter's CPU use causes on a busy machine.
    const QString base = qEnvironmentVariable("QW_BENCH_BASE", QStringLiteral(QW_STAGE_DIR));
    app.setBaseFolder(FileItem(base));
    auto dialogs = std::make_unique<BenchDialogs>();
    BenchDialogs *bench = dialogs.get();
    app.setDialogs(std::move(dialogs));
    QTemporaryDir dir;

    auto *w = Window1();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "the window was not exposed\n");
    LatenessProbe probe;

    if (!args.contains(QStringLiteral("--no-save"))) {
        QSignalSpy warm(w->HTMLViewer1, &PreviewPane::loadFinished);
        w->HTMLViewer1->LoadPage(FileItem(QStringLiteral("/dev/null")));
        warm.wait(30000);
        std::printf("%-8s %16s %18s %16s %16s\n", "size", "Save returns ms", "Save to preview ms",
                    "stall conv. ms", "stall load ms");
        for (const qsizetype size : {100 * 1024, 1024 * 1024, 5 * 1024 * 1024}) {
            const QString path = dir.filePath(QStringLiteral("bench%1.md").arg(size));
            FileItem(path).writeAll({});
            w->document()->bindFile(FileItem(path));
            w->TextArea1->setPlainText(QString::fromUtf8(benchDocument(size)));
            QCoreApplication::processEvents();
            QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
            QElapsedTimer t;
            t.start();
            Window1()->session()->save();
            const double returned = t.nsecsElapsed() / 1e6;
            // The worst stall from the return of Save (which writes the document) until the
            // converter has ended, and from there until the page has loaded in the web view.
            double converting = -1;
            const auto noteConverted = QObject::connect(w->session()->conversions(),
                                                        &DocumentConversions::previewShown, w, [&] {
                                                            converting = probe.stop();
                                                            probe.start();
                                                        });
            probe.start();
            if (loaded.isEmpty())
                loaded.wait(300000);
            const double loading = probe.stop();
            QObject::disconnect(noteConverted);
            std::printf("%-8s %16.0f %18.0f %16.0f %16.0f\n",
                        qPrintable(QStringLiteral("%1 KB").arg(size / 1024)), returned,
                        t.nsecsElapsed() / 1e6, converting, loading);
        }
    }

    if (!args.contains(QStringLiteral("--no-editor")))
        benchEditor(w, probe);

    if (!args.contains(QStringLiteral("--no-open"))) {
        const struct
        {
            const char *name;
            QByteArray text;
        } bigOnes[] = {{"10 MB of lines", benchDocument(10 * 1024 * 1024)},
                       {"10 MB on one line", singleLine(10 * 1024 * 1024)}};
        for (const auto &big : bigOnes) {
            if (args.contains(QStringLiteral("--lines-only")) && big.text.count('\n') < 2)
                continue;
            const QString path = dir.filePath(QStringLiteral("big.md"));
            FileItem(path).writeAll(big.text);
            bench->openPath = path;
            w->setWindowTitle(QStringLiteral("x"));
            QElapsedTimer t;
            t.start();
            probe.start();
            Window1(ShowIfNew::No)->session()->openDocument();
            const double opened = t.nsecsElapsed() / 1e6;
            w->repaint();
            QCoreApplication::processEvents();
            const double shown = t.nsecsElapsed() / 1e6;
            const double stall = probe.stop();
            const double stallCpu = probe.worstCpu();
            w->TextArea1->setFocus();
            const double first = keystroke(w);
            QList<double> keys;
            for (int key = 0; key < 5; ++key)
                keys << keystroke(w);
            std::sort(keys.begin(), keys.end());
            std::printf("%s: open %.0f ms, shown %.0f ms, worst stall %.0f ms (CPU %.0f ms); first "
                        "keystroke %.1f ms, then %.1f ms (median of 5)\n",
                        big.name, opened, shown, stall, stallCpu, first, keys[2]);
        }
    }
    if (!args.contains(QStringLiteral("--no-aids")))
        benchAids(w, probe);
    return 0;
}
