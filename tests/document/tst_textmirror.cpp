/*
 * Tests that a TextMirror attached to a QTextDocument holds pieces that, joined, equal the
 * document's raw text after any edit. followsEdits runs a table of named edits, each on a fresh
 * QPlainTextEdit. It checks the mirror before the edit, after it, and after one more insertion.
 * randomEditsKeepTheText applies 400 seeded inserts, removals, undos and redos and checks now and
 * then. takenTextStaysAsTaken shows that a list already returned by pieces() does not change with
 * later edits. Every assertion goes through check, which also bounds each piece's size.
 */
#include "document/textmirror.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The text kept beside an editor's document must be its text after every kind of edit.
class TestTextMirror : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsEdits_data();
    void followsEdits();
    void randomEditsKeepTheText();
    void takenTextStaysAsTaken();
};

namespace {

// The mirror's pieces join to the document's text, and none has grown without bound.
void check(const TextMirror &mirror, const QTextDocument &document)
{
    const QStringList pieces = mirror.pieces();
    // toRawText is compared, not toPlainText, so the mirror must keep the document's block
    // separators and other characters exactly as the document stores them.
    QCOMPARE(pieces.join(QString()), document.toRawText());
    for (const QString &piece : pieces) {
        QVERIFY(!piece.isEmpty());
        // Pieces may grow past kPieceSize, but never beyond twice it, and none may be left empty
        // after a removal.
        QVERIFY(piece.size() <= 2 * TextMirror::kPieceSize);
    }
}

// Builds count numbered lines of the same form joined by '\n', with no newline after the last, so
// lines(0, ...) is an empty string.
QString lines(int count, const QString &word)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1 %2 \u00e9\u4e2d\U0001F600 \u00a0end").arg(word).arg(i);
    return out.join(QLatin1Char('\n'));
}

using Edit = std::function<void(QPlainTextEdit &)>;

} // namespace

// Needed so QTest::addColumn<Edit> and QFETCH can store the std::function in the data table.
Q_DECLARE_METATYPE(Edit)

void TestTextMirror::followsEdits_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<Edit>("edit");
    const QString big = lines(20000, QStringLiteral("line")); // about 40 pieces
    // Clamps to [0, characterCount() - 1] because characterCount() counts the final block
    // separator, past which no cursor can stand; this lets rows use fixed positions such as 12345
    // even on a short or empty document.
    auto at = [](QPlainTextEdit &e, int position) {
        QTextCursor c(e.document());
        c.setPosition(std::clamp(position, 0, e.document()->characterCount() - 1));
        return c;
    };
    QTest::newRow("a key in the middle") << big << Edit([=](QPlainTextEdit &e) {
        at(e, int(big.size() / 2)).insertText(QStringLiteral("x"));
    });
    QTest::newRow("a key at the very end") << big << Edit([=](QPlainTextEdit &e) {
        // characterCount() - 1 is the position just after the last character.
        at(e, e.document()->characterCount() - 1).insertText(QStringLiteral("!"));
    });
    QTest::newRow("a key into an empty document")
        << QString() << Edit([=](QPlainTextEdit &e) { at(e, 0).insertText(QStringLiteral("a")); });
    QTest::newRow("a new line at a piece's edge") << big << Edit([=](QPlainTextEdit &e) {
        at(e, int(TextMirror::kPieceSize)).insertText(QStringLiteral("\n"));
    });
    QTest::newRow("a selection across pieces removed") << big << Edit([=](QPlainTextEdit &e) {
        QTextCursor c = at(e, 1000);
        // The selection runs from 1000 to more than five piece sizes in, so one removal spans
        // several pieces.
        c.setPosition(int(5 * TextMirror::kPieceSize + 7), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    QTest::newRow("everything selected and typed over") << big << Edit([=](QPlainTextEdit &e) {
        QTextCursor c(e.document());
        c.select(QTextCursor::Document);
        c.insertText(QStringLiteral("short"));
    });
    QTest::newRow("a large paste") << big << Edit([=](QPlainTextEdit &e) {
        // 30000 pasted lines outnumber the 20000 already there, so one insert must end up as many
        // pieces within the size bound.
        at(e, 12345).insertText(lines(30000, QStringLiteral("pasted")));
    });
    QTest::newRow("a paste of a few pieces") << big << Edit([=](QPlainTextEdit &e) {
        at(e, 12345).insertText(lines(2000, QStringLiteral("pasted")));
    });
    // The second undo reverts the insert and the redo restores it, so the mirror must follow
    // changes that come from the undo stack. Position 200000 is clamped to the document's end.
    QTest::newRow("undo and redo") << big << Edit([=](QPlainTextEdit &e) {
        at(e, 999).insertText(QStringLiteral("typed"));
        QTextCursor c = at(e, 100);
        c.setPosition(200000, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        e.undo();
        e.undo();
        e.redo();
    });
    QTest::newRow("a new text set")
        << big << Edit([=](QPlainTextEdit &e) { e.setPlainText(QStringLiteral("new\ntext")); });
    // The bold format changes no text, and the following insert lands inside the reformatted
    // range.
    QTest::newRow("a block's format changed") << big << Edit([=](QPlainTextEdit &e) {
        QTextCursor c = at(e, 5000);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.setPosition(9000, QTextCursor::KeepAnchor);
        c.mergeCharFormat(bold);
        at(e, 7000).insertText(QStringLiteral("y"));
    });
    QTest::newRow("the last block removed") << big << Edit([=](QPlainTextEdit &e) {
        QTextCursor c(e.document()->lastBlock());
        // Stepping back from the last block's start crosses the previous separator, so the
        // selection joins the final two blocks.
        c.movePosition(QTextCursor::PreviousCharacter);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    QTest::newRow("keys typed through the editor") << big << Edit([=](QPlainTextEdit &e) {
        e.setTextCursor(at(e, 4242));
        // These keys go through QPlainTextEdit's own key handling, not direct cursor calls. Return
        // then two Backspaces remove the new line and the typed "c", and Delete removes the
        // character after the caret.
        QTest::keyClicks(&e, QStringLiteral("abc"));
        QTest::keyClick(&e, Qt::Key_Return);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClick(&e, Qt::Key_Delete);
    });
}

void TestTextMirror::followsEdits()
{
    QFETCH(QString, start);
    QFETCH(Edit, edit);
    QPlainTextEdit editor;
    editor.setPlainText(start);
    // The mirror is built after setPlainText, so the first check shows it takes the existing text
    // on construction.
    TextMirror mirror(editor.document());
    check(mirror, *editor.document());
    edit(editor);
    check(mirror, *editor.document());
    // And it keeps following after the edit.
    QTextCursor(editor.document()).insertText(QStringLiteral("more\n"));
    check(mirror, *editor.document());
}

void TestTextMirror::randomEditsKeepTheText()
{
    QPlainTextEdit editor;
    editor.setPlainText(lines(3000, QStringLiteral("w")));
    TextMirror mirror(editor.document());
    // A fixed seed makes each run the same sequence, so a failure can be reproduced by its step
    // number.
    QRandomGenerator random(20261214);
    const QStringList inserts
        = {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("two\nlines"),
           QStringLiteral("\u00e9\U0001F600"), lines(40, QStringLiteral("p"))};
    for (int step = 0; step < 400; ++step) {
        QTextDocument *document = editor.document();
        const int length = document->characterCount() - 1;
        QTextCursor c(document);
        // bounded(length + 1) yields 0 to length inclusive, so the end of the text is a possible
        // position.
        c.setPosition(random.bounded(length + 1));
        // Cases 0 and 1 insert, so about half the steps insert. Case 2 removes up to 2999
        // characters, and the rest undo or redo, which may have nothing to act on.
        switch (random.bounded(4)) {
        case 0:
        case 1:
            c.insertText(inserts.at(random.bounded(inserts.size())));
            break;
        case 2:
            // std::min keeps the selection's end inside the document.
            c.setPosition(std::min(length, c.position() + random.bounded(3000)),
                          QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        default:
            if (random.bounded(2))
                editor.undo();
            else
                editor.redo();
            break;
        }
        // Asked now and then, as the live preview asks: the mirror follows unasked between.
        if (step % 7 == 0)
            check(mirror, *document);
        // A failed QCOMPARE inside check returns only from check, so the loop stops here itself
        // and names the step.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
    }
    // Covers the steps since the last multiple of 7.
    check(mirror, *editor.document());
}

void TestTextMirror::takenTextStaysAsTaken()
{
    // What was taken is a copy: edits after it (on this thread, while another encodes it) do
    // not reach it.
    QPlainTextEdit editor;
    editor.setPlainText(lines(5000, QStringLiteral("t")));
    TextMirror mirror(editor.document());
    const QString before = editor.document()->toRawText();
    const QStringList taken = mirror.pieces();
    // Edits at both the start and the end, so the first and the last piece both change after the
    // list was taken.
    QTextCursor(editor.document()).insertText(QStringLiteral("changed "));
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" and the end"));
    QCOMPARE(taken.join(QString()), before);
    check(mirror, *editor.document());
}

QTEST_MAIN(TestTextMirror)
#include "tst_textmirror.moc"
