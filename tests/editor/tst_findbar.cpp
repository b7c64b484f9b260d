/*
 * Drives the find and replace bar and the go-to-line bar of a document window through their keys,
 * and checks the caret, the selection, the bar's status text, the marked matches and the
 * document's modified state. Each test first calls open(), which saves the given text to a file,
 * shows it in a window, brings that window to the front and waits until it is active so that
 * window-level shortcuts such as Ctrl+H reach it. init() resets the application before every test
 * and cleanup() checks the dialogs afterwards, so no test depends on what an earlier one left
 * behind.
 */
#include "docfixtures.h"
#include "document/document.h"
#include "document/resizelayout.h"
#include "document/window1.h"
#include "editor/findbar.h"
#include "editor/gotolinebar.h"
#include "testapp.h"
#include "windowfixtures.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

// The find and replace bar and the go-to bar in the document window, reached by their keys.
class TestFindBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void typingFindsFromTheCaretAndWraps();
    void barSitsUnderTheEditorUntilEscape();
    void badPatternIsSaidInTheBar();
    void replaceTakesTheSelectedMatchThenSelectsTheNext();
    void replaceAllIsOneUndoStep();
    void readOnlyDocumentIsNotReplaced();
    void bigDocumentIsCountedInSlices();
    void focusTickLeavesTheBarAlone();
    void goToLineMovesTheCaret_data();
    void goToLineMovesTheCaret();

private:
    class Window1 *open(const QByteArray &text);
    QTemporaryDir m_dir;
};

// Every call saves to the same find.md in m_dir, so each test's text replaces the previous test's
// file. A null return means the window was not made or never became active; every caller QVERIFYs
// it and stops there.
class Window1 *TestFindBar::open(const QByteArray &text)
{
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("find.md")), text);
    if (!w)
        return nullptr;
    w->bringToFront();
    // The menu's keys reach the window in front.
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    // The editor gets the focus so that a caret-based search starts from the editor's cursor and
    // keys sent without a widget land in the text.
    w->TextArea1->setFocus();
    return w;
}

namespace {

// Collapses the cursor at an absolute document position, where each newline counts as one
// character.
void placeCaret(QPlainTextEdit *editor, int position)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(position);
    editor->setTextCursor(cursor);
}

// Block number, from 0, of the cursor's position; after a find the cursor sits at the end of the
// match, which is still on the match's line because no match here spans a newline.
int selectedLine(QPlainTextEdit *editor)
{
    return editor->textCursor().block().blockNumber();
}

} // namespace

void TestFindBar::typingFindsFromTheCaretAndWraps()
{
    auto *w = open("one cat\ntwo cat\nthree cat\n");
    QVERIFY(w);
    FindBar *bar = w->findBar();
    placeCaret(w->TextArea1, 8); // the start of line 2
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QVERIFY(bar->isVisible());
    QTRY_VERIFY(bar->findField()->hasFocus());
    // Ctrl+Shift+F opens the bar for finding only; Ctrl+H, used in the replace tests, shows the
    // replace field too.
    QVERIFY(!bar->replaceField()->isVisible());

    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    QCOMPARE(w->TextArea1->textCursor().selectedText(), QStringLiteral("cat"));
    QCOMPARE(selectedLine(w->TextArea1), 1);
    QTRY_COMPARE(bar->status(), QStringLiteral("2 of 3"));
    // Every match on screen is marked.
    QCOMPARE(w->TextArea1->extraSelections().size(), 3);

    QTest::keyClick(bar->findField(), Qt::Key_F3);
    QCOMPARE(selectedLine(w->TextArea1), 2);
    QCOMPARE(bar->status(), QStringLiteral("3 of 3"));
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    QCOMPARE(selectedLine(w->TextArea1), 0); // wrapped
    QCOMPARE(bar->status(), QStringLiteral("1 of 3"));
    QTest::keyClick(bar->findField(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectedLine(w->TextArea1), 2); // wrapped back
    QTest::keyClick(bar->findField(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selectedLine(w->TextArea1), 1);
    // Searching changed nothing.
    QVERIFY(!w->document()->isModified());
}

void TestFindBar::barSitsUnderTheEditorUntilEscape()
{
    auto *w = open("text\n");
    QVERIFY(w);
    // The editor's rectangle from the layout for the current content size, taken before the bar
    // opens; comparing with it afterwards shows that the bar takes its height from the editor's
    // bottom and gives it back on Escape.
    const QRect editor = layoutForSize(w->contentSize().width(), w->contentSize().height()).editor;
    QCOMPARE(w->TextArea1->geometry(), editor);
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+H")));
    FindBar *bar = w->findBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->replaceField()->isVisible());
    QCOMPARE(bar->geometry().bottom(), editor.bottom());
    QCOMPARE(bar->geometry().left(), editor.left());
    QCOMPARE(bar->geometry().width(), editor.width());
    // QRect::bottom() is inclusive, so bottom + 1 equal to the bar's top means there is neither a
    // gap nor an overlap between the editor and the bar.
    QCOMPARE(w->TextArea1->geometry().bottom() + 1, bar->geometry().top());
    QVERIFY(bar->height() > 0);

    QTRY_VERIFY(bar->findField()->hasFocus());
    QTest::keyClicks(bar->findField(), QStringLiteral("text"));
    QVERIFY(!w->TextArea1->extraSelections().isEmpty());
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(w->TextArea1->geometry(), editor);
    QVERIFY(w->TextArea1->extraSelections().isEmpty());
    QTRY_VERIFY(w->TextArea1->hasFocus());
}

void TestFindBar::badPatternIsSaidInTheBar()
{
    // "a(b" holds "a(", which is an unbalanced group as a regular expression but ordinary
    // characters as plain text.
    auto *w = open("a(b\n");
    QVERIFY(w);
    FindBar *bar = w->findBar();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    // A button's access key clicks it the way a mouse would, a moment later.
    QTest::keyClick(bar->findField(), Qt::Key_X, Qt::AltModifier); // Regular expression
    QTRY_VERIFY(bar->query().regularExpression);
    QTest::keyClicks(bar->findField(), QStringLiteral("a("));
    QVERIFY2(bar->status().contains(QLatin1String("missing closing parenthesis")),
             qPrintable(bar->status()));
    // Taken as plain text, the same characters are found.
    QTest::keyClick(bar->findField(), Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(bar->status(), QStringLiteral("1 of 1"));
    QCOMPARE(w->TextArea1->textCursor().selectedText(), QStringLiteral("a("));
}

void TestFindBar::replaceTakesTheSelectedMatchThenSelectsTheNext()
{
    // After the first "cat" becomes "dog", the selection starts at 9, where the second "cat"
    // begins in "a dog, a cat"; only one match is left, hence "1 of 1".
    auto *w = open("a cat, a cat\n");
    QVERIFY(w);
    FindBar *bar = w->findBar();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+H")));
    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    QTest::keyClick(bar->findField(), Qt::Key_Tab);
    QTRY_VERIFY(bar->replaceField()->hasFocus());
    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    QTest::keyClick(bar->replaceField(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(w->editorText(), QStringLiteral("a dog, a cat\n"));
    QCOMPARE(w->TextArea1->textCursor().selectionStart(), 9);
    QTRY_COMPARE(bar->status(), QStringLiteral("1 of 1"));
    QTest::keyClick(bar->replaceField(), Qt::Key_Return); // Replace too
    QCOMPARE(w->editorText(), QStringLiteral("a dog, a dog\n"));
    QTRY_COMPARE(bar->status(), QStringLiteral("No matches"));
}

// Whole words and the default any-case search match "Cat", "cat" and the "cat" before the full
// stop, but not "catalog": three replacements. One Ctrl+Z then restores all of them and the
// unmodified state, which shows they form a single undo step.
void TestFindBar::replaceAllIsOneUndoStep()
{
    const QString original = QStringLiteral("Cat cat\ncatalog cat.\n");
    auto *w = open(original.toUtf8());
    QVERIFY(w);
    FindBar *bar = w->findBar();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+H")));
    QTest::keyClick(bar->findField(), Qt::Key_O, Qt::AltModifier); // Whole words
    QTRY_VERIFY(bar->query().wholeWords);
    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    QTest::keyClick(bar->findField(), Qt::Key_Tab);
    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    QTest::keyClick(bar->replaceField(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(w->editorText(), QStringLiteral("dog dog\ncatalog dog.\n"));
    QCOMPARE(bar->status(), QStringLiteral("Replaced 3"));
    QVERIFY(w->document()->isModified());

    QTest::keyClick(bar->replaceField(), Qt::Key_Escape);
    QTRY_VERIFY(w->TextArea1->hasFocus());
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(w->editorText(), original);
    QVERIFY(!w->document()->isModified());
}

// 15000 copies of "cat " make one line of 60000 characters, long enough for the document to show
// its lines broken. replaceAll() and replace() are called directly, so the check does not depend
// on the buttons being enabled.
void TestFindBar::readOnlyDocumentIsNotReplaced()
{
    // Lines too long to edit are shown broken and read-only: nothing may change them.
    const QByteArray text = QByteArray("cat ").repeated(15000) + "\n";
    auto *w = open(text);
    QVERIFY(w);
    QVERIFY(w->document()->linesBroken());
    FindBar *bar = w->findBar();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+H")));
    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    QTest::keyClick(bar->findField(), Qt::Key_Tab);
    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    bar->replaceAll();
    bar->replace();
    QVERIFY(!w->TextArea1->toPlainText().contains(QLatin1String("dog")));
    QCOMPARE(w->editorText(), QString::fromLatin1(text));
    QVERIFY(!w->document()->isModified());
}

// The 300000 lines are set directly in the editor. The first "needle" starts at 17, the length of
// "some words and a ". matchCount() is -1 while counting is still running, and the spy is created
// before typing so that countFinished cannot be missed.
void TestFindBar::bigDocumentIsCountedInSlices()
{
    auto *w = open("start\n");
    QVERIFY(w);
    const int lines = 300000;
    w->TextArea1->setPlainText(QStringLiteral("some words and a needle\n").repeated(lines));
    placeCaret(w->TextArea1, 0);
    FindBar *bar = w->findBar();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QSignalSpy finished(bar, &FindBar::countFinished);
    QTest::keyClicks(bar->findField(), QStringLiteral("needle"));
    // The first match is selected at once; the count goes on from the event loop.
    QCOMPARE(w->TextArea1->textCursor().selectionStart(), 17);
    QCOMPARE(bar->matchCount(), -1);
    QVERIFY(bar->status().endsWith(QStringLiteral("found so far\u2026")));
    QVERIFY(finished.wait(60000));
    QCOMPARE(bar->matchCount(), lines);
    QCOMPARE(bar->status(), QStringLiteral("1 of %1").arg(lines));
    // Only the matches near the screen are marked.
    QVERIFY(w->TextArea1->extraSelections().size() < 1000);
    QVERIFY(!w->TextArea1->extraSelections().isEmpty());
}

void TestFindBar::focusTickLeavesTheBarAlone()
{
    auto *w = open("text\n");
    QVERIFY(w);
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QTRY_VERIFY(w->findBar()->findField()->hasFocus());
    // The window's timer handler is called directly; the focus must stay in the find field
    // afterwards.
    w->Timer2_Action();
    QVERIFY(w->findBar()->findField()->hasFocus());
    QTest::keyClick(w->findBar()->findField(), Qt::Key_Escape);
    QTRY_VERIFY(w->TextArea1->hasFocus());
}

void TestFindBar::goToLineMovesTheCaret_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line"); // the caret's, from 0
    QTest::addColumn<int>("column");
    QTest::newRow("a line") << "3" << 2 << 0;
    QTest::newRow("beyond the end: the last line") << "99" << 4 << 0;
    QTest::newRow("nothing typed: where it was") << "" << 1 << 2;
}

void TestFindBar::goToLineMovesTheCaret()
{
    QFETCH(QString, typed);
    QFETCH(int, line);
    QFETCH(int, column);
    auto *w = open("one\ntwo\nthree\nfour\nfive");
    QVERIFY(w);
    placeCaret(w->TextArea1, 6); // "tw|o"
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+G")));
    GoToLineBar *bar = w->goToLineBar();
    QVERIFY(bar->isVisible());
    QTRY_VERIFY(bar->lineField()->hasFocus());
    QCOMPARE(bar->lineField()->text(), QStringLiteral("2"));
    QTest::keyClick(bar->lineField(), Qt::Key_Backspace);
    QTest::keyClicks(bar->lineField(), typed);
    QTest::keyClick(bar->lineField(), Qt::Key_Return);
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(w->TextArea1->hasFocus());
    QCOMPARE(w->TextArea1->textCursor().blockNumber(), line);
    QCOMPARE(w->TextArea1->textCursor().positionInBlock(), column);
}

QW_GUI_TEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
