#include "app/menubar1.h"
#include "app/preferences.h"
#include "document/longlines.h"
#include "document/window1.h"
#include "editor/editorstatusbar.h"
#include "editor/editorzoom.h"
#include "editor/markdownhighlighter.h"
#include "editor/outlinepanel.h"
#include "settings/outlinesetting.h"
#include "settings/settingsfile.h"
#include "settings/settingsstore.h"
#include "testapp.h"

#include "docfixtures.h"
#include "windowfixtures.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

// The editor's units in the document window, reached as the user reaches them: the status bar
// under the editor, Window > Outline and its file, the zoom keys, the full-screen keys and the
// typing aids' keys next to the program's shortcuts.
class TestEditorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void statusBarCountsTheDocument();
    void outlineItemShowsThePanelAndIsRemembered();
    void outlineCloseButtonUnchecksTheItem();
    void zoomKeysChangeOnlyTheEditor_data();
    void zoomKeysChangeOnlyTheEditor();
    void zoomOutlivesTheWindowAndFollowsPreferences();
    void f11AndEscapeLeaveFullScreen();
    void escapeForAPopupLeavesFullScreenOn();
    void aidKeysReachTheEditorBesideTheShortcuts();
    void enterInFencedCodeIsAPlainNewLine_data();
    void enterInFencedCodeIsAPlainNewLine();

private:
    QTemporaryDir m_dir;
};

namespace {

QAction *item(const char *name)
{
    return MenuBar1()->item(QString::fromLatin1(name));
}

class Window1 *activeDocumentWindow()
{
    auto *w = Window1();
    w->activateWindow();
    w->TextArea1->setFocus();
    return w;
}

} // namespace

void TestEditorWindow::initTestCase()
{
    // The choices files go to a home of this test's own (runGuiTest sets HOME).
    QVERIFY(m_dir.isValid());
    QVERIFY(!outlineShownFileItem().isNull());
    QVERIFY(outlineShownFileItem().path().startsWith(qEnvironmentVariable("HOME")));
}

void TestEditorWindow::init()
{
    resetApplication();
    QFile::remove(outlineShownFileItem().path());
}

void TestEditorWindow::statusBarCountsTheDocument()
{
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("count.md")),
                                     "# Notes\n\n- one item\n- 二つ\n");
    QVERIFY(w);
    EditorStatusBar *status = w->editorStatus();
    QCOMPARE(w->statusBar(), status);
    QVERIFY(status->isVisible());
    // The window's content area keeps its size: the status bar is added below it.
    QCOMPARE(w->contentSize(), QSize(1200, 800));
    QTRY_COMPARE(status->shownCount(), (TextCount {5, 21}));
    QVERIFY(status->countText().startsWith(QStringLiteral("5 words")));
    QTextCursor cursor = w->TextArea1->textCursor();
    cursor.setPosition(QStringLiteral("# Notes\n\n- on").size());
    w->TextArea1->setTextCursor(cursor);
    QCOMPARE(status->positionText(), QStringLiteral("Line 3, Column 5"));
}

void TestEditorWindow::outlineItemShowsThePanelAndIsRemembered()
{
    auto *w = windowHoldingSavedText(m_dir.filePath(QStringLiteral("outline.md")),
                                     "# One\n\ntext\n\n## Two\n");
    QVERIFY(w);
    OutlinePanel *panel = w->outline();
    QVERIFY(!panel->isVisible()); // off until chosen
    QVERIFY(item("OutlineItem")->isCheckable());

    item("OutlineItem")->trigger();
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(readBytes(outlineShownFileItem().path()), QByteArray("on\n"));
    QTRY_COMPARE(panel->model()->headings().size(), 2);
    QCOMPARE(panel->view()->model()->index(0, 0).data().toString(), QStringLiteral("One"));

    // The editor keeps its layout inside the narrower content area.
    QTRY_VERIFY(w->contentSize().width() < 1200);

    // The settings file keeps its four lines; the outline has a file of its own.
    QVERIFY(App()->saveSettingsFile());
    QCOMPARE(readBytes(settingsFileItem().path()).count('\n'), 4);

    item("OutlineItem")->trigger();
    QTRY_VERIFY(!panel->isVisible());
    QCOMPARE(readBytes(outlineShownFileItem().path()), QByteArray("off\n"));

    // Start-up takes the remembered choice.
    QVERIFY(writeBytes(outlineShownFileItem().path(), "on\n"));
    App()->Event_Open();
    QVERIFY(item("OutlineItem")->isChecked());
    Window1()->show();
    QTRY_VERIFY(Window1()->outline()->isVisible());
}

void TestEditorWindow::outlineCloseButtonUnchecksTheItem()
{
    auto *w = Window1();
    item("OutlineItem")->trigger();
    QTRY_VERIFY(w->outline()->isVisible());
    QVERIFY(w->outline()->close());
    QVERIFY(!item("OutlineItem")->isChecked());
    QCOMPARE(readBytes(outlineShownFileItem().path()), QByteArray("off\n"));
}

void TestEditorWindow::zoomKeysChangeOnlyTheEditor_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("points");
    QTest::newRow("Ctrl+Plus") << QKeySequence(QStringLiteral("Ctrl++")) << 15;
    QTest::newRow("Ctrl+= (Plus without Shift)") << QKeySequence(QStringLiteral("Ctrl+=")) << 15;
    QTest::newRow("Ctrl+Minus") << QKeySequence(QStringLiteral("Ctrl+-")) << 13;
}

void TestEditorWindow::zoomKeysChangeOnlyTheEditor()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, points);
    auto *w = activeDocumentWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTest::keySequence(w, keys);
    QCOMPARE(w->TextArea1->font().pointSize(), points);
    // The saved choice is untouched: Preferences, the application's font, the settings file.
    QCOMPARE(App()->editorFont().pointSize(), 14);
    QCOMPARE(App()->GlobalFontSize, 0);
    QVERIFY(App()->saveSettingsFile());
    QCOMPARE(readBytes(settingsFileItem().path()), QByteArray("0\n0\nFalse\n0\n"));

    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+0")));
    QCOMPARE(w->TextArea1->font().pointSize(), 14);
}

void TestEditorWindow::zoomOutlivesTheWindowAndFollowsPreferences()
{
    auto *w = activeDocumentWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // Ctrl+wheel over the text, two notches up.
    QWidget *viewport = w->TextArea1->viewport();
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(w->TextArea1->font().pointSize(), 16);
    QCOMPARE(App()->editorZoomSteps(), 2);

    // A new size in Preferences: the zoom stays on top of it.
    Preferences()->PopupMenu1->setCurrentIndex(int(fontSizeItems().indexOf(QStringLiteral("18"))));
    Preferences()->PopupMenu1_Change();
    QCOMPARE(App()->editorFont().pointSize(), 18);
    QCOMPARE(w->TextArea1->font().pointSize(), 20);

    // The window closed and made again keeps the zoom until the program quits.
    w->close();
    QTRY_VERIFY(!existingWindow1());
    QCOMPARE(Window1()->TextArea1->font().pointSize(), 20);
    item("ZoomResetItem")->trigger();
    QCOMPARE(Window1()->TextArea1->font().pointSize(), 18);
}

void TestEditorWindow::f11AndEscapeLeaveFullScreen()
{
    auto *w = activeDocumentWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTest::keyClick(w->TextArea1, Qt::Key_F11);
    QTRY_VERIFY(w->isFullScreen());
    QVERIFY(!w->statusBar()->isVisible());
    QTest::keyClick(w->TextArea1, Qt::Key_F11);
    QTRY_VERIFY(!w->isFullScreen());
    QVERIFY(w->statusBar()->isVisible());

    // Escape outside full screen is no command; inside, it leaves.
    QTest::keyClick(w->TextArea1, Qt::Key_Escape);
    QVERIFY(!w->isFullScreen());
    QTest::keyClick(w->TextArea1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(w->isFullScreen());
    QTest::keyClick(w->TextArea1, Qt::Key_Escape);
    QTRY_VERIFY(!w->isFullScreen());
    QVERIFY(w->menuBar()->isVisible());
    QCOMPARE(w->contentSize(), QSize(1200, 800));
}

void TestEditorWindow::escapeForAPopupLeavesFullScreenOn()
{
    auto *w = activeDocumentWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QVERIFY(App()->FullScreenItem_Action());
    QTRY_VERIFY(w->isFullScreen());
    QMenu *menu = MenuBar1()->menus().at(2);
    menu->popup(w->mapToGlobal(QPoint(100, 100)));
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(w->isFullScreen());
    QVERIFY(App()->FullScreenItem_Action());
    QTRY_VERIFY(!w->isFullScreen());
}

void TestEditorWindow::aidKeysReachTheEditorBesideTheShortcuts()
{
    // Through the window's shortcut map, as keys arrive: no menu item takes Ctrl+B, Ctrl+I,
    // Tab or Enter from the editor.
    auto *w = activeDocumentWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTRY_VERIFY(w->TextArea1->hasFocus());
    typeOver(w->TextArea1, QStringLiteral("- word"));
    QTest::keyClick(w->TextArea1, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w->editorText(), QStringLiteral("- **word**"));
    QTest::keyClick(w->TextArea1, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(w->editorText(), QStringLiteral("- ***word***"));
    w->TextArea1->moveCursor(QTextCursor::End);
    QTest::keyClick(w->TextArea1, Qt::Key_Return);
    QTest::keyClick(w->TextArea1, Qt::Key_Tab);
    QCOMPARE(w->editorText(), QStringLiteral("- ***word***\n  - "));
    QVERIFY(w->TextArea1->hasFocus());

    // Broken long lines are read-only: the aids do not edit them either.
    const QString path = m_dir.filePath(QStringLiteral("long.md"));
    QVERIFY(writeBytes(path, "- item\n" + QByteArray(kLongLineLimit + 10, 'x') + "\n"));
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    QCOMPARE(App()->openDocumentPath(path), DocumentSession::OpenResult::Opened);
    QVERIFY(w->TextArea1->isReadOnly());
    w->TextArea1->moveCursor(QTextCursor::Start);
    w->TextArea1->moveCursor(QTextCursor::EndOfBlock);
    const QString before = w->TextArea1->toPlainText();
    QTest::keyClick(w->TextArea1, Qt::Key_Return);
    QTest::keyClick(w->TextArea1, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w->TextArea1->toPlainText(), before);
}

void TestEditorWindow::enterInFencedCodeIsAPlainNewLine_data()
{
    // The text, and the line whose end Enter is pressed at; what Enter adds there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("added");
    QTest::newRow("a list marker inside a fence") << "```\n- item\n```\n" << 1 << "\n";
    QTest::newRow("a numbered line inside a tilde fence") << "~~~ sh\n1. step\n~~~\n" << 1 << "\n";
    QTest::newRow("the same item after the fence closed") << "```\ncode\n```\n- item\n"
                                                          << 3 << "\n- ";
    QTest::newRow("a fence opened inside the code's own text stays code")
        << "````\n```\n- item\n````\n"
        << 2 << "\n";
}

void TestEditorWindow::enterInFencedCodeIsAPlainNewLine()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, added);
    auto *w = activeDocumentWindow();
    QTRY_VERIFY(w->TextArea1->hasFocus());
    typeOver(w->TextArea1, text);
    QTRY_VERIFY(w->highlighter()->isSettled());
    QTextCursor cursor(w->TextArea1->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    w->TextArea1->setTextCursor(cursor);
    const int at = cursor.position();
    QTest::keyClick(w->TextArea1, Qt::Key_Return);
    QString expected = text;
    expected.insert(at, added);
    QCOMPARE(w->editorText(), expected);
}

QW_GUI_TEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
