/*
 * Tests the outline at three levels. OutlineTracker reads an editor's document and fills an
 * OutlineModel. The tests read that model back through render as an indented tree, or as a flat
 * list of OutlineHeading compared with freshHeadings. freshHeadings builds the list straight from
 * markdownHeadings, shapeOfLine and headingTitle. Tracker results are awaited either with the
 * settled signal, taken from BlockTracker, or by calling settleNow after a batch of edits.
 * OutlinePanel docks a tree view of the model beside a QPlainTextEdit and links clicks and the
 * caret in both directions.
 */
#include "editor/headingrules.h"
#include "editor/outlinemodel.h"
#include "editor/outlinepanel.h"
#include "editor/outlinetracker.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>

// The outline: the headings of a text as a tree, kept up to date while the text is edited,
// and the panel that shows it beside the editor. The documents are editors' documents, whose
// layout is the editor's.
class TestOutline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treeFromText_data();
    void treeFromText();
    void editsKeepTheOutlineAsAFreshScanWouldHaveIt();
    void typingInATitleRetitlesWithoutAReset();
    void linesMovingSignalNothing();
    void bigChangeIsScannedInSlices();
    void clickMovesTheEditorAndCaretMovesTheCurrentItem();
};

namespace {

// The model as indented lines: "A\n  B" is B under A; each title with its line and level.
QString render(const QAbstractItemModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    // Depth first, two blanks per level. The line from kLineRole counts from zero, so "## B" on
    // the third line under A renders "  B [2 h2]".
    QString out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        out += QString(depth * 2, u' ')
            + QStringLiteral("%1 [%2 h%3]\n")
                  .arg(index.data().toString(), index.data(OutlineModel::kLineRole).toString(),
                       index.data(OutlineModel::kLevelRole).toString());
        out += render(model, index, depth + 1);
    }
    return out;
}

QList<OutlineHeading> freshHeadings(const QString &text)
{
    QList<OutlineHeading> headings;
    // The same text is split on '\n', so h.line from markdownHeadings indexes these lines
    // directly.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (const HeadingLine &h : markdownHeadings(text)) {
        // atxLevel is zero for a setext title line, and that flag tells headingTitle which form it
        // is reading.
        const bool atx = shapeOfLine(lines[h.line]).atxLevel != 0;
        headings << OutlineHeading {h.line, h.level, headingTitle(lines[h.line], atx)};
    }
    return headings;
}

} // namespace

void TestOutline::treeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::newRow("no headings") << QStringLiteral("text\n\nmore") << QString();
    QTest::newRow("ATX levels nest")
        << QStringLiteral("# A\ntext\n## B\n### C\n## D\n# E\n")
        << QStringLiteral("A [0 h1]\n  B [2 h2]\n    C [3 h3]\n  D [4 h2]\nE [5 h1]\n");
    // "### B" is a child of "# A" though level 2 is skipped, and "## C" after it is its sibling,
    // not its parent.
    QTest::newRow("a skipped level nests under the nearest higher one")
        << QStringLiteral("# A\n### B\n## C\n")
        << QStringLiteral("A [0 h1]\n  B [1 h3]\n  C [2 h2]\n");
    // A deeper heading with no shallower one before it stays at the top beside the h1.
    QTest::newRow("deeper heading first stands at the top")
        << QStringLiteral("### Deep\n# Top\n") << QStringLiteral("Deep [0 h3]\nTop [1 h1]\n");
    // Blanks and closing hashes are trimmed. A lone "#" is an h1 titled "(untitled)". In "# C# #"
    // only the separate last hash closes, so "C#" keeps its own.
    QTest::newRow("closing hashes and blanks are not the title")
        << QStringLiteral("##   Title ##  \n#\n# C# #\n")
        << QStringLiteral("Title [0 h2]\n(untitled) [1 h1]\nC# [2 h1]\n");
    QTest::newRow("setext headings")
        << QStringLiteral("Title\n=====\n\nPart one\n--------\n\ntext\n")
        << QStringLiteral("Title [0 h1]\n  Part one [3 h2]\n");
    // A rule under the second line of a paragraph makes no heading, so the tree is empty.
    QTest::newRow("a paragraph's last line over a rule is no setext heading")
        << QStringLiteral("para line one\nline two\n---\n") << QString();
    QTest::newRow("fenced code hides headings")
        << QStringLiteral("```sh\n# comment\n```\n# Real\n~~~\n# not\n```\n# still code\n~~~\n")
        << QStringLiteral("Real [3 h1]\n");
    QTest::newRow("longer closing fence closes, shorter does not")
        << QStringLiteral("````\n```\n# in\n`````\n# out\n") << QStringLiteral("out [4 h1]\n");
    QTest::newRow("metadata block at the top is not a heading")
        << QStringLiteral("Title: My Doc\nAuthor: Me\n\n# First\n")
        << QStringLiteral("First [3 h1]\n");
    // Below the top, "Note: this" over "---" is a setext h2 under First.
    QTest::newRow("metadata-like line lower down is text")
        << QStringLiteral("# First\n\nNote: this\n---\n")
        << QStringLiteral("First [0 h1]\n  Note: this [2 h2]\n");
    // Four blanks or a tab make code, but three blanks still make a heading, titled without them.
    QTest::newRow("indented hashes are code")
        << QStringLiteral("    # code\n\t# code\n   # three blanks are fine\n")
        << QStringLiteral("three blanks are fine [2 h1]\n");
    QTest::newRow("hashtag is text") << QStringLiteral("#tag\n####### seven\n") << QString();
}

void TestOutline::treeFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QPlainTextEdit editor(text);
    OutlineModel model;
    OutlineTracker tracker(editor.document(), &model);
    QSignalSpy settled(&tracker, &BlockTracker::settled);
    // wait() runs the event loop until the tracker's first scan of the text emits settled, or the
    // default timeout passes.
    QVERIFY(settled.wait());
    QCOMPARE(render(model), tree);
}

void TestOutline::editsKeepTheOutlineAsAFreshScanWouldHaveIt()
{
    // Random edits of every kind (typing, line breaks, deleting across lines, fences opened
    // and closed, setext underlines, undo) at random places; after each burst the outline must
    // be what a scan of the whole text gives.
    const QStringList pieces {
        QStringLiteral("# "),       QStringLiteral("## Head"), QStringLiteral("\n"),
        QStringLiteral("\n\n"),     QStringLiteral("```"),     QStringLiteral("~~~\n"),
        QStringLiteral("===\n"),    QStringLiteral("---"),     QStringLiteral("text"),
        QStringLiteral("Key: v\n"), QStringLiteral("    "),    QStringLiteral("x\n# T\ny")};
    QPlainTextEdit editor;
    QTextDocument &document = *editor.document();
    QString start;
    // Sixty sections of seven lines, each with an ATX h1 and a setext h2, give 120 headings to
    // start.
    for (int i = 0; i < 60; ++i)
        start += QStringLiteral("# H%1\n\npara %1\n\nSub %1\n---\n\n").arg(i);
    document.setPlainText(start);
    OutlineModel model;
    OutlineTracker tracker(&document, &model);
    tracker.settleNow();
    // A fixed seed makes every run make the same edits.
    QRandomGenerator random(18);
    for (int burst = 0; burst < 150; ++burst) {
        for (int edit = 0; edit < 1 + int(random.bounded(4)); ++edit) {
            QTextCursor cursor(&document);
            // characterCount includes the closing paragraph separator, so length is the text's
            // length and every position up to it is valid.
            const int length = document.characterCount() - 1;
            cursor.setPosition(int(random.bounded(length + 1)));
            switch (random.bounded(5)) {
            case 0:
            case 1:
                cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
                break;
            case 2:
                // Up to 40 characters are taken, stopping at the end of the text, so lines can be
                // joined.
                cursor.setPosition(std::min(length, cursor.position() + int(random.bounded(40))),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 3:
                cursor.deleteChar();
                break;
            case 4:
                document.undo();
                break;
            }
        }
        tracker.settleNow();
        // After every burst the model's flat list must equal the fresh scan heading by heading, in
        // line, level and title.
        QCOMPARE(model.headings(), freshHeadings(document.toPlainText()));
    }
}

void TestOutline::typingInATitleRetitlesWithoutAReset()
{
    QPlainTextEdit editor(QStringLiteral("# One\n\n## Two\n"));
    QTextDocument &document = *editor.document();
    OutlineModel model;
    OutlineTracker tracker(&document, &model);
    tracker.settleNow();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Block 2 is "## Two", since block 1 is the blank line.
    QTextCursor cursor(document.findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("s"));
    tracker.settleNow();
    QCOMPARE(resets.count(), 0);
    // Retitling alone must change the one item in place: one dataChanged and no reset. The changed
    // index must still sit under One.
    QCOMPARE(changes.count(), 1);
    const QModelIndex two = changes.first().first().toModelIndex();
    QCOMPARE(two.data().toString(), QStringLiteral("Twos"));
    QCOMPARE(two.parent().data().toString(), QStringLiteral("One"));

    // A new level is a new tree.
    cursor.movePosition(QTextCursor::StartOfBlock);
    // Deleting the first hash makes "## Twos" an h1. The shape changes, so the model resets once
    // and Twos becomes One's sibling.
    cursor.deleteChar();
    tracker.settleNow();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(render(model), QStringLiteral("One [0 h1]\nTwos [2 h1]\n"));
}

void TestOutline::linesMovingSignalNothing()
{
    QPlainTextEdit editor(QStringLiteral("intro\n# One\n## Two\n"));
    QTextDocument &document = *editor.document();
    OutlineModel model;
    OutlineTracker tracker(&document, &model);
    tracker.settleNow();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QTextCursor(&document).insertText(QStringLiteral("new line\n\n"));
    tracker.settleNow();
    // Moved line numbers emit neither a reset nor dataChanged, yet render already reads the new
    // lines.
    QCOMPARE(resets.count() + changes.count(), 0);
    QCOMPARE(render(model), QStringLiteral("One [3 h1]\n  Two [4 h2]\n"));
    QCOMPARE(model.headingOfLine(0), -1);
    QCOMPARE(model.headingOfLine(3), 0);
    QCOMPARE(model.headingOfLine(100), 1);
}

void TestOutline::bigChangeIsScannedInSlices()
{
    // 200 000 lines do not fit one slice: the event loop runs between slices, and the
    // outline is complete at the end.
    QString text;
    // Five lines per heading make 200 000 lines and 40 000 headings.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("# Heading %1\n\nSome text on a line of its own.\n\n\n").arg(i);
    QPlainTextEdit editor(text);
    OutlineModel model;
    OutlineTracker tracker(editor.document(), &model);
    int ticks = 0;
    // A zero-interval timer fires once per turn of the event loop, so more than one tick shows the
    // scan gave control back between slices.
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(0);
    QSignalSpy settled(&tracker, &BlockTracker::settled);
    // The whole scan may take up to sixty seconds.
    QVERIFY(settled.wait(60000));
    QVERIFY2(ticks > 1, "the scan held the event loop from start to end");
    QCOMPARE(model.headings().size(), 40000);
    QCOMPARE(model.headings().last().title, QStringLiteral("Heading 39999"));
}

void TestOutline::clickMovesTheEditorAndCaretMovesTheCurrentItem()
{
    QMainWindow window;
    auto *editor = new QPlainTextEdit(&window);
    window.setCentralWidget(editor);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("# Part %1\n\n%2\n")
                    .arg(i)
                    .arg(QString(200, u'w').replace(QStringLiteral("ww"), QStringLiteral("w ")));
    editor->setPlainText(text);
    auto *panel = new OutlinePanel(editor, &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    window.resize(800, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The panel builds its own tracker, so the test polls until all 30 headings are in.
    QTRY_COMPARE(panel->model()->headings().size(), 30);

    QTreeView *view = panel->view();
    const QModelIndex part20 = panel->model()->indexOfHeading(20);
    // Scrolled into view first, so visualRect is valid and the click lands on the item.
    view->scrollTo(part20);
    const QRect cell = view->visualRect(part20);
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Part 20's heading is block 20 × 3 = 60, and the caret goes to its start.
    QCOMPARE(editor->textCursor().blockNumber(), 60);
    QCOMPARE(editor->textCursor().positionInBlock(), 0);
    // The heading stands at the top of the editor.
    QCOMPARE(editor->cursorForPosition(QPoint(4, 4)).blockNumber(), 60);
    // Focus goes back to the editor, so typing can go on at the heading.
    QVERIFY(editor->hasFocus());

    // The caret in part 7's text makes part 7 the current item.
    QTextCursor cursor(editor->document()->findBlockByNumber(7 * 3 + 2));
    editor->setTextCursor(cursor);
    QCOMPARE(view->currentIndex(), panel->model()->indexOfHeading(7));
    // The caret makes part 7 both the current and the selected item.
    QVERIFY(view->selectionModel()->isSelected(panel->model()->indexOfHeading(7)));
}

QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
