#include "editor/typingaids.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

// The typing aids through the keys a writer presses, on a real editor. In the texts, "|" is
// the caret and "⟨ ⟩" a selection.
class TestTypingAids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void undoTakesEachAidBackInOneStep_data();
    void undoTakesEachAidBackInOneStep();
    void readOnlyEditorGetsNoAid();

private:
    QPlainTextEdit *m_editor = nullptr;
};

using namespace Qt::StringLiterals;

namespace {

// These characters must not occur in a test's own text, since they are taken out as marks.
constexpr char16_t kCaret = u'|';
constexpr char16_t kOpen = u'⟨';
constexpr char16_t kClose = u'⟩';

// Puts `marked` into `editor`, caret and selection as marked.
void setMarked(QPlainTextEdit *editor, QString marked)
{
    int anchor = -1, position = -1;
    // The close mark is looked up after the open mark is removed, so its index already counts from
    // the changed text. "a ⟨word⟩ b" gives anchor 2 and position 6.
    if (const qsizetype open = marked.indexOf(kOpen); open >= 0) {
        marked.remove(open, 1);
        const qsizetype close = marked.indexOf(kClose);
        marked.remove(close, 1);
        anchor = int(open);
        position = int(close);
    } else {
        position = int(marked.indexOf(kCaret));
        marked.remove(position, 1);
        anchor = position;
    }
    editor->setPlainText(marked);
    QTextCursor cursor(editor->document());
    // The anchor is set first and the position kept with KeepAnchor, so a marked selection always
    // runs forward.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

QString marked(const QPlainTextEdit *editor)
{
    QString text = editor->toPlainText();
    const QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        // The close mark goes in first, at selectionEnd, so putting the open mark in at
        // selectionStart does not move it. The selection's direction is not recorded.
        text.insert(cursor.selectionEnd(), kClose);
        text.insert(cursor.selectionStart(), kOpen);
    } else {
        text.insert(cursor.position(), kCaret);
    }
    return text;
}

} // namespace

void TestTypingAids::init()
{
    m_editor = new QPlainTextEdit;
    // The aids object is not stored; the tests reach it only through the editor's key presses.
    new TypingAids(m_editor);
}

void TestTypingAids::cleanup()
{
    delete m_editor;
}

void TestTypingAids::keys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    // Plain ints, since the columns are int and QTest needs the streamed values to be of the
    // column's type.
    const int enter = Qt::Key_Return, tab = Qt::Key_Tab, backtab = Qt::Key_Backtab;
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const int keyB = Qt::Key_B, keyI = Qt::Key_I;

    // Enter
    QTest::newRow("dash item continues") << u"- one|"_s << enter << none << u"- one\n- |"_s;
    QTest::newRow("star item continues") << u"* one|"_s << enter << none << u"* one\n* |"_s;
    QTest::newRow("plus item continues") << u"+ one|"_s << enter << none << u"+ one\n+ |"_s;
    QTest::newRow("number counts up") << u"1. one|"_s << enter << none << u"1. one\n2. |"_s;
    // Counting past nine widens "9)" to "10)", and the new item's text starts one column further
    // right.
    QTest::newRow("parenthesis number counts past nine")
        << u"9) nine|"_s << enter << none << u"9) nine\n10) |"_s;
    // The zero pad keeps the number two digits wide.
    QTest::newRow("leading zeros keep the width")
        << u"01. a|"_s << enter << none << u"01. a\n02. |"_s;
    QTest::newRow("marker spacing is kept")
        << u"1.  wide|"_s << enter << none << u"1.  wide\n2.  |"_s;
    QTest::newRow("open task continues open")
        << u"- [ ] task|"_s << enter << none << u"- [ ] task\n- [ ] |"_s;
    QTest::newRow("done task continues open")
        << u"- [x] done|"_s << enter << none << u"- [x] done\n- [ ] |"_s;
    QTest::newRow("nested item keeps its indentation")
        << u"- a\n  - nested|"_s << enter << none << u"- a\n  - nested\n  - |"_s;
    QTest::newRow("block quote continues") << u"> quote|"_s << enter << none << u"> quote\n> |"_s;
    QTest::newRow("list in a quote continues both")
        << u"> - item|"_s << enter << none << u"> - item\n> - |"_s;
    // The text after the caret moves to the new item, while the blank before the caret stays at
    // the end of the first line.
    QTest::newRow("Enter inside the text carries the rest along")
        << u"- split |here"_s << enter << none << u"- split \n- |here"_s;
    QTest::newRow("empty item ends the list") << u"- one\n- |"_s << enter << none << u"- one\n|"_s;
    QTest::newRow("empty numbered item ends the list")
        << u"1. one\n2. |"_s << enter << none << u"1. one\n|"_s;
    QTest::newRow("empty task ends the list") << u"- [ ] |"_s << enter << none << u"|"_s;
    QTest::newRow("empty quote line ends the quote")
        << u"> a\n> |"_s << enter << none << u"> a\n|"_s;
    // Only the empty item's "- " goes; the quote's "> " stays with the caret after it.
    QTest::newRow("empty item in a quote ends the list, not the quote")
        << u"> - |"_s << enter << none << u"> |"_s;
    // With the caret before the marker, nothing is continued and the line is simply pushed down.
    QTest::newRow("caret before the marker breaks the line")
        << u"|- one"_s << enter << none << u"\n|- one"_s;
    QTest::newRow("plain line breaks plainly") << u"plain|"_s << enter << none << u"plain\n|"_s;
    QTest::newRow("rule is no list") << u"---|"_s << enter << none << u"---\n|"_s;
    QTest::newRow("dash without a blank is no list")
        << u"-word|"_s << enter << none << u"-word\n|"_s;

    // Tab and Shift+Tab
    QTest::newRow("Tab nests a dash item by its marker")
        << u"- one\n- tw|o"_s << tab << none << u"- one\n  - tw|o"_s;
    // Nesting follows the width of the parent's marker: "1. " is three columns, so three blanks.
    QTest::newRow("Tab nests a numbered item by its marker")
        << u"1. one\n2. |two"_s << tab << none << u"1. one\n   2. |two"_s;
    QTest::newRow("Tab in a quoted item indents inside the quote")
        << u"> - a\n> - b|"_s << tab << none << u"> - a\n>   - b|"_s;
    QTest::newRow("Tab with tabs above indents with a tab")
        << u"\t- one\n\t- two|"_s << tab << none << u"\t- one\n\t\t- two|"_s;
    // "plain" ends at column 5, so three blanks reach the stop at 8.
    QTest::newRow("Tab in prose goes to the next four-column stop")
        << u"plain|"_s << tab << none << u"plain   |"_s;
    QTest::newRow("Tab at a line's start is four blanks")
        << u"|plain"_s << tab << none << u"    |plain"_s;
    QTest::newRow("Tab indents every selected line")
        << u"⟨line one\nline two⟩\nthree"_s << tab << none
        << u"    ⟨line one\n    line two⟩\nthree"_s;
    QTest::newRow("Tab on selected list lines uses the list's indentation")
        << u"1. a\n⟨2. b\n3. c⟩"_s << tab << none << u"1. a\n   ⟨2. b\n   3. c⟩"_s;
    // The selection ends at column 0 of "b", which stays as it is.
    QTest::newRow("selection ending at a line start leaves that line")
        << u"⟨a\n⟩b"_s << tab << none << u"    ⟨a\n⟩b"_s;
    QTest::newRow("Shift+Tab brings a nested item out to its parent")
        << u"- one\n  - tw|o"_s << backtab << shift << u"- one\n- tw|o"_s;
    QTest::newRow("Shift+Tab out of two levels goes one level")
        << u"- a\n  - b\n    - |c"_s << backtab << shift << u"- a\n  - b\n  - |c"_s;
    QTest::newRow("Shift+Tab on a numbered item")
        << u"1. one\n   2. two|"_s << backtab << shift << u"1. one\n2. two|"_s;
    QTest::newRow("Shift+Tab on a tab-indented item removes the tab")
        << u"\t- x|"_s << backtab << shift << u"- x|"_s;
    QTest::newRow("Shift+Tab at the margin leaves the item")
        << u"- top|"_s << backtab << shift << u"- top|"_s;
    // Six blanks less a step of four leave two.
    QTest::newRow("Shift+Tab in prose removes one step")
        << u"      plain|"_s << backtab << shift << u"  plain|"_s;
    // Each selected line loses a step of four blanks or all it has if fewer, and a line with none
    // is left alone.
    QTest::newRow("Shift+Tab on selected lines")
        << u"⟨    a\n  b\nc⟩"_s << backtab << shift << u"⟨a\nb\nc⟩"_s;

    // Emphasis
    QTest::newRow("Ctrl+B wraps the selection")
        << u"a ⟨word⟩ b"_s << keyB << ctrl << u"a **⟨word⟩** b"_s;
    QTest::newRow("Ctrl+B again unwraps") << u"**⟨word⟩**"_s << keyB << ctrl << u"⟨word⟩"_s;
    QTest::newRow("Ctrl+B on a selection holding the stars unwraps")
        << u"⟨**word**⟩"_s << keyB << ctrl << u"⟨word⟩"_s;
    QTest::newRow("Ctrl+I wraps") << u"⟨word⟩"_s << keyI << ctrl << u"*⟨word⟩*"_s;
    QTest::newRow("Ctrl+I again unwraps") << u"*⟨word⟩*"_s << keyI << ctrl << u"⟨word⟩"_s;
    // Italic and bold stack as three stars, and removing one of them leaves the other.
    QTest::newRow("Ctrl+I inside bold adds italic")
        << u"**⟨word⟩**"_s << keyI << ctrl << u"***⟨word⟩***"_s;
    QTest::newRow("Ctrl+I on bold italic leaves bold")
        << u"***⟨word⟩***"_s << keyI << ctrl << u"**⟨word⟩**"_s;
    QTest::newRow("Ctrl+B on bold italic leaves italic")
        << u"***⟨word⟩***"_s << keyB << ctrl << u"*⟨word⟩*"_s;
    // Without a selection the word around the caret is wrapped and left selected.
    QTest::newRow("Ctrl+B without a selection takes the word at the caret")
        << u"a wo|rd b"_s << keyB << ctrl << u"a **⟨word⟩** b"_s;
    QTest::newRow("Ctrl+B in a bold word unwraps it")
        << u"**wo|rd**"_s << keyB << ctrl << u"⟨word⟩"_s;
    // Outside any word the aid puts in an empty pair with the caret between, for typing into.
    QTest::newRow("Ctrl+B outside words leaves the caret between the stars")
        << u"a |"_s << keyB << ctrl << u"a **|**"_s;
    QTest::newRow("Ctrl+B between empty stars takes them away")
        << u"a **|**"_s << keyB << ctrl << u"a |"_s;
    // A blank at the selection's end goes after the closing star, and the selection shrinks to the
    // words.
    QTest::newRow("blanks at the selection's ends stay outside")
        << u"⟨two words ⟩next"_s << keyI << ctrl << u"*⟨two words⟩* next"_s;
    // Only the selection's two ends are wrapped, even across a line break.
    QTest::newRow("selection over two lines")
        << u"⟨one\ntwo⟩"_s << keyB << ctrl << u"**⟨one\ntwo⟩**"_s;
}

void TestTypingAids::keys()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    setMarked(m_editor, before);
    QTest::keyClick(m_editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(marked(m_editor), after);
}

void TestTypingAids::undoTakesEachAidBackInOneStep_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("list continued") << u"1. one|"_s << int(Qt::Key_Return) << 0;
    QTest::newRow("list ended") << u"> - |"_s << int(Qt::Key_Return) << 0;
    QTest::newRow("lines indented") << u"⟨a\nb\nc⟩"_s << int(Qt::Key_Tab) << 0;
    QTest::newRow("item outdented")
        << u"- a\n  - b|"_s << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("word made bold") << u"a wo|rd"_s << int(Qt::Key_B) << int(Qt::ControlModifier);
    QTest::newRow("bold taken away")
        << u"**⟨word⟩**"_s << int(Qt::Key_B) << int(Qt::ControlModifier);
}

void TestTypingAids::undoTakesEachAidBackInOneStep()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    setMarked(m_editor, before);
    // Typing just before the aid is a step of its own, which the undo keeps.
    const QTextCursor place = m_editor->textCursor();
    m_editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    m_editor->setTextCursor(place);
    // "typed" holds the text after the "x" and before the aid, which the undo must bring back
    // exactly.
    const QString typed = m_editor->toPlainText();
    QTest::keyClick(m_editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QString aided = m_editor->toPlainText();
    // Without this a key that did nothing would pass the undo check trivially.
    QVERIFY(aided != typed);
    m_editor->undo();
    QCOMPARE(m_editor->toPlainText(), typed);
    // Redo must bring back the whole aid in one step too.
    m_editor->redo();
    QCOMPARE(m_editor->toPlainText(), aided);
}

void TestTypingAids::readOnlyEditorGetsNoAid()
{
    setMarked(m_editor, u"- item|"_s);
    m_editor->setReadOnly(true);
    for (const auto &[key, modifiers] : {std::pair {Qt::Key_Return, Qt::NoModifier},
                                         {Qt::Key_Tab, Qt::NoModifier},
                                         {Qt::Key_B, Qt::ControlModifier},
                                         {Qt::Key_I, Qt::ControlModifier}})
        QTest::keyClick(m_editor, key, modifiers);
    QCOMPARE(m_editor->toPlainText(), u"- item"_s);
}

QTEST_MAIN(TestTypingAids)
#include "tst_typingaids.moc"
