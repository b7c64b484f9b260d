/*
 * Tests TextCounter and EditorStatusBar, which count words and characters in a QTextDocument. A
 * data table checks countOfSelection for selections across lines, list markers, a blank line and
 * Chinese text. A seeded sequence of inserts, removals and undos checks that the counter's running
 * total, once settleNow has run, equals a fresh count of the whole text. The status bar test shows
 * which count is displayed: the document's, or the selection's while there is one. It also checks
 * the caret line and column.
 */
#include "editor/editorstatusbar.h"
#include "editor/textcounter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The counts under the editor: of the document while it is edited, and of a selection.
class TestEditorCounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selection_data();
    void selection();
    void editsKeepTheCountAsAFreshCountWouldHaveIt();
    void statusBarShowsDocumentSelectionAndCaret();
};

namespace {

// The reference count splits at '\n' and adds countLine for each line, so line ends are never
// counted. A trailing newline only adds an empty last line.
TextCount countOfText(const QString &text)
{
    TextCount total;
    for (const QStringView line : QStringView(text).split(u'\n'))
        total += countLine(line);
    return total;
}

} // namespace

void TestEditorCounts::selection_data()
{
    // The text, the selection [from, to) in characters, and its count.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<qint64>("words");
    QTest::addColumn<qint64>("characters");
    const QString list = QStringLiteral("- one two\n- three\n\n中文 text\n");
    QTest::newRow("nothing selected") << list << 3 << 3 << 0LL << 0LL;
    // Positions 2 to 5 of "- one two" are "one": 1 word, 3 characters.
    QTest::newRow("inside one line") << list << 2 << 5 << 1LL << 3LL;
    QTest::newRow("part of a word is a word") << list << 3 << 5 << 1LL << 2LL;
    // Words: one, two and three; the dashes are not words. Characters: 9 + 7 = 16, counting the
    // dashes and spaces but not the line end between the two lines.
    QTest::newRow("whole list: markers not counted, line ends not characters")
        << list << 0 << 17 << 3LL << 16LL;
    // Positions 6 to 22 cover "two", "- three", the empty line and the first two Chinese
    // characters plus a space: 3 + 7 + 3 = 13 characters. The expected 4 words count each of those
    // two characters as a word, beside "two" and "three".
    QTest::newRow("from inside a line to inside a later one") << list << 6 << 22 << 4LL << 13LL;
    QTest::newRow("a line's end alone") << list << 9 << 10 << 0LL << 0LL;
    // 6 words (one, two, three, the two Chinese characters, text) and 9 + 7 + 0 + 7 = 23
    // characters.
    QTest::newRow("whole text") << list << 0 << 27 << 6LL << 23LL;
}

void TestEditorCounts::selection()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qint64, words);
    QFETCH(qint64, characters);
    QPlainTextEdit editor(text);
    TextCounter counter(editor.document());
    // Lets the counter finish counting the text before a selection is counted.
    counter.settleNow();
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const TextCount count = counter.countOfSelection(cursor);
    QCOMPARE(count.words, words);
    QCOMPARE(count.characters, characters);
}

void TestEditorCounts::editsKeepTheCountAsAFreshCountWouldHaveIt()
{
    const QStringList pieces {QStringLiteral("word "),
                              QStringLiteral("\n"),
                              QStringLiteral("- item\n"),
                              QStringLiteral("中文"),
                              QStringLiteral("[a](http://x.y/z) "),
                              QStringLiteral("```\n")};
    QPlainTextEdit editor;
    QTextDocument &document = *editor.document();
    QString start;
    for (int i = 0; i < 200; ++i)
        start += QStringLiteral("Line %1 has five words.\n").arg(i);
    document.setPlainText(start);
    TextCounter counter(&document);
    counter.settleNow();
    QCOMPARE(counter.total(), countOfText(document.toPlainText()));
    QRandomGenerator random(7);
    for (int burst = 0; burst < 200; ++burst) {
        QTextCursor cursor(&document);
        const int length = document.characterCount() - 1;
        // bounded(length + 1) includes the end of the text as a position.
        cursor.setPosition(int(random.bounded(length + 1)));
        switch (random.bounded(4)) {
        case 0:
        case 1:
            cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
            break;
        case 2:
            cursor.setPosition(std::min(length, cursor.position() + int(random.bounded(60))),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 3:
            // Undo can revert edits from earlier bursts, so counts may change anywhere in the
            // text.
            document.undo();
            break;
        }
        // settleNow comes before each comparison, so a total still being worked out is never what
        // gets compared.
        counter.settleNow();
        QCOMPARE(counter.total(), countOfText(document.toPlainText()));
    }
}

void TestEditorCounts::statusBarShowsDocumentSelectionAndCaret()
{
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("# Title\n\nOne two three.\n"));
    EditorStatusBar status(&editor);
    QTRY_VERIFY(status.counter()->isSettled());
    // "# Title", "" and "One two three." give 4 words (the '#' is not one) and 7 + 0 + 14 = 21
    // characters.
    QTRY_COMPARE(status.shownCount(), (TextCount {4, 21}));
    QVERIFY2(status.countText().startsWith(QStringLiteral("4 words, 21 characters, 1 min read")),
             qPrintable(status.countText()));

    QTextCursor cursor = editor.textCursor();
    // Position 13 to 16 is "two", and the third line starts at position 9, so the caret at 16 is
    // column 16 - 9 + 1 = 8.
    cursor.setPosition(13);
    cursor.setPosition(16, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QCOMPARE(status.shownCount(), (TextCount {1, 3}));
    QVERIFY2(status.countText().startsWith(QStringLiteral("Selection: 1 word, 3 characters")),
             qPrintable(status.countText()));
    QCOMPARE(status.positionText(), QStringLiteral("Line 3, Column 8"));

    // Typing follows: the selection goes, the document's count comes back with the new word.
    QTest::keyClicks(&editor, QStringLiteral("ten"));
    QTRY_COMPARE(status.shownCount(), (TextCount {4, 21}));
    cursor.movePosition(QTextCursor::End);
    editor.setTextCursor(cursor);
    // End lies after the final newline, on the empty fourth line. "More" adds 1 word and 4
    // characters, and leaves the caret at column 5.
    QTest::keyClicks(&editor, QStringLiteral("More"));
    QTRY_COMPARE(status.shownCount(), (TextCount {5, 25}));
    QCOMPARE(status.positionText(), QStringLiteral("Line 4, Column 5"));
}

QTEST_MAIN(TestEditorCounts)
#include "tst_editorcounts.moc"
