/*
 * Checks the Help menu items and the enabling of the document commands while a window other than a
 * document is in front. Each data row brings one window forward with bringToFront and waits until
 * Qt reports it as the active window. It then asks the application to recompute menu enabling and
 * only after that reads the QAction states. One test triggers the three help items and checks the
 * URLs collected in fakeDesktop().opened. The other test compares the document commands with the
 * row's expected state and requires every command in kAlwaysEnabled to stay on.
 */
#include "app/about.h"
#include "app/menubar1.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "document/window1.h"
#include "info/helplinks.h"
#include "testapp.h"

#include <QAction>

// The Help items and the enabling of the document commands, with each of the windows that
// can be in front before a document exists.
class TestHelpItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init and cleanup run around every data row, so each row starts from resetApplication() and
    // ends with the dialog check.
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void helpItemsOpenTheirPages_data();
    void helpItemsOpenTheirPages();
    void documentCommandsFollowTheWindowInFront_data();
    void documentCommandsFollowTheWindowInFront();
};

namespace {

// Menu item names that must be enabled only when the document window is in front; the second list
// must be enabled in every row.
const QStringList kDocumentCommands = {"CloseItem", "SaveHTML",   "SaveRTF", "SaveLATEX",
                                       "SaveItem",  "SaveAsItem", "ODFItem", "PrintItem"};
const QStringList kAlwaysEnabled
    = {"NewItem",      "OpenItem",      "PrefItem",          "FullScreenItem",
       "MarkDownItem", "MultiMarkItem", "QuillweavePageItem"};

} // namespace

void TestHelpItems::helpItemsOpenTheirPages_data()
{
    QTest::addColumn<QString>("front");
    QTest::newRow("welcome window") << "welcome";
    QTest::newRow("About window") << "about";
    QTest::newRow("Preferences window") << "preferences";
}

void TestHelpItems::helpItemsOpenTheirPages()
{
    QFETCH(QString, front);
    QWidget *w = bringToFront(front);
    // QTRY_COMPARE polls until the window is active, because enabling follows the window in front
    // and would be read too early otherwise.
    QTRY_COMPARE(QApplication::activeWindow(), w);

    for (const char *name : {"MarkDownItem", "MultiMarkItem", "QuillweavePageItem"}) {
        QAction *item = MenuBar1()->item(QLatin1String(name));
        QVERIFY(item);
        // Enabling is recomputed before each item is checked, so a previous item's trigger cannot
        // leave a stale state behind.
        App()->updateMenuEnabling();
        QVERIFY(item->isEnabled());
        item->trigger();
    }
    // The expected list is in trigger order, so the comparison also checks that each item opened
    // its own page and not another's.
    QCOMPARE(fakeDesktop().opened,
             (QList<QUrl> {markdownGuideUrl(), multiMarkdownUrl(), quillweavePageUrl()}));
    // Three distinct web pages.
    for (const QUrl &url : fakeDesktop().opened) {
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https"),
                 qPrintable(url.toString()));
    }
    // A set drops duplicates: three recorded URLs that make a set of size 3 means no two items
    // opened the same page.
    QCOMPARE(QSet<QUrl>(fakeDesktop().opened.begin(), fakeDesktop().opened.end()).size(), 3);
    // Opening a page starts no document.
    QVERIFY(!existingWindow1());
}

void TestHelpItems::documentCommandsFollowTheWindowInFront_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<bool>("documentCommands");
    QTest::newRow("About window") << "about" << false;
    QTest::newRow("Preferences window") << "preferences" << false;
    // The contrast: in front of the document window the same commands are on.
    QTest::newRow("document window") << "document" << true;
}

void TestHelpItems::documentCommandsFollowTheWindowInFront()
{
    QFETCH(QString, front);
    QFETCH(bool, documentCommands);

    QWidget *w = bringToFront(front);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // Enabling is recomputed once after activation; the loops below only read isEnabled().
    App()->updateMenuEnabling();

    for (const QString &name : kDocumentCommands) {
        QAction *item = MenuBar1()->item(name);
        // The command name is the failure message, so a failing row says which command was wrong.
        QVERIFY2(item, qPrintable(name));
        QVERIFY2(item->isEnabled() == documentCommands, qPrintable(name));
    }
    for (const QString &name : kAlwaysEnabled) {
        QAction *item = MenuBar1()->item(name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY2(item->isEnabled(), qPrintable(name));
    }
}

QW_GUI_TEST_MAIN(TestHelpItems)
#include "tst_helpitems.moc"
