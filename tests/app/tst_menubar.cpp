#include "app/about.h"
#include "app/menubar1.h"
#include "app/menutable.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "document/window1.h"
#include "testapp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestMenuBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void menusAndItems();
    void everyWindowShowsTheSameMenus();
    void handlersReturnHandled();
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

void TestMenuBar::menusAndItems()
{
    const QList<QMenu *> menus = MenuBar1()->menus();
    QStringList titles;
    for (QMenu *menu : menus)
        titles << menu->title();
    QCOMPARE(titles, (QStringList {"&File", "&Edit", "&Window", "&Help"}));

    const struct
    {
        const char *name, *text, *shortcut;
    } expected[] = {
        {"AboutItem", "About", ""},
        {"PrefItem", "Preferences", ""},
        {"NewItem", "New", "Ctrl+N"},
        {"OpenItem", "Open", "Ctrl+O"},
        {"SaveItem", "Save", "Ctrl+S"},
        {"SaveHTML", "Export as HTML", ""},
        {"SaveRTF", "Export as RTF", ""},
        {"SaveLATEX", "Export as LaTeX", ""},
        {"ODFItem", "Export as ODT", ""},
        {"PrintItem", "Print", "Ctrl+P"},
        {"CloseItem", "Close", "Ctrl+W"},
        {"FileQuit", "&Quit", "Ctrl+Q"},
        {"OpenRecentMenu", "Open &Recent", ""},
        {"EditUndo", "&Undo", "Ctrl+Z"},
        {"EditRedo", "&Redo", "Ctrl+Shift+Z"},
        {"EditCut", "Cu&t", "Ctrl+X"},
        {"EditCopy", "&Copy", "Ctrl+C"},
        {"EditPaste", "&Paste", "Ctrl+V"},
        {"EditClear", "&Delete", ""},
        {"EditSelectAll", "Select &All", "Ctrl+A"},
        {"FullScreenItem", "Full Screen", "Ctrl+F"},
        {"MarkDownItem", "MarkDown Guide", ""},
        {"MultiMarkItem", "MultiMarkDown Website", ""},
        {"QuillweavePageItem", "QuillweavePPC Website", ""},
    };
    for (const auto &e : expected) {
        QAction *action = MenuBar1()->item(QString::fromLatin1(e.name));
        QVERIFY2(action, e.name);
        QCOMPARE(action->text(), QString::fromLatin1(e.text));
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
    }
    // Order within the menus, separators included.
    QStringList editOrder;
    for (QAction *a : menus[1]->actions())
        editOrder << a->objectName() + (a->isSeparator() ? QStringLiteral("-") : QString());
    QCOMPARE(editOrder,
             (QStringList {"EditUndo", "EditRedo", "UntitledMenu1-", "EditCut", "EditCopy",
                           "EditPaste", "EditClear", "UntitledMenu0-", "EditSelectAll"}));
    // A separator with a text is drawn as a heading showing it ("-").
    for (QAction *a : menus[1]->actions()) {
        if (a->isSeparator())
            QVERIFY2(a->text().isEmpty(), qPrintable(a->objectName()));
    }
    // Open Recent is a submenu after Open.
    QStringList fileOrder;
    for (QAction *a : menus[0]->actions())
        fileOrder << a->objectName();
    QCOMPARE(fileOrder.indexOf(QStringLiteral("OpenRecentMenu")),
             fileOrder.indexOf(QStringLiteral("OpenItem")) + 1);
    QVERIFY(MenuBar1()->item(QStringLiteral("OpenRecentMenu"))->menu());
    QCOMPARE(menus[0]->actions().first()->objectName(), QStringLiteral("AboutItem"));
    QCOMPARE(menus[0]->actions().last()->objectName(), QStringLiteral("FileQuit"));
}

void TestMenuBar::everyWindowShowsTheSameMenus()
{
    for (QMainWindow *w :
         std::initializer_list<QMainWindow *> {Window1(), NewProject(), About(), Preferences()}) {
        QList<QMenu *> shown;
        for (QAction *a : w->menuBar()->actions())
            shown << a->menu();
        QCOMPARE(shown, MenuBar1()->menus());
    }
}

void TestMenuBar::handlersReturnHandled()
{
    // Every command reports itself handled, also when its dialog is cancelled.
    fakeDialogs().expectSaveFile(QString()); // New (menu form) cancelled
    fakeDialogs().expectOpenFile(QString()); // Open cancelled
    QVERIFY(App()->NewItem_Action());
    QVERIFY(App()->OpenItem_Action());
    QVERIFY(App()->FullScreenItem_Action());
    QVERIFY(App()->FullScreenItem_Action());
    QVERIFY(App()->MarkDownItem_Action());
    QVERIFY(App()->MultiMarkItem_Action());
    QVERIFY(App()->QuillweavePageItem_Action());
    QVERIFY(App()->AboutItem_Action());
    QVERIFY(App()->PrefItem_Action());
}

void TestMenuBar::enablingFollowsTheFrontWindow_data()
{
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
    for (const char *name :
         {"NewItem", "OpenItem", "AboutItem", "PrefItem", "FileQuit", "FullScreenItem",
          "MarkDownItem", "MultiMarkItem", "QuillweavePageItem"})
        QVERIFY2(MenuBar1()->item(QString::fromLatin1(name))->isEnabled(), name);
}

void TestMenuBar::disabledShortcutDoesNothing()
{
    // With the welcome window in front, Ctrl+S, Ctrl+P and Ctrl+W do nothing: no dialog,
    // no window change.
    auto *doc = Window1(ShowIfNew::No);
    doc->setWindowTitle(QStringLiteral("x.md (Unsaved)"));
    QWidget *welcome = bringToFront(QStringLiteral("welcome"));
    QTRY_COMPARE(QApplication::activeWindow(), welcome);
    QTRY_VERIFY(!MenuBar1()->item(QStringLiteral("SaveItem"))->isEnabled());
    QSignalSpy saves(MenuBar1()->item(QStringLiteral("SaveItem")), &QAction::triggered);
    QSignalSpy closes(MenuBar1()->item(QStringLiteral("CloseItem")), &QAction::triggered);
    QSignalSpy prints(MenuBar1()->item(QStringLiteral("PrintItem")), &QAction::triggered);
    QTest::keyClick(welcome, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(welcome, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(welcome, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(saves.count() + closes.count() + prints.count(), 0);
    QVERIFY(welcome->isVisible());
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
        QSignalSpy opens(open, &QAction::triggered);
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
    w->TextArea1->setFocus();
    QTRY_VERIFY(w->TextArea1->hasFocus());
    w->TextArea1->setPlainText(QStringLiteral("hello world"));

    MenuBar1()->item(QStringLiteral("EditSelectAll"))->trigger();
    QCOMPARE(w->TextArea1->textCursor().selectedText(), QStringLiteral("hello world"));
    MenuBar1()->item(QStringLiteral("EditCut"))->trigger();
    QCOMPARE(w->editorText(), QString());
    MenuBar1()->item(QStringLiteral("EditPaste"))->trigger();
    MenuBar1()->item(QStringLiteral("EditPaste"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("hello worldhello world"));
    MenuBar1()->item(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(w->editorText(), QStringLiteral("hello world"));
    QTextCursor cursor = w->TextArea1->textCursor();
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
    edit->popup(QPoint(0, 0));
    QTRY_VERIFY(edit->isVisible());
    QAction *separator = MenuBar1()->item(QStringLiteral("UntitledMenu1"));
    QAction *item = MenuBar1()->item(QStringLiteral("EditCut"));
    QVERIFY(edit->actionGeometry(separator).height() < edit->actionGeometry(item).height() / 2);
    edit->hide();
}

void TestMenuBar::altKeysOpenTheMenus_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("menu");
    QTest::newRow("Alt+F in the document window") << "document" << int(Qt::Key_F) << 0;
    QTest::newRow("Alt+E in the document window") << "document" << int(Qt::Key_E) << 1;
    QTest::newRow("Alt+W in the document window") << "document" << int(Qt::Key_W) << 2;
    QTest::newRow("Alt+H in the document window") << "document" << int(Qt::Key_H) << 3;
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
    auto *doc = qobject_cast<class Window1 *>(w);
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
    for (int other = 0; other < 4; ++other) {
        if (other != menu)
            QVERIFY(!MenuBar1()->menus()[other]->isVisible());
    }
    if (doc)
        QCOMPARE(doc->editorText(), QStringLiteral("text")); // no letter typed
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
}

void TestMenuBar::redoWithItsShortcut()
{
    auto *w = Window1();
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    w->TextArea1->setPlainText(QString());
    w->TextArea1->setFocus();
    QTRY_VERIFY(w->TextArea1->hasFocus());
    QTest::keyClicks(w->TextArea1, QStringLiteral("abc"));
    QTest::keyClick(w->TextArea1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->editorText(), QString());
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
