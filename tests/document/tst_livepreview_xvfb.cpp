#include "app/menubar1.h"
#include "document/document.h"
#include "document/documentsession.h"
#include "document/livepreview.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"
#include "xdotool.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWebEngineScript>

// Preview While Typing on a desktop: an X server with a window manager, the keys pressed
// through it (xdotool) as a writer presses them, the real converter and web engine. The
// page's text is read from the pane in this process.
class TestLivePreviewX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typedWordsShowBeforeSave();
};

namespace {

QByteArray longDocument()
{
    QByteArray text = "# Live\n\nStart here.\n\n";
    for (int s = 1; s <= 25; ++s) {
        text += "## Part " + QByteArray::number(s) + "\n\n";
        for (int p = 0; p < 4; ++p)
            text += "Line " + QByteArray::number(s) + "." + QByteArray::number(p)
                + " of a paragraph long enough to wrap once or twice in the pane.\n\n";
    }
    return text;
}

} // namespace

void TestLivePreviewX::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
}

void TestLivePreviewX::typedWordsShowBeforeSave()
{
    resetApplication();
    QTemporaryDir dir;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString doc = dir.filePath(QStringLiteral("live.md"));
    const QByteArray original = longDocument();
    QVERIFY(writeBytes(doc, original));
    QCOMPARE(App()->openDocumentPath(doc), DocumentSession::OpenResult::Opened);
    auto *w = Window1();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    PreviewPane *pane = w->HTMLViewer1;
    QAction *item = App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"));
    // Asked each time: the first page may give the window a new native window.
    const auto window = [w] {
        return quint32(w->winId());
    };

    // The switch, by its shortcut.
    xdo::pressKeys(window(), {"ctrl+shift+p"});
    QTRY_VERIFY_WITH_TIMEOUT(item->isChecked(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(pane, QStringLiteral("document.body.innerText"))
                                 .toString()
                                 .contains(QStringLiteral("Line 25.3")),
                             30000);

    // The reader is at part 12 of the page; the writer types there.
    const double place = evaluate(pane,
                                  QStringLiteral("document.getElementsByTagName('h2')[11]"
                                                 ".scrollIntoView(); window.scrollY"))
                             .toDouble();
    QVERIFY(place > 300);
    QTextCursor cursor = w->TextArea1->document()->find(QStringLiteral("Line 12.1 of"));
    QVERIFY(!cursor.isNull());
    cursor.clearSelection();
    w->TextArea1->setTextCursor(cursor);
    xdo::typeText(window(), QStringLiteral(" typed words"));
    QTRY_VERIFY_WITH_TIMEOUT(w->TextArea1->toPlainText().contains(
                                 QStringLiteral("Line 12.1 of typed words a paragraph")),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(pane, QStringLiteral("document.body.innerText"))
                                 .toString()
                                 .contains(QStringLiteral("Line 12.1 of typed words a paragraph")),
                             20000);
    // In place: the reader's place is where it was, and the document waits for Save.
    QCOMPARE(evaluate(pane, QStringLiteral("window.scrollY")).toDouble(), place);
    QCOMPARE(readBytes(doc), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("live.md")});

    // Off: typing changes nothing in the pane and starts nothing before Save.
    xdo::pressKeys(window(), {"ctrl+shift+p"});
    QTRY_VERIFY_WITH_TIMEOUT(!item->isChecked(), 10000);
    xdo::typeText(window(), QStringLiteral(" and more"));
    QTRY_VERIFY_WITH_TIMEOUT(w->TextArea1->toPlainText().contains(QStringLiteral("and more")),
                             20000);
    QVERIFY(!w->session()->live()->isConverting());
    QVERIFY(!w->session()->live()->isWaiting());
    QVERIFY(w->session()->live()->textFile().isNull());
    QVERIFY(!evaluate(pane, QStringLiteral("document.body.innerText"))
                 .toString()
                 .contains(QStringLiteral("and more")));
    QCOMPARE(readBytes(doc), original);

    // Save: the document and its page beside it, shown as always.
    xdo::pressKeys(window(), {"ctrl+s"});
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(doc).contains("typed words and more"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(previewText(pane).contains(QStringLiteral("typed words and more")),
                             30000);
    QCOMPARE(pane->currentUrl().toLocalFile(), dir.filePath(QStringLiteral("live.html")));
    QW_VERIFY_DIALOGS();
}

QW_GUI_TEST_MAIN(TestLivePreviewX)
#include "tst_livepreview_xvfb.moc"
