/*
 * Tests of Window1's timer tick. init gives each test a fresh application and temporary folder
 * with AutoSavePref on. tickingWindow makes a window with edited text and stops Timer1, so each
 * test calls Timer1_Action itself, and waitForConversions waits for the HTML page a tick starts
 * making. The cases check the page name taken from the document name, the URL the preview shows,
 * ticks that must do nothing, the message for a window with no file, and text that was declined
 * never reaching disk. timerRunsTheTick alone keeps the timer running.
 */
#include "document/document.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

// The save-and-preview tick, in a window made while AutoSavePref is on.
class TestPreviewTick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void tickWritesConvertsAndShows_data();
    void tickWritesConvertsAndShows();
    void noChangeNoWork();
    void saveThenTickConvertsOnceMore();
    void missingDocumentFileSaysSo();
    void newLeavesTheTextToBeWrittenByTheTick();
    void declinedChangesNeverReachTheFile();
    void timerRunsTheTick();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    class Window1 *tickingWindow(const QString &name, const QString &text);
    // Holds both the documents and the HTML pages written next to them.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreviewTick::init()
{
    resetApplication();
    // Assigning the new QTemporaryDir destroys the previous one, which removes the last test's
    // documents and pages.
    m_dir = std::make_unique<QTemporaryDir>();
    // Set after resetApplication, so the reset cannot undo it for windows made later in the test.
    App()->AutoSavePref = true;
}

class Window1 *TestPreviewTick::tickingWindow(const QString &name, const QString &text)
{
    auto *w = windowWithEdits(path(name), text);
    w->Timer1->stop(); // the test calls the tick itself
    return w;
}

void TestPreviewTick::tickWritesConvertsAndShows_data()
{
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fragment");
    // Each row gives the document name, the page expected next to it, and the fragment expected on
    // the preview URL; an empty fragment means the URL has none.
    QTest::newRow("notes.txt") << QStringLiteral("notes.txt") << QStringLiteral("notes.html")
                               << QString();
    QTest::newRow("notes.md keeps its extension and asks for the anchor")
        << QStringLiteral("notes.md") << QStringLiteral("notes.md.html")
        << QStringLiteral("CurrentPlace");
    QTest::newRow("a.txt.md counts as .txt")
        << QStringLiteral("a.txt.md") << QStringLiteral("a.tx.html") << QString();
    QTest::newRow("no extension") << QStringLiteral("notes") << QStringLiteral("notes.html")
                                  << QStringLiteral("CurrentPlace");
}

void TestPreviewTick::tickWritesConvertsAndShows()
{
    QFETCH(QString, docName);
    QFETCH(QString, page);
    QFETCH(QString, fragment);
    auto *w = tickingWindow(docName, QStringLiteral("## Ticked"));
    // Calling the slot directly runs exactly one tick.
    w->Timer1_Action();
    // The page is read only after the conversion the tick started has finished.
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(docName)), QByteArray("## Ticked"));
    QVERIFY(readBytes(path(page)).contains("Ticked</h2>"));
    QUrl expected = QUrl::fromLocalFile(path(page));
    if (!fragment.isEmpty())
        expected.setFragment(fragment);
    QCOMPARE(w->HTMLViewer1->currentUrl(), expected);
    // After a successful tick the title has no Unsaved suffix, and TextUpdated is false until the
    // next change.
    QCOMPARE(w->windowTitle(), docName);
    QVERIFY(!w->TextUpdated());
}

void TestPreviewTick::noChangeNoWork()
{
    auto *w = tickingWindow(QStringLiteral("n.txt"), QStringLiteral("text"));
    w->Timer1_Action();
    QVERIFY(waitForConversions());
    // Both files are deleted after the first tick. The second tick, with no new edit, must
    // recreate neither.
    QVERIFY(QFile::remove(path(QStringLiteral("n.txt"))));
    QVERIFY(QFile::remove(path(QStringLiteral("n.html"))));
    w->Timer1_Action();
    QVERIFY(waitForConversions());
    QVERIFY(!QFile::exists(path(QStringLiteral("n.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("n.html"))));
}

void TestPreviewTick::saveThenTickConvertsOnceMore()
{
    auto *w = tickingWindow(QStringLiteral("s.md"), QStringLiteral("# One"));
    // Save writes the document but makes no page and leaves TextUpdated true. So the next tick
    // still converts, even though the text on disk is unchanged.
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(w->windowTitle(), QStringLiteral("s.md"));
    QVERIFY(w->TextUpdated());
    QVERIFY(!QFile::exists(path(QStringLiteral("s.md.html"))));
    w->Timer1_Action();
    QVERIFY(waitForConversions());
    QVERIFY(readBytes(path(QStringLiteral("s.md.html"))).contains("One</h1>"));
    QCOMPARE(w->windowTitle(), QStringLiteral("s.md"));
    QVERIFY(!w->TextUpdated());
}

void TestPreviewTick::missingDocumentFileSaysSo()
{
    // A window with no file bound: the tick reports the failure with the message and leaves
    // TextUpdated true, so every later tick fails and reports again.
    auto *w = Window1();
    w->Timer1->stop();
    fakeDialogs().expectMessage(QStringLiteral("Something bad happened"));
    w->Timer1_Action();
    QVERIFY(waitForConversions());
    QW_VERIFY_DIALOGS();
    // Nothing moved on: the next tick tries again and says it again.
    QVERIFY(w->TextUpdated());
    fakeDialogs().expectMessage(QStringLiteral("Something bad happened"));
    w->Timer1_Action();
    QVERIFY(waitForConversions());
}

void TestPreviewTick::newLeavesTheTextToBeWrittenByTheTick()
{
    // New shows an empty document, as the file on disk is: no earlier text reaches it.
    auto *w = Window1();
    w->Timer1->stop();
    fakeDialogs().expectSaveFile(path(QStringLiteral("new.md")));
    App()->NewItem_Action();
    // Right after New the file is empty, and a tick before any typing leaves it empty.
    QCOMPARE(readBytes(path(QStringLiteral("new.md"))), QByteArray());
    w->Timer1_Action();
    QCOMPARE(readBytes(path(QStringLiteral("new.md"))), QByteArray());
    // Only real key presses in TextArea1 make the next tick write.
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed"));
    w->Timer1_Action();
    QCOMPARE(readBytes(path(QStringLiteral("new.md"))), QByteArray("typed"));
    // Lets the conversion started by that tick finish inside this test.
    QVERIFY(waitForConversions());
}

void TestPreviewTick::declinedChangesNeverReachTheFile()
{
    // The file holds "kept" and the window holds "declined". After Don't Save hides the window, a
    // tick called on it must leave the file as it was.
    QVERIFY(writeBytes(path(QStringLiteral("d.md")), "kept"));
    auto *w = tickingWindow(QStringLiteral("d.md"), QStringLiteral("declined"));
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    App()->CloseItem_Action();
    QVERIFY(!w->isVisible());
    w->Timer1_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("d.md"))), QByteArray("kept"));
}

void TestPreviewTick::timerRunsTheTick()
{
    // The only test that keeps Timer1 running. It is active from the start, is bound to a .txt
    // file and set to 50 ms, so t.html should appear well within the 20 s wait.
    auto *w = Window1();
    QVERIFY(w->Timer1->isActive());
    w->document()->bindFile(FileItem(path(QStringLiteral("t.txt"))));
    w->Timer1->setInterval(50);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("t.html"))), 20000);
}

QW_GUI_TEST_MAIN(TestPreviewTick)
#include "tst_previewtick.moc"
