/*
 * Drives the Preferences window through its size list, PopupMenu1, and its font list, PopupMenu2,
 * and checks where each pick lands. A pick must reach App()'s GlobalFontSize and GlobalFontType
 * indices, the document window's TextArea1 font, and the bytes saveSettingsFile writes. init
 * resets the application and deletes the configuration folder, so every test starts at indices 0
 * and 0 with no file; HOME must already have been moved by initTestCase. User picks are simulated
 * by pick(), which emits activated, the signal the window applies. existingPreferences() and
 * existingWindow1() return the current instance or null, which lets tests see a window created or
 * deleted.
 */
#include "app/menubar1.h"
#include "app/preferences.h"
#include "document/window1.h"
#include "isolatedhome.h"
#include "settings/settingsstore.h"
#include "testapp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.enter()); }
    void init();
    // Any test that showed a dialog fails here, after its own checks.
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void windowAndControls();
    void escapeClosesTheWindow();
    void controls_data();
    void controls();
    void openSelectsTheSettingsWithoutApplyingThem_data();
    void openSelectsTheSettingsWithoutApplyingThem();
    void pickAppliesAtOnceAndReachesTheFile_data();
    void pickAppliesAtOnceAndReachesTheFile();
    void keyboardPickInTheRealPopupMenu();
    void selectingFromCodeAppliesNothing();
    void reopeningShowsTheLastChoice();
    void pickWithoutDocumentWindowCreatesIt();
    void pickWithHiddenDocumentWindowKeepsItHidden();
    void pickingTheSameItemAgainReachesANewDocumentWindow();
    void fontNameThatIsNotInstalledIsGivenAsItIs();

private:
    IsolatedHome m_home;
};

namespace {

// What a user's pick in a pop-up menu does: the item becomes current, then `activated`.
void pick(QComboBox *popup, int index)
{
    // setCurrentIndex from code emits currentIndexChanged but not activated, which Qt sends only
    // for user choices. So the signal is emitted by hand after the index moves, in the same order
    // as a real pick.
    popup->setCurrentIndex(index);
    Q_EMIT popup->activated(index);
}

QByteArray savedSettings()
{
    // A failed save or read returns a marker text that no expected row equals, so the comparison
    // message shows what went wrong instead of an empty array.
    if (!App()->saveSettingsFile())
        return "(not saved)";
    QFile file(settingsFileItem().path());
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot read)";
    return file.readAll();
}

QStringList itemsOf(const QComboBox *popup)
{
    QStringList items;
    // Item texts in list order, so a whole pop-up menu can be compared in one QCOMPARE.
    for (int i = 0; i < popup->count(); ++i)
        items << popup->itemText(i);
    return items;
}

// The widget that Tab moves to from `from`.
QWidget *nextTabStop(QWidget *from)
{
    // Walks the focus chain from the widget after `from` round to `from` itself and takes the
    // first widget that accepts Tab focus. If none does, the loop ends back at `from`, which is
    // returned.
    for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            return w;
    }
    return from;
}

} // namespace

void TestPreferences::init()
{
    resetApplication();
    // Start-up reads the settings file: each test starts without one.
    QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .removeRecursively());
}

void TestPreferences::windowAndControls()
{
    auto *w = Preferences();
    QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
    // Equal minimum and maximum sizes are what make the window not resizable, with its central
    // widget fixed at 475 by 118.
    QCOMPARE(w->centralWidget()->size(), QSize(475, 118));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(w->menuBar());
    // contains() compares pointers, so the window's own menu bar must hold the very FileMenu
    // action that MenuBar1 has, not a copy.
    QVERIFY(w->menuBar()->actions().contains(MenuBar1()->item(QStringLiteral("FileMenu"))));

    // The list positions are what the stored indices mean: size index 3 is 14 points, and font
    // index 1 is Courier New.
    QCOMPARE(itemsOf(w->PopupMenu1), (QStringList {"10", "12", "13", "14", "16", "18", "24"}));
    QCOMPARE(itemsOf(w->PopupMenu2),
             (QStringList {"Courier", "Courier New", "Andale Mono", "Monaco"}));
    QVERIFY(w->StaticText1->font().bold());
    QVERIFY(!w->StaticText2->font().bold());
    // Tab order: the size list, then the font list.
    QCOMPARE(nextTabStop(w->PopupMenu1), w->PopupMenu2);
}

void TestPreferences::escapeClosesTheWindow()
{
    // Opening through the application's menu handler shows the window and lets it become active,
    // which the key presses below need.
    App()->PrefItem_Action();
    // `class` is needed because Preferences also names a function in scope. The QPointer turns
    // null once the window is deleted, which shows it was destroyed and not merely hidden.
    QPointer<class Preferences> preferences = existingPreferences();
    QTRY_COMPARE(QApplication::activeWindow(), preferences.data());
    preferences->PopupMenu1->setFocus();
    QTRY_VERIFY(preferences->PopupMenu1->hasFocus());
    // With the size list open, Escape closes the list only and picks nothing.
    const int size = App()->GlobalFontSize;
    // While the list is open, keys go to its view, so Escape is sent to the view itself.
    preferences->PopupMenu1->showPopup();
    QWidget *list = preferences->PopupMenu1->view();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    // The window must still exist right after the key and again after processEvents has run any
    // queued deletion.
    QVERIFY(preferences);
    QTRY_VERIFY(!list->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(preferences);
    QVERIFY(preferences->isVisible());
    // Closing the list is not a pick, so the size index is unchanged.
    QCOMPARE(App()->GlobalFontSize, size);
    // Then it closes the window.
    preferences->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), preferences.data());
    // With the list closed, Escape on the combo box closes the window, and QTRY_VERIFY waits for
    // the QPointer to turn null.
    QTest::keyClick(preferences->PopupMenu1, Qt::Key_Escape);
    QTRY_VERIFY(!preferences);
    // The application no longer hands out the deleted window.
    QVERIFY(!existingPreferences());
}

void TestPreferences::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // a label's text; empty for a pop-up menu

    // Geometries are in the central widget's coordinates. Each label starts at x 20 and is 306
    // wide, so it reaches past the menus' left edge at x 213.
    QTest::newRow("PopupMenu1") << "PopupMenu1" << QRect(213, 45, 242, 20) << QString();
    QTest::newRow("StaticText2") << "StaticText2" << QRect(20, 46, 306, 20) << "Font Size:";
    QTest::newRow("PopupMenu2") << "PopupMenu2" << QRect(213, 77, 242, 20) << QString();
    QTest::newRow("StaticText3") << "StaticText3" << QRect(20, 78, 306, 20) << "Font Name:";
    QTest::newRow("StaticText1") << "StaticText1" << QRect(20, 14, 100, 20) << "Text Options";
}

void TestPreferences::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto *w = Preferences();
    QWidget *control = w->centralWidget()->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // An empty text marks a pop-up menu row.
    if (text.isEmpty()) {
        QVERIFY(qobject_cast<QComboBox *>(control));
    } else {
        auto *label = qobject_cast<QLabel *>(control);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QVERIFY(label->alignment() & Qt::AlignLeft);
    }
    // The labels reach under the pop-up menus; a click there must still open the menu.
    for (QComboBox *popup : {w->PopupMenu1, w->PopupMenu2}) {
        const QPoint middle = popup->geometry().center();
        // childAt returns the topmost child at a point, so the menu must be stacked above the
        // label it overlaps.
        QCOMPARE(w->centralWidget()->childAt(middle), popup);
    }
}

void TestPreferences::openSelectsTheSettingsWithoutApplyingThem_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("fontType");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<int>("fontIndex");

    // fontSize and fontType are the stored indices, while sizeIndex and fontIndex are what the
    // menus should show. The last row stores 7 and -1, outside the 7 sizes and 4 fonts, and both
    // menus then show their first item.
    QTest::newRow("initial settings") << 0 << 0 << 0 << 0;
    QTest::newRow("14 pt Courier New") << 3 << 1 << 3 << 1;
    QTest::newRow("last items") << 6 << 3 << 6 << 3;
    QTest::newRow("outside the lists") << 7 << -1 << 0 << 0;
}

void TestPreferences::openSelectsTheSettingsWithoutApplyingThem()
{
    QFETCH(int, fontSize);
    QFETCH(int, fontType);
    QFETCH(int, sizeIndex);
    QFETCH(int, fontIndex);

    // ShowIfNew::No reaches the document window without showing it, so the font can be compared
    // before and after.
    const QFont before = Window1(ShowIfNew::No)->TextArea1->font();
    App()->GlobalFontSize = fontSize;
    App()->GlobalFontType = fontType;
    auto *w = Preferences();
    QCOMPARE(w->PopupMenu1->currentIndex(), sizeIndex);
    QCOMPARE(w->PopupMenu2->currentIndex(), fontIndex);
    // Opening only selects: the editor font and the stored indices stay as they were, so 7 and -1
    // remain even though the menus show 0.
    QCOMPARE(Window1(ShowIfNew::No)->TextArea1->font(), before);
    QCOMPARE(App()->GlobalFontSize, fontSize);
    QCOMPARE(App()->GlobalFontType, fontType);
}

void TestPreferences::pickAppliesAtOnceAndReachesTheFile_data()
{
    QTest::addColumn<bool>("sizeList"); // PopupMenu1, else PopupMenu2
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<QByteArray>("written");

    // The editor starts in Courier 14, its own initial font.
    QTest::newRow("24") << true << 6 << "Courier" << 24 << QByteArray("6\n0\nFalse\n0\n");
    // The saved bytes are four lines: the size index, the font index, then False and 0. Picking
    // one list leaves the other index at 0. For example, Monaco at font index 3 writes
    // "0\n3\nFalse\n0\n" and keeps 14 points, since no size was picked.
    QTest::newRow("10") << true << 0 << "Courier" << 10 << QByteArray("0\n0\nFalse\n0\n");
    QTest::newRow("13") << true << 2 << "Courier" << 13 << QByteArray("2\n0\nFalse\n0\n");
    QTest::newRow("Courier New") << false << 1 << "Courier New" << 14
                                 << QByteArray("0\n1\nFalse\n0\n");
    QTest::newRow("Andale Mono") << false << 2 << "Andale Mono" << 14
                                 << QByteArray("0\n2\nFalse\n0\n");
    QTest::newRow("Monaco") << false << 3 << "Monaco" << 14 << QByteArray("0\n3\nFalse\n0\n");
}

void TestPreferences::pickAppliesAtOnceAndReachesTheFile()
{
    QFETCH(bool, sizeList);
    QFETCH(int, index);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(QByteArray, written);

    // Start-up runs first, so a hidden document window already exists when the pick arrives.
    App()->Event_Open();
    auto *w = Preferences();
    pick(sizeList ? w->PopupMenu1 : w->PopupMenu2, index);

    // The font must match the picked item at once, with no separate apply step.
    const QFont font = Window1()->TextArea1->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), points);
    QCOMPARE(sizeList ? App()->GlobalFontSize : App()->GlobalFontType, index);
    QCOMPARE(savedSettings(), written);
}

void TestPreferences::keyboardPickInTheRealPopupMenu()
{
    App()->Event_Open();
    auto *w = Preferences();
    // With no settings file, the size list starts at 10, index 0.
    QCOMPARE(w->PopupMenu1->currentText(), QStringLiteral("10"));
    // Down on a closed combo box moves to the next item and emits activated as a user choice, so
    // it applies: 12 points, index 1.
    QTest::keyClick(w->PopupMenu1, Qt::Key_Down);
    QCOMPARE(w->PopupMenu1->currentText(), QStringLiteral("12"));
    QCOMPARE(Window1()->TextArea1->font().pointSize(), 12);
    QCOMPARE(App()->GlobalFontSize, 1);

    // End jumps to the last font, Monaco, at index 3.
    QTest::keyClick(w->PopupMenu2, Qt::Key_End);
    QCOMPARE(Window1()->TextArea1->font().family(), QStringLiteral("Monaco"));
    QCOMPARE(App()->GlobalFontType, 3);
}

void TestPreferences::selectingFromCodeAppliesNothing()
{
    App()->Event_Open();
    const QFont before = Window1()->TextArea1->font();
    auto *w = Preferences();
    // Indices 5 and 2 would mean 18 points and Andale Mono. Set from code, they emit no activated,
    // so the font and both stored indices stay untouched.
    w->PopupMenu1->setCurrentIndex(5);
    w->PopupMenu2->setCurrentIndex(2);
    QCOMPARE(Window1()->TextArea1->font(), before);
    QCOMPARE(App()->GlobalFontSize, 0);
    QCOMPARE(App()->GlobalFontType, 0);
}

void TestPreferences::reopeningShowsTheLastChoice()
{
    App()->Event_Open();
    // Triggering the PrefItem menu action opens the window visible, as a user would.
    MenuBar1()->item(QStringLiteral("PrefItem"))->trigger();
    QPointer<class Preferences> first = existingPreferences();
    QVERIFY(first && first->isVisible());
    // Size index 4 is 16 points, and font index 1 is Courier New.
    pick(first->PopupMenu1, 4);
    pick(first->PopupMenu2, 1);

    // close() returns true only when the close is accepted.
    QVERIFY(first->close());
    QTRY_VERIFY(!first); // the close box ends the instance
    QVERIFY(!existingPreferences());

    // The new instance selects from the application's indices, so it must show the two picks made
    // in the first instance.
    MenuBar1()->item(QStringLiteral("PrefItem"))->trigger();
    auto *second = existingPreferences();
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->PopupMenu1->currentText(), QStringLiteral("16"));
    QCOMPARE(second->PopupMenu2->currentText(), QStringLiteral("Courier New"));
}

void TestPreferences::pickWithoutDocumentWindowCreatesIt()
{
    // No start-up has run, so no document window exists yet.
    QVERIFY(!existingWindow1());
    // Size index 5 is 18 points; the pick must create the document window and show it.
    pick(Preferences()->PopupMenu1, 5);
    QVERIFY(existingWindow1());
    QVERIFY(existingWindow1()->isVisible());
    QCOMPARE(existingWindow1()->TextArea1->font().pointSize(), 18);
}

void TestPreferences::pickWithHiddenDocumentWindowKeepsItHidden()
{
    // Start-up leaves the document window hidden behind the welcome window.
    App()->Event_Open();
    // `class` is needed because Window1 also names a function in scope.
    class Window1 *document = existingWindow1();
    QVERIFY(document && !document->isVisible());
    // Font index 2 is Andale Mono. It is set on the hidden window itself, and no second window is
    // made.
    pick(Preferences()->PopupMenu2, 2);
    QCOMPARE(existingWindow1(), document);
    QVERIFY(!document->isVisible());
    QCOMPARE(document->TextArea1->font().family(), QStringLiteral("Andale Mono"));
}

void TestPreferences::pickingTheSameItemAgainReachesANewDocumentWindow()
{
    App()->Event_Open();
    auto *w = Preferences();
    // Size index 6 is 24 points.
    pick(w->PopupMenu1, 6);
    QPointer<class Window1> first = Window1();
    // The window is shown first because start-up left it hidden; after close() the QPointer must
    // turn null.
    first->show();
    QVERIFY(first->close());
    QTRY_VERIFY(!first);

    // A new document window starts with the font the user picked; picking the selected
    // item again keeps it.
    QCOMPARE(Window1()->TextArea1->font().pointSize(), 24);
    QCOMPARE(w->PopupMenu1->currentIndex(), 6);
    // activated is emitted even though the index does not move, so applying a pick must not depend
    // on the index changing.
    pick(w->PopupMenu1, 6);
    QCOMPARE(Window1()->TextArea1->font().pointSize(), 24);
}

void TestPreferences::fontNameThatIsNotInstalledIsGivenAsItIs()
{
    // Whatever the desktop has installed, the editor is given the listed name, and the
    // font it draws with stays monospaced like the four listed ones.
    App()->Event_Open();
    auto *w = Preferences();
    // Each listed font is picked in turn. QFontInfo reports the font actually matched, so the
    // family check is on the requested name, and fixedPitch is checked on what is drawn, printing
    // the matched family on failure.
    for (int i = 0; i < w->PopupMenu2->count(); ++i) {
        pick(w->PopupMenu2, i);
        const QFont font = Window1()->TextArea1->font();
        QCOMPARE(font.family(), w->PopupMenu2->itemText(i));
        QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
    }
}

QW_GUI_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
