/*
 * Tests of the welcome window. Each test starts from resetApplication() and ends by checking the
 * fake dialogs. The tests cover the backdrop pixels, the fixed size and button geometry, keyboard
 * focus moving between the two buttons, which menu items are enabled while the window is in front,
 * and the window coming back after the last document closes. QTest runs slots in the order they
 * are declared, so the missing-image test has to stay first in the list.
 */
#include "app/menubar1.h"
#include "app/newproject.h"
#include "document/window1.h"
#include "testapp.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

// The welcome window. The backdrop is loaded once and kept, so the missing-image case runs
// first, while nothing has been loaded yet.
class TestNewProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so every test starts from the state resetApplication() leaves and not
    // from what the last test left.
    void init() { resetApplication(); }
    // Also runs after a test that failed, so dialog expectations are still checked.
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void missingBackdropLeavesAWhiteWindow();
    void backdropIsDrawnAndLeavesTheButtonsClear();
    void windowAndButtons();
    void keyboardReachesBothButtons();
    void enablingWithTheWelcomeWindowInFront();
    void closedWelcomeWindowComesBackOnClose();
};

namespace {

// Grabs only the central widget, so (0,0) is the content's corner and not the frame's. Converting
// to RGB32 makes pixel() values compare directly with qRgb().
QImage contentImage(class NewProject *w)
{
    return w->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestNewProject::missingBackdropLeavesAWhiteWindow()
{
    QTemporaryDir emptyBase;
    // An empty temporary folder as the base folder leaves no backdrop file to load, and the next
    // line checks that.
    App()->setBaseFolder(FileItem(emptyBase.path()));
    QVERIFY(quillweavebackground().isNull());
    auto *w = NewProject();
    const QImage image = contentImage(w);
    // Above the buttons everything is plain white.
    for (int y = 0; y < 280; y += 7) {
        // A 7-pixel grid over 340x280 gives 49 columns by 40 rows, 1960 checks. The rows stop
        // before y 288, where the upper button starts.
        for (int x = 0; x < 340; x += 7)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    }
    QVERIFY(w->BevelButton1->isVisible());
    QVERIFY(w->BevelButton2->isVisible());
}

void TestNewProject::backdropIsDrawnAndLeavesTheButtonsClear()
{
    // Each use tries again while the image has not been loaded.
    const QPixmap backdrop = quillweavebackground();
    QVERIFY(!backdrop.isNull());
    // The same 340x380 as the content area that windowAndButtons checks.
    QCOMPARE(backdrop.size(), QSize(340, 380));
    const QImage image = contentImage(NewProject());
    // The content at (20,20) matches the backdrop's own (20,20), so the picture is drawn from the
    // content's top-left corner with no offset.
    QCOMPARE(image.pixel(20, 20), backdrop.toImage().pixel(20, 20));
    QVERIFY(image.pixel(170, 58) != qRgb(255, 255, 255)); // the dark disc above the nib
    // The strip of the buttons is plain in the picture itself.
    const QImage picture = backdrop.toImage().convertToFormat(QImage::Format_RGB32);
    // Rows 288 to 357 cover the band from the top of the upper button (288) to the bottom of the
    // lower one (330+30=360).
    for (int y = 288; y < 360; y += 3) {
        for (int x = 0; x < 340; x += 5)
            QCOMPARE(picture.pixel(x, y), qRgb(255, 255, 255));
    }
}

void TestNewProject::windowAndButtons()
{
    auto *w = NewProject();
    QCOMPARE(w->windowTitle(), QStringLiteral("Welcome to QuillweavePPC."));
    QCOMPARE(w->centralWidget()->size(), QSize(340, 380));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w->BevelButton2->text(), QStringLiteral("Start a New Document"));
    // x 59 with width 222 centres the button in 340 (59+222+59). The lower button starts 12 pixels
    // below the upper one's bottom edge at 318.
    QCOMPARE(w->BevelButton2->geometry(), QRect(59, 288, 222, 30));
    QCOMPARE(w->BevelButton1->text(), QStringLiteral("Load an Existing Document"));
    QCOMPARE(w->BevelButton1->geometry(), QRect(59, 330, 222, 30));
    // Tested with & so that any policy that includes TabFocus passes, StrongFocus among them.
    QVERIFY(w->BevelButton2->focusPolicy() & Qt::TabFocus);
    QVERIFY(w->BevelButton1->focusPolicy() & Qt::TabFocus);
}

void TestNewProject::keyboardReachesBothButtons()
{
    auto *w = NewProject();
    w->activateWindow();
    // Activation comes from the window system later, so the check retries.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTRY_VERIFY(w->BevelButton2->hasFocus());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(w->BevelButton1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(w->BevelButton2->hasFocus());
    // Arrow keys move the focus the same way Tab does: Down and Right go to the lower button, Up
    // goes back to the upper one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTRY_VERIFY(w->BevelButton1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_VERIFY(w->BevelButton2->hasFocus());

    // Return and Space press the button that has the focus.
    fakeDialogs().expectSaveFile(QString()); // "Start a New Document", cancelled
    // The click goes to the button itself, now that focus is known. The empty name answers the
    // dialog.
    QTest::keyClick(w->BevelButton2, Qt::Key_Return);
    // Checked right after the key, so a missing or extra dialog is blamed on this key and not on a
    // later one.
    QW_VERIFY_DIALOGS();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTRY_VERIFY(w->BevelButton1->hasFocus());
    fakeDialogs().expectOpenFile(QString()); // "Load an Existing Document", cancelled
    // Space and Return on the lower button each open their own dialog, so each one is armed
    // separately.
    QTest::keyClick(w->BevelButton1, Qt::Key_Space);
    QW_VERIFY_DIALOGS();
    fakeDialogs().expectOpenFile(QString());
    QTest::keyClick(w->BevelButton1, Qt::Key_Return);
    QW_VERIFY_DIALOGS();
    QVERIFY(w->isVisible());
}

void TestNewProject::enablingWithTheWelcomeWindowInFront()
{
    auto *w = NewProject();
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    for (const char *name : {"CloseItem", "SaveHTML", "SaveRTF", "SaveLATEX", "SaveItem",
                             "SaveAsItem", "ODFItem", "PrintItem"})
        QTRY_VERIFY2(!MenuBar1()->item(QString::fromLatin1(name))->isEnabled(), name);
    // Unlike the disabled items above, these are checked once, without retrying.
    for (const char *name : {"NewItem", "OpenItem"})
        QVERIFY2(MenuBar1()->item(QString::fromLatin1(name))->isEnabled(), name);
}

void TestNewProject::closedWelcomeWindowComesBackOnClose()
{
    auto *welcome = NewProject();
    auto *doc = Window1();
    doc->setWindowTitle(QStringLiteral("x.md"));
    // The QPointer goes null only when the window is deleted, so this shows close() destroyed it
    // rather than hid it.
    QPointer<class NewProject> guard(welcome);
    welcome->close();
    QTRY_VERIFY(guard.isNull());
    // No dialog is armed, so closing this document must not ask about saving. Afterwards a welcome
    // window exists again and is visible.
    QVERIFY(App()->CloseItem_Action());
    QVERIFY(!doc->isVisible());
    QVERIFY(existingNewProject() && existingNewProject()->isVisible());
}

QW_GUI_TEST_MAIN(TestNewProject)
#include "tst_newproject.moc"
