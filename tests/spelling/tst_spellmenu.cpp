/*
 * Each test builds a document window through windowHoldingSavedText and waits until its
 * HunspellChecker is active or a word is marked. It then checks the marks SpellMarks keeps per
 * text block, the red pixels drawn, the menus or the remembered choice. Context menus are opened
 * by sending a keyboard-reason QContextMenuEvent at a cursor position, and their items are found
 * by object name. init and cleanup give each test a fresh application with the saved spelling
 * choice file removed, and close any popup left open. The waits use long timeouts because loading
 * a dictionary and getting verdicts finish asynchronously.
 */
#include "app/menubar1.h"
#include "document/window1.h"
#include "editor/editorspelling.h"
#include "editor/spellmarks.h"
#include "editor/spellmenu.h"
#include "editor/spellrefresh.h"
#include "fixturedictionary.h"
#include "settings/spellingsetting.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"
#include "testapp.h"
#include "wholeblockhighlighter.h"
#include "windowfixtures.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

// Spell checking in the document window: the dictionary chosen for a document, the marks a
// highlighter draws from the checker, the context menu on a marked word and Edit > Spelling.
// The dictionaries are small fixtures ($DICPATH), so the words and suggestions are known.
class TestSpellMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void languageFromMetadata_data();
    void languageFromMetadata();
    void languageMenuChoiceIsRemembered();
    void keyboardMenuReplacesTheWordInOneUndoStep();
    void shiftF10OpensTheMenu();
    void wordJustTypedIsMarkedWhenFinished();
    void keyboardMenuOnTheWordJustTyped();
    void unmarkedWordGetsTheEditorsOwnMenu();
    void addToDictionaryUnmarksAndWritesTheWord();
    void ignoreUnmarksWithoutWriting();
    void checkSpellingWhileTypingSwitchesTheMarks();
    void noDictionaryInstalled();
    void dictionaryIsReadWhenTheEditorIsFirstShown();

private:
    // The document window holding `text` (saved), with a highlighter drawing the checker's marks.
    class Window1 *windowWithMarks(const QString &text);
    // Moves the cursor of m_window's editor to `position` and sends a keyboard context-menu event
    // there; returns the popup that opened, or null when the active popup is not a QMenu.
    QMenu *openKeyboardMenuAt(int position);

    // Holds the fixture dictionaries for the whole run and each test's documents; QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // The dictionaries directory inside m_dir; noDictionaryInstalled points DICPATH back at it
    // after switching it to an empty directory.
    QString m_dictionaries;
    // The window openKeyboardMenuAt works on: set by windowWithMarks and cleared by init, so
    // openKeyboardMenuAt is only usable after a successful windowWithMarks in the same test.
    class Window1 *m_window = nullptr;
};

namespace {

// True only for a mark at exactly that offset within the block and exactly that length. For
// example, "wrold" in "hello wrold" gives start 6, block position 0, so the mark {6, 5}; a mark
// that merely overlaps the range does not count.
bool isMarked(const QPlainTextEdit *editor, int start, int length)
{
    const QTextBlock block = editor->document()->findBlock(start);
    const QList<SpellMarks::Mark> marks = SpellMarks::of(block);
    return marks.contains(SpellMarks::Mark {start - block.position(), length});
}

// Walks the blocks from the first and stops at the first one carrying any mark.
bool hasAnyMark(const QPlainTextEdit *editor)
{
    for (QTextBlock block = editor->document()->firstBlock(); block.isValid();
         block = block.next()) {
        if (!SpellMarks::of(block).isEmpty())
            return true;
    }
    return false;
}

// The pixels of the editor's screen in the spelling marks' red (nothing else in these
// documents is red).
int redPixelsShown(QPlainTextEdit *editor)
{
    // grab() renders the viewport as it is drawn now, so this counts what reaches the screen
    // rather than what the blocks record.
    const QImage image = editor->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strong red with weak green and blue: a band of reds passes, not one exact colour.
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++count;
        }
    }
    return count;
}

// Searches only the menu's own actions, not submenus; null when none has that object name, which
// lets tests assert that an item is absent.
QAction *itemNamed(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Empty bytes when the personal file cannot be opened, so a file not yet written gives no error
// here.
QByteArray personalFileBytes()
{
    QFile file(App()->spellingWords().personalFile().path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs once before all tests: writes an en_US fixture in UTF-8 and an fr_FR fixture in ISO8859-1,
// each with its listed words, and points DICPATH at them.
void TestSpellMenu::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dictionaries = m_dir.filePath(QStringLiteral("dictionaries"));
    QVERIFY(!writeFixtureDictionary(m_dictionaries, QStringLiteral("en_US"), "UTF-8", "oelrwdh",
                                    {"hello", "world", "the", "quick", "text"})
                 .isNull());
    QVERIFY(!writeFixtureDictionary(m_dictionaries, QStringLiteral("fr_FR"), "ISO8859-1",
                                    "\xE9"
                                    "aeo",
                                    {"bonjour", "caf\xE9", "monde"})
                 .isNull());
    // Set for the whole process, so every window created later in this run is built with the
    // fixtures on DICPATH.
    qputenv("DICPATH", QFile::encodeName(m_dictionaries));
}

// Each test starts from a fresh application with no remembered language, so the choice made in
// languageMenuChoiceIsRemembered does not reach later tests.
void TestSpellMenu::init()
{
    resetApplication();
    QFile::remove(spellingChoiceFileItem().path());
    App()->Event_Open();
    // Cleared so a test that never calls windowWithMarks cannot act on the previous test's window.
    m_window = nullptr;
}

void TestSpellMenu::cleanup()
{
    // A menu left open would stay the active popup, and the next test's openKeyboardMenuAt could
    // find it instead of its own.
    if (auto *popup = QApplication::activePopupWidget())
        popup->close();
    QW_VERIFY_DIALOGS();
    QFile::remove(spellingChoiceFileItem().path());
}

class Window1 *TestSpellMenu::windowWithMarks(const QString &text)
{
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("doc.md")), text.toUtf8());
    if (!w)
        return nullptr;
    m_window = w;
    return w;
}

QMenu *TestSpellMenu::openKeyboardMenuAt(int position)
{
    QTextCursor cursor = m_window->TextArea1->textCursor();
    cursor.setPosition(position);
    m_window->TextArea1->setTextCursor(cursor);
    const QRect at = m_window->TextArea1->cursorRect();
    // A Keyboard-reason event at the centre of the cursor rectangle, as the Menu key sends, not a
    // mouse click. With position 11, just after "wrold" (6 to 11), the tests expect the spelling
    // menu, so a cursor at a word's end counts as on the word.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at.center(),
                            m_window->TextArea1->viewport()->mapToGlobal(at.center()));
    QApplication::sendEvent(m_window->TextArea1, &event);
    // Read right after sendEvent returns, so a menu is found only if it is still open at that
    // point.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void TestSpellMenu::languageFromMetadata_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dictionary");
    // Each row gives the document text and the dictionary code expected. "fr" and "fr-FR" both
    // lead to fr_FR, while no metadata or a language with no installed dictionary leads to en_US.
    QTest::newRow("metadata names French") << "Language: fr\n\nbonjour"
                                           << "fr_FR";
    QTest::newRow("among other keys") << "Title: Notes\nLanguage: fr-FR\n\ntext"
                                      << "fr_FR";
    QTest::newRow("no metadata: the locale or en_US") << "hello world\n"
                                                      << "en_US";
    QTest::newRow("a language not installed") << "Language: ja\n\ntext"
                                              << "en_US";
}

void TestSpellMenu::languageFromMetadata()
{
    QFETCH(QString, text);
    QFETCH(QString, dictionary);
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("meta.md")), text.toUtf8());
    QVERIFY(w);
    // The chosen code is compared before loading finishes; only afterwards does the test wait for
    // the checker.
    QCOMPARE(w->spelling()->dictionary().code, dictionary);
    QTRY_VERIFY_WITH_TIMEOUT(w->spelling()->checker()->isActive(), 20000);
}

void TestSpellMenu::languageMenuChoiceIsRemembered()
{
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("one.md")), "bonjour\n");
    QVERIFY(w);
    QCOMPARE(w->spelling()->dictionary().code, QStringLiteral("en_US"));
    // aboutToShow is emitted by hand, so the items reflect the current state before they are
    // looked up; it is emitted again after the choice to see the tick move.
    QMenu *languages = MenuBar1()->item(QStringLiteral("SpellingLanguageMenu"))->menu();
    Q_EMIT languages->aboutToShow();
    QAction *french = itemNamed(languages, QStringLiteral("Language_fr_FR"));
    QVERIFY(french);
    QCOMPARE(french->text(), QStringLiteral("French (France)  (fr_FR)"));
    QVERIFY(itemNamed(languages, QStringLiteral("Language_en_US"))->isChecked());
    french->trigger();
    QCOMPARE(w->spelling()->dictionary().code, QStringLiteral("fr_FR"));
    // spellingChoice() reads back the remembered choice, whose file init and cleanup delete.
    QCOMPARE(spellingChoice().language, QStringLiteral("fr_FR"));
    Q_EMIT languages->aboutToShow();
    QVERIFY(itemNamed(languages, QStringLiteral("Language_fr_FR"))->isChecked());

    // The next document without metadata gets the choice; one that names a language, its own.
    QVERIFY(windowHoldingSavedText(m_dir.filePath(QStringLiteral("two.md")), "monde\n"));
    QCOMPARE(w->spelling()->dictionary().code, QStringLiteral("fr_FR"));
    QVERIFY(windowHoldingSavedText(m_dir.filePath(QStringLiteral("three.md")),
                                   "Language: en\n\nhello\n"));
    QCOMPARE(w->spelling()->dictionary().code, QStringLiteral("en_US"));
}

void TestSpellMenu::keyboardMenuReplacesTheWordInOneUndoStep()
{
    auto *w = windowWithMarks(QStringLiteral("hello wrold\nthe quick text\n"));
    QVERIFY(w);
    // "wrold" starts after the six characters of "hello " and is 5 long; "hello" at 0 must stay
    // unmarked.
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 6, 5), 20000);
    QVERIFY(!isMarked(w->TextArea1, 0, 5));

    QMenu *menu = openKeyboardMenuAt(11); // just after the word, as after typing it
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("SpellingContextMenu"));
    QAction *first = menu->actions().value(0);
    QCOMPARE(first->objectName(), QStringLiteral("SpellingSuggestion"));
    QCOMPARE(first->text(), QStringLiteral("world"));
    QCOMPARE(menu->activeAction(), first); // Return takes it
    QVERIFY(itemNamed(menu, QStringLiteral("SpellingAddToDictionary")));
    QVERIFY(itemNamed(menu, QStringLiteral("SpellingIgnore")));
    first->trigger();
    // The action was triggered directly rather than chosen in the menu, so the menu is closed by
    // hand.
    menu->close();
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("hello world\nthe quick text\n"));
    // The marks are redrawn after the edit, so the test waits for them to go.
    QTRY_VERIFY(!hasAnyMark(w->TextArea1));
    w->TextArea1->undo();
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("hello wrold\nthe quick text\n"));
}

void TestSpellMenu::shiftF10OpensTheMenu()
{
    auto *w = windowWithMarks(QStringLiteral("the wrold\n"));
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 4, 5), 20000);
    QTextCursor cursor = w->TextArea1->textCursor();
    // Position 6 lies inside "wrold" (4 to 9), not at its end, so Shift+F10 has to find the word
    // around the cursor.
    cursor.setPosition(6);
    w->TextArea1->setTextCursor(cursor);
    // Sent as a key click rather than a context-menu event, so the editor's own key handling must
    // turn Shift+F10 into the menu.
    QTest::keyClick(w->TextArea1, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("SpellingContextMenu"));
    QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("world"));
}

void TestSpellMenu::wordJustTypedIsMarkedWhenFinished()
{
    auto *w = windowWithMarks(QStringLiteral("hello\n"));
    QVERIFY(w);
    HunspellChecker *checker = w->spelling()->checker();
    QTRY_VERIFY_WITH_TIMEOUT(checker->isActive(), 20000);
    // Waits until nothing is pending, so the isSettled checks that follow see only what the typing
    // causes.
    QTRY_VERIFY(checker->isSettled() && w->spelling()->refresh()->isIdle());
    QPlainTextEdit *editor = w->TextArea1;
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(5);
    editor->setTextCursor(cursor);

    // Being typed: not marked, and not one of its beginnings went to the checker's worker.
    QTest::keyClicks(editor, QStringLiteral(" wrold"));
    QVERIFY(checker->isSettled());
    QVERIFY(!hasAnyMark(editor));
    // Finished: asked, and marked when the verdict is back.
    QTest::keyClick(editor, Qt::Key_Space);
    QVERIFY(!checker->isSettled());
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(editor, 6, 5), 20000);
}

void TestSpellMenu::keyboardMenuOnTheWordJustTyped()
{
    // Typed and at once the menu, as the real program's test on a desktop does: the menu checks
    // the word, marks it and offers its corrections.
    auto *w = windowWithMarks(QStringLiteral("hello\n"));
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(w->spelling()->checker()->isActive(), 20000);
    QPlainTextEdit *editor = w->TextArea1;
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(5);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral(" wrold"));
    // The word was never finished, so no mark exists yet and the menu has to check the word
    // itself.
    QVERIFY(!hasAnyMark(editor));

    QMenu *menu = openKeyboardMenuAt(11);
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("SpellingContextMenu"));
    QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("world"));
    // Checked without waiting: the mark is already set by the time the menu is open.
    QVERIFY(isMarked(editor, 6, 5));
    menu->actions().value(0)->trigger();
    menu->close();
    QCOMPARE(editor->toPlainText(), QStringLiteral("hello world\n"));
}

void TestSpellMenu::unmarkedWordGetsTheEditorsOwnMenu()
{
    auto *w = windowWithMarks(QStringLiteral("hello wrold\n"));
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 6, 5), 20000);
    // Position 2 is inside "hello", a correct word, so the editor's standard menu is expected.
    QMenu *menu = openKeyboardMenuAt(2);
    QVERIFY(menu);
    QVERIFY(menu->objectName() != QLatin1String("SpellingContextMenu"));
    QVERIFY(!itemNamed(menu, QStringLiteral("SpellingIgnore")));
}

void TestSpellMenu::addToDictionaryUnmarksAndWritesTheWord()
{
    auto *w = windowWithMarks(QStringLiteral("hello zorkmid\n"));
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 6, 7), 20000);
    // Checked first, so the zero later shows the mark was really drawn and then removed.
    QVERIFY(redPixelsShown(w->TextArea1) > 0);
    // Position 8 lies inside "zorkmid" (6 to 13).
    QMenu *menu = openKeyboardMenuAt(8);
    QVERIFY(menu);
    itemNamed(menu, QStringLiteral("SpellingAddToDictionary"))->trigger();
    menu->close();
    QTRY_VERIFY(!hasAnyMark(w->TextArea1));
    QCOMPARE(redPixelsShown(w->TextArea1), 0); // gone from the screen too
    // The word must reach the personal file on disk, not only the checker's memory.
    QVERIFY(parsePersonalWords(personalFileBytes()).contains(QStringLiteral("zorkmid")));
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("hello zorkmid\n"));
}

void TestSpellMenu::ignoreUnmarksWithoutWriting()
{
    auto *w = windowWithMarks(QStringLiteral("frobozz hello\n"));
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 0, 7), 20000);
    QVERIFY(redPixelsShown(w->TextArea1) > 0);
    // Position 3 lies inside "frobozz" (0 to 7).
    QMenu *menu = openKeyboardMenuAt(3);
    QVERIFY(menu);
    itemNamed(menu, QStringLiteral("SpellingIgnore"))->trigger();
    menu->close();
    QTRY_VERIFY(!hasAnyMark(w->TextArea1));
    QCOMPARE(redPixelsShown(w->TextArea1), 0);
    // Ignoring removes the mark, but the personal file must not gain the word.
    QVERIFY(!parsePersonalWords(personalFileBytes()).contains(QStringLiteral("frobozz")));
}

void TestSpellMenu::checkSpellingWhileTypingSwitchesTheMarks()
{
    auto *w = windowWithMarks(QStringLiteral("hello wrold\n"));
    QVERIFY(w);
    QAction *check = MenuBar1()->item(QStringLiteral("CheckSpellingItem"));
    QVERIFY(check->isChecked()); // on for a new user
    QTRY_VERIFY_WITH_TIMEOUT(isMarked(w->TextArea1, 6, 5), 20000);
    // The toggle is stored as well as applied; spellingChoice() reads it back after each trigger.
    check->trigger();
    QVERIFY(!check->isChecked());
    QTRY_VERIFY(!hasAnyMark(w->TextArea1));
    QCOMPARE(spellingChoice().checkWhileTyping, false);
    check->trigger();
    QTRY_VERIFY(isMarked(w->TextArea1, 6, 5));
    QCOMPARE(spellingChoice().checkWhileTyping, true);
}

void TestSpellMenu::noDictionaryInstalled()
{
    QTemporaryDir empty;
    // DICPATH points at an empty directory only while the application is reset and the window
    // made. It is restored before the first QVERIFY, so a failure here cannot leave later tests
    // without fixtures.
    qputenv("DICPATH", QFile::encodeName(empty.path()));
    resetApplication();
    App()->Event_Open();
    auto *w = windowWithMarks(QStringLiteral("hello wrold xyzzyq\n"));
    qputenv("DICPATH", QFile::encodeName(m_dictionaries));
    QVERIFY(w);
    QMenu *languages = MenuBar1()->item(QStringLiteral("SpellingLanguageMenu"))->menu();
    Q_EMIT languages->aboutToShow();
    // A single disabled item stands in for the whole language list.
    QCOMPARE(languages->actions().size(), 1);
    QAction *none = languages->actions().first();
    QCOMPARE(none->objectName(), QStringLiteral("NoDictionariesItem"));
    QCOMPARE(none->text(), QStringLiteral("No Dictionaries Installed"));
    QVERIFY(!none->isEnabled());
    HunspellChecker *checker = w->spelling()->checker();
    QCOMPARE(checker->state(), HunspellChecker::State::NoDictionary);
    QVERIFY(!checker->isActive());
    // refreshAll is started before the spy exists, so the test relies on finished arriving later
    // from the event loop that wait() runs.
    w->spelling()->refresh()->refreshAll();
    QSignalSpy finished(w->spelling()->refresh(), &SpellRefresh::finished);
    QVERIFY(finished.wait());
    QVERIFY(!hasAnyMark(w->TextArea1));
    // No message box: cleanup() fails the test on any dialog.
}

void TestSpellMenu::dictionaryIsReadWhenTheEditorIsFirstShown()
{
    // The document window made at start-up stays hidden until a document is opened: its
    // dictionary is chosen (the Language menu ticks it) but not read before then.
    QPlainTextEdit editor;
    SpellingWords words({});
    EditorSpelling spelling(&editor, words, {m_dictionaries});
    spelling.documentEntered();
    HunspellChecker *checker = spelling.checker();
    QCOMPARE(spelling.dictionary().code, QStringLiteral("en_US"));
    // Loading is held while the editor is hidden: the state reads Loading, yet the dictionary has
    // not been read.
    QVERIFY(checker->isLoadingHeld());
    QCOMPARE(checker->state(), HunspellChecker::State::Loading);

    // Showing the editor releases the hold, and the dictionary is then read asynchronously.
    editor.show();
    QVERIFY(!checker->isLoadingHeld());
    QTRY_VERIFY_WITH_TIMEOUT(checker->isActive(), 20000);
    // "wrold" is absent from the en_US fixture, so a misspelt verdict shows the fixture was really
    // loaded.
    QVERIFY(checker->isMisspelt(QStringLiteral("wrold")));
}

QW_GUI_TEST_MAIN(TestSpellMenu)
#include "tst_spellmenu.moc"
