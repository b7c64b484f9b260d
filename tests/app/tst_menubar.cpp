/*
 * A Qt Test suite for the menu bar that all windows share. It checks that each item reaches its
 * command, whether by its shortcut or when triggered from the menu. It also checks that every
 * window shows the same menus, that enabling follows the active window, that disabled shortcuts
 * stay inert, that Alt keys open menus and that Edit items act on the focused editor. init resets
 * the application before every test function. cleanup runs the dialog check after each one,
 * including rows that return early. The data-driven tests pair a _data function that builds named
 * rows with a body that reads them through QFETCH.
 */
#include "app/about.h"
#include "app/menubar1.h"
#include "app/menutable.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "docfixtures.h"
#include "document/window1.h"
#include "editor/findbar.h"
#include "editor/gotolinebar.h"
#include "editor/outlinepanel.h"
#include "info/helplinks.h"
#include "testapp.h"
#include "windowfixtures.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestMenuBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test function and each data row starts from reset windows, menus and settings, so state
    // left by one row cannot reach the next.
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void everyItemReachesItsCommand_data();
    void everyItemReachesItsCommand();
    void everyWindowShowsTheSameMenus();
    void enablingFollowsTheFrontWindow_data();
    void enablingFollowsTheFrontWindow();
    void disabledShortcutDoesNothing();
    void shortcutsFireOnceInFrontOfEveryWindow();
    void editCommandsActOnTheFocusedEditor();
    void separatorsAreDrawnAsLines();
    void altKeysOpenTheMenus_data();
    void altKeysOpenTheMenus();
    void redoWithItsShortcut();
};

void TestMenuBar::everyItemReachesItsCommand_data()
{
    // Each row is a menu item as the user reaches it: by its key when it has one (with the
    // document window in front), else from the menu, and what the user then sees.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("New asks where the document goes") << "NewItem" << QKeySequence("Ctrl+N");
    QTest::newRow("Open asks for a document") << "OpenItem" << QKeySequence("Ctrl+O");
    QTest::newRow("Save writes the document") << "SaveItem" << QKeySequence("Ctrl+S");
    QTest::newRow("Save As asks for a new name") << "SaveAsItem" << QKeySequence("Ctrl+Shift+S");
    QTest::newRow("Export as HTML") << "SaveHTML" << QKeySequence();
    QTest::newRow("Export as RTF") << "SaveRTF" << QKeySequence();
    QTest::newRow("Export as LaTeX") << "SaveLATEX" << QKeySequence();
    QTest::newRow("Export as ODT") << "ODFItem" << QKeySequence();
    QTest::newRow("Print opens the printer") << "PrintItem" << QKeySequence("Ctrl+P");
    QTest::newRow("Close brings back the welcome window") << "CloseItem" << QKeySequence("Ctrl+W");
    QTest::newRow("Full Screen") << "FullScreenItem" << QKeySequence("Ctrl+F");
    // Full Screen appears twice so that both of its keys are checked. QTest tells rows apart by
    // their names, so each row name must stay unique.
    QTest::newRow("Full Screen by F11") << "FullScreenItem" << QKeySequence("F11");
    QTest::newRow("Outline") << "OutlineItem" << QKeySequence();
    QTest::newRow("Zoom In") << "ZoomInItem" << QKeySequence("Ctrl++");
    QTest::newRow("Zoom Out") << "ZoomOutItem" << QKeySequence("Ctrl+-");
    QTest::newRow("Actual Size") << "ZoomResetItem" << QKeySequence("Ctrl+0");
    QTest::newRow("Find opens the find bar") << "FindItem" << QKeySequence("Ctrl+Shift+F");
    QTest::newRow("Find and Replace opens it with the replace field")
        << "FindReplaceItem" << QKeySequence("Ctrl+H");
    QTest::newRow("Find Next with nothing to find opens the find bar")
        << "FindNextItem" << QKeySequence("F3");
    QTest::newRow("Find Previous with nothing to find opens the find bar")
        << "FindPreviousItem" << QKeySequence("Shift+F3");
    QTest::newRow("Go to Line opens its bar") << "GoToLineItem" << QKeySequence("Ctrl+G");
    QTest::newRow("About") << "AboutItem" << QKeySequence();
    QTest::newRow("Preferences") << "PrefItem" << QKeySequence();
    QTest::newRow("MarkDown Guide") << "MarkDownItem" << QKeySequence();
    QTest::newRow("MultiMarkDown Website") << "MultiMarkItem" << QKeySequence();
    QTest::newRow("QuillweavePPC Website") << "QuillweavePageItem" << QKeySequence();
}

void TestMenuBar::everyItemReachesItsCommand()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    // The temporary folder is deleted when the row ends, so every row writes notes.md into a fresh
    // location.
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("notes.md"));
    // The document is saved with "# Notes\n" and then typed over, so it has unsaved edits. Save
    // then has different bytes to write, and Save As can show that the file kept its saved
    // content.
    auto *w = windowHoldingSavedText(doc, "# Notes\n");
    QVERIFY(w);
    typeOver(w->TextArea1, QStringLiteral("# Notes, edited\n"));
    // Key sequences only reach a window's shortcuts while that window is active, and activation
    // arrives asynchronously, so the test waits for it before pressing anything.
    QTRY_COMPARE(QApplication::activeWindow(), w);

    struct PrintCounter : Printing
    {
        int asked = 0;
        PrintJob openPrinterDialog() override
        {
            ++asked;
            return {}; // cancelled
        }
    };
    auto counting = std::make_unique<PrintCounter>();
    // The raw pointer is taken before the move, because afterwards counting is empty and only the
    // application holds the object.
    PrintCounter *printer = counting.get();
    App()->setPrinting(std::move(counting));

    // The export dialog suggests the full document name with a suffix appended, so notes.md
    // becomes notes.md.html rather than notes.html.
    const QHash<QString, QString> exportNames {{"SaveHTML", "notes.md.html"},
                                               {"SaveRTF", "notes.md.rtf"},
                                               {"SaveLATEX", "notes.md.tex"},
                                               {"ODFItem", "notes.md.odt"}};
    const QHash<QString, QUrl> pages {{"MarkDownItem", markdownGuideUrl()},
                                      {"MultiMarkItem", multiMarkdownUrl()},
                                      {"QuillweavePageItem", quillweavePageUrl()}};
    // Answers for the fake dialogs are queued before the item runs. New first meets the unsaved
    // edit, is answered with Don't Save, and then sees a save dialog that returns an empty path,
    // which stands for cancelling.
    if (item == QLatin1String("NewItem")) {
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
        fakeDialogs().expectSaveFile(QString());
    } else if (item == QLatin1String("OpenItem")) {
        fakeDialogs().expectOpenFile(QString());
    } else if (item == QLatin1String("CloseItem")) {
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    } else if (exportNames.contains(item) || item == QLatin1String("SaveAsItem")) {
        fakeDialogs().expectSaveFile(QString());
    }

    // Three zoom steps are applied beforehand so that Actual Size has something to undo. Without
    // them the font check would pass even if the item did nothing.
    if (item == QLatin1String("ZoomResetItem"))
        App()->setEditorZoomSteps(3);
    // Rows with no key sequence fire the menu action directly, the same as a click on the item.
    if (keys.isEmpty())
        MenuBar1()->item(item)->trigger();
    else
        QTest::keySequence(w, keys);

    if (item == QLatin1String("NewItem")) {
        QCOMPARE(fakeDialogs().suggestedNames, QStringList {QStringLiteral("Example.md")});
    } else if (item == QLatin1String("SaveItem")) {
        QCOMPARE(readBytes(doc), QByteArray("# Notes, edited\n"));
    } else if (item == QLatin1String("SaveAsItem")) {
        // Offered under the document's own name; cancelled, nothing is written.
        QCOMPARE(fakeDialogs().suggestedNames, QStringList {QStringLiteral("notes.md")});
        QCOMPARE(readBytes(doc), QByteArray("# Notes\n"));
    } else if (exportNames.contains(item)) {
        QCOMPARE(fakeDialogs().suggestedNames, QStringList {exportNames.value(item)});
    } else if (item == QLatin1String("PrintItem")) {
        QCOMPARE(printer->asked, 1);
    } else if (item == QLatin1String("CloseItem")) {
        QTRY_VERIFY(existingNewProject() && existingNewProject()->isVisible());
        QVERIFY(!w->isVisible());
    } else if (item == QLatin1String("FullScreenItem")) {
        QTRY_VERIFY(w->isFullScreen());
    } else if (item == QLatin1String("OutlineItem")) {
        QTRY_VERIFY(w->outline()->isVisible());
    } else if (item == QLatin1String("ZoomInItem")) {
        // One zoom step changes the editor's point size by one relative to the configured font, so
        // a 12-point font becomes 13 on Zoom In and 11 on Zoom Out.
        QCOMPARE(w->TextArea1->font().pointSize(), App()->editorFont().pointSize() + 1);
    } else if (item == QLatin1String("ZoomOutItem")) {
        QCOMPARE(w->TextArea1->font().pointSize(), App()->editorFont().pointSize() - 1);
    } else if (item == QLatin1String("ZoomResetItem")) {
        QCOMPARE(w->TextArea1->font(), App()->editorFont());
    } else if (item.startsWith(QLatin1String("Find"))) {
        QVERIFY(w->findBar()->isVisible());
        // Focus moves into the field after the bar is shown, so the check waits instead of reading
        // focus right away.
        QTRY_VERIFY(w->findBar()->findField()->hasFocus());
        QCOMPARE(w->findBar()->replaceField()->isVisible(),
                 item == QLatin1String("FindReplaceItem"));
    } else if (item == QLatin1String("GoToLineItem")) {
        QVERIFY(w->goToLineBar()->isVisible());
        QTRY_VERIFY(w->goToLineBar()->lineField()->hasFocus());
    } else if (item == QLatin1String("AboutItem")) {
        QVERIFY(existingAbout() && existingAbout()->isVisible());
    } else if (item == QLatin1String("PrefItem")) {
        QVERIFY(existingPreferences() && existingPreferences()->isVisible());
    } else if (pages.contains(item)) {
        // Help pages go through the fake desktop, and exactly one URL must be recorded per row, so
        // a second open or a wrong page fails the row.
        QCOMPARE(fakeDesktop().opened, QList<QUrl> {pages.value(item)});
    }
    QW_VERIFY_DIALOGS();
}

void TestMenuBar::everyWindowShowsTheSameMenus()
{
    // The document window, the welcome window, About and Preferences are compared in turn.
    for (QMainWindow *w :
         std::initializer_list<QMainWindow *> {Window1(), NewProject(), About(), Preferences()}) {
        QList<QMenu *> shown;
        // Each window's own menu bar is read action by action and reduced to the QMenu behind each
        // action.
        for (QAction *a : w->menuBar()->actions())
            shown << a->menu();
        // Comparing the lists of QMenu pointers proves that each window shows the very same menu
        // objects, in the same order, as the shared bar.
        QCOMPARE(shown, MenuBar1()->menus());
    }
}

void TestMenuBar::enablingFollowsTheFrontWindow_data()
{
    // The front column names the window that bringToFront activates, and documentCommands gives
    // the expected enabled state of the document-only items.
    QTest::addColumn<QString>("front");
    QTest::addColumn<bool>("documentCommands");
    QTest::newRow("document window") << QStringLiteral("document") << true;
    QTest::newRow("welcome window") << QStringLiteral("welcome") << false;
    QTest::newRow("About") << QStringLiteral("about") << false;
    QTest::newRow("Preferences") << QStringLiteral("preferences") << false;
}

void TestMenuBar::enablingFollowsTheFrontWindow()
{
    QFETCH(QString, front);
    QFETCH(bool, documentCommands);
    QWidget *w = bringToFront(front);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // Brought up to date by the change of active window alone, before any menu opens.
    for (const char *name : documentCommandNames())
        QTRY_COMPARE(MenuBar1()->item(QString::fromLatin1(name))->isEnabled(), documentCommands);
    // These items must be enabled whichever window is in front. QVERIFY2 reports the failing
    // item's name, since the loop alone would not show it.
    for (const char *name :
         {"NewItem", "OpenItem", "AboutItem", "PrefItem", "FileQuit", "FullScreenItem",
          "MarkDownItem", "MultiMarkItem", "QuillweavePageItem"})
        QVERIFY2(MenuBar1()->item(QString::fromLatin1(name))->isEnabled(), name);
}

void TestMenuBar::disabledShortcutDoesNothing()
{
    // With the welcome window in front, Ctrl+S, Ctrl+P, Ctrl+W, Ctrl+H and Ctrl+G do nothing:
    // no dialog, no window change.
    auto *doc = Window1(ShowIfNew::No);
    // The hidden document gets a title marking it unsaved, so that if Save or Close did run it
    // would have a dirty document to act on and would raise a dialog that cleanup would flag.
    doc->setWindowTitle(QStringLiteral("x.md (Unsaved)"));
    QWidget *welcome = bringToFront(QStringLiteral("welcome"));
    QTRY_COMPARE(QApplication::activeWindow(), welcome);
    // The test waits until enabling has caught up with the welcome window before any key is
    // pressed, so the keys meet the disabled state.
    QTRY_VERIFY(!MenuBar1()->item(QStringLiteral("SaveItem"))->isEnabled());
    QSignalSpy saves(MenuBar1()->item(QStringLiteral("SaveItem")), &QAction::triggered);
    QSignalSpy closes(MenuBar1()->item(QStringLiteral("CloseItem")), &QAction::triggered);
    QSignalSpy prints(MenuBar1()->item(QStringLiteral("PrintItem")), &QAction::triggered);
    QTest::keyClick(welcome, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(welcome, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(welcome, Qt::Key_P, Qt::ControlModifier);
    QSignalSpy replaces(MenuBar1()->item(QStringLiteral("FindReplaceItem")), &QAction::triggered);
    QSignalSpy goes(MenuBar1()->item(QStringLiteral("GoToLineItem")), &QAction::triggered);
    QTest::keyClick(welcome, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(welcome, Qt::Key_G, Qt::ControlModifier);
    // Events are processed once so that any queued triggering runs before the spies are counted.
    QCoreApplication::processEvents();
    // The five spies are summed, so a trigger from any single one of them fails the test.
    QCOMPARE(saves.count() + closes.count() + prints.count() + replaces.count() + goes.count(), 0);
    QVERIFY(welcome->isVisible());
    // The document window stays hidden, so no shortcut brought it back.
    QVERIFY(!doc->isVisible());
}

void TestMenuBar::shortcutsFireOnceInFrontOfEveryWindow()
{
    // Ctrl+O runs Open exactly once whichever window is in front: one dialog each time.
    QAction *open = MenuBar1()->item(QStringLiteral("OpenItem"));
    for (const QString &front : {QStringLiteral("welcome"), QStringLiteral("document"),
                                 QStringLiteral("about"), QStringLiteral("preferences")}) {
        QWidget *w = bringToFront(front);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        // The spy is created anew for each window, so the count covers only this keypress. A count
        // of 2 would mean the key was handled twice for one press.
        QSignalSpy opens(open, &QAction::triggered);
        // One cancelled Open dialog is queued for each window. A second dialog would not match any
        // expectation.
        fakeDialogs().expectOpenFile(QString());
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(opens.count(), 1);
        QW_VERIFY_DIALOGS();
    }
}

void TestMenuBar::editCommandsActOnTheFocusedEditor()
{
    auto *w = Window1();
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // Edit items act on whichever editor has focus, so focus is set and the test waits for it
    // before triggering them.
    w->TextArea1->setFocus();
    QTRY_VERIFY(w->TextArea1->hasFocus());
    w->TextArea1->setPlainText(QStringLiteral("hello world"));

    MenuBar1()->item(QStringLiteral("EditSelectAll"))->trigger();
    QCOMPARE(w->TextArea1->textCursor().selectedText(), QStringLiteral("hello world"));
    // Cut empties the editor. The two pastes that follow each insert the cut text, doubling it,
    // which shows that the text really reached the clipboard.
    MenuBar1()->item(QStringLiteral("EditCut"))->trigger();
    QCOMPARE(w->editorText(), QString());
    MenuBar1()->item(QStringLiteral("EditPaste"))->trigger();
    MenuBar1()->item(QStringLiteral("EditPaste"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("hello worldhello world"));
    // Undo takes back only the last paste and leaves a single "hello world".
    MenuBar1()->item(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("hello world"));
    QTextCursor cursor = w->TextArea1->textCursor();
    // Moving the cursor to 0 and then to 6 while keeping the anchor selects "hello " with its
    // trailing space, so Clear leaves exactly "world".
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    w->TextArea1->setTextCursor(cursor);
    MenuBar1()->item(QStringLiteral("EditClear"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("world"));
}

void TestMenuBar::separatorsAreDrawnAsLines()
{
    // The Edit menu as it is painted: the separators' rows show no text of their own, so no
    // stray "-" can appear; a separator row is thin, unlike an item row.
    QMenu *edit = MenuBar1()->menus()[1];
    // The menu is popped up so that it is laid out; actionGeometry only gives painted sizes for a
    // menu that is shown.
    edit->popup(QPoint(0, 0));
    QTRY_VERIFY(edit->isVisible());
    QAction *separator = MenuBar1()->item(QStringLiteral("UntitledMenu1"));
    QAction *item = MenuBar1()->item(QStringLiteral("EditCut"));
    // A separator row must be less than half as tall as an item row. With a 20-pixel item row, a
    // separator must stay under 10 pixels.
    QVERIFY(edit->actionGeometry(separator).height() < edit->actionGeometry(item).height() / 2);
    // The menu is hidden so that it does not stay open into the next test.
    edit->hide();
}

void TestMenuBar::altKeysOpenTheMenus_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<int>("key");
    // The menu column is an index into MenuBar1()->menus(), and each row expects that one menu to
    // open.
    QTest::addColumn<int>("menu");
    QTest::newRow("Alt+F in the document window") << "document" << int(Qt::Key_F) << 0;
    QTest::newRow("Alt+E in the document window") << "document" << int(Qt::Key_E) << 1;
    QTest::newRow("Alt+W in the document window") << "document" << int(Qt::Key_W) << 2;
    QTest::newRow("Alt+H in the document window") << "document" << int(Qt::Key_H) << 3;
    // The welcome and About rows show that the mnemonics work outside the document window too.
    QTest::newRow("Alt+W in the welcome window") << "welcome" << int(Qt::Key_W) << 2;
    QTest::newRow("Alt+H in About") << "about" << int(Qt::Key_H) << 3;
}

void TestMenuBar::altKeysOpenTheMenus()
{
    QFETCH(QString, front);
    QFETCH(int, key);
    QFETCH(int, menu);
    QWidget *w = bringToFront(front);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QWidget *target = w;
    // The word class is needed because Window1 is also the name of a function in scope. The cast
    // is null for every front window other than the document window.
    auto *doc = qobject_cast<class Window1 *>(w);
    // With the document window in front, the key goes to the focused editor, so the row also
    // proves that the Alt letter opens the menu instead of being typed.
    if (doc) {
        doc->TextArea1->setPlainText(QStringLiteral("text"));
        doc->TextArea1->setFocus();
        QTRY_VERIFY(doc->TextArea1->hasFocus());
        target = doc->TextArea1;
    }
    // The key as the keyboard sends it, with Alt held.
    QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
    QMenu *opened = MenuBar1()->menus()[menu];
    QTRY_VERIFY(opened->isVisible());
    // Every other menu of the four must stay closed, so one keypress cannot open two menus.
    for (int other = 0; other < 4; ++other) {
        if (other != menu)
            QVERIFY(!MenuBar1()->menus()[other]->isVisible());
    }
    if (doc)
        QCOMPARE(doc->editorText(), QStringLiteral("text")); // no letter typed
    // Escape closes the menu, and the test waits for that so the next row does not start with a
    // menu open.
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
}

void TestMenuBar::redoWithItsShortcut()
{
    auto *w = Window1();
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // The editor is emptied first, so the typed "abc" is the only thing that can be undone or
    // redone.
    w->TextArea1->setPlainText(QString());
    w->TextArea1->setFocus();
    QTRY_VERIFY(w->TextArea1->hasFocus());
    QTest::keyClicks(w->TextArea1, QStringLiteral("abc"));
    // A single Ctrl+Z takes back all three typed letters at once, which is why the editor is
    // expected to be empty afterwards.
    QTest::keyClick(w->TextArea1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->editorText(), QString());
    // Ctrl+Shift+Z is the redo key checked here, and it restores all three letters.
    QTest::keyClick(w->TextArea1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->editorText(), QStringLiteral("abc"));
    // And through the menu item, which acts on the focused editor.
    MenuBar1()->item(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(w->editorText(), QString());
    MenuBar1()->item(QStringLiteral("EditRedo"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("abc"));
}

QW_GUI_TEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
