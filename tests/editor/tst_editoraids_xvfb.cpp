#include "app/menubar1.h"
#include "document/documentsession.h"
#include "document/window1.h"
#include "editor/outlinepanel.h"
#include "testapp.h"

#include "docfixtures.h"
#include "xdotool.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

// The typing aids and the outline on a desktop: an X server with a window manager, the keys
// pressed through it (xdotool) as a writer presses them.
class TestEditorAidsX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listContinuesAndHeadingAppearsInTheOutline();
};

void TestEditorAidsX::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
}

void TestEditorAidsX::listContinuesAndHeadingAppearsInTheOutline()
{
    resetApplication();
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("shopping.md"));
    QVERIFY(writeBytes(doc, "Start.\n"));
    QCOMPARE(App()->openDocumentPath(doc), DocumentSession::OpenResult::Opened);
    auto *w = Window1();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    MenuBar1()->item(QStringLiteral("OutlineItem"))->trigger();
    OutlinePanel *outline = w->outline();
    QTRY_VERIFY(outline->isVisible());
    // Asked each time: the first page gives the window a new native window.
    const auto window = [w] {
        return quint32(w->winId());
    };
    // Saved once first, so that the page is there and the native window made again before
    // the keys come (keys typed during that are lost on any desktop).
    xdo::pressKeys(window(), {"ctrl+s"});
    QTRY_VERIFY_WITH_TIMEOUT(previewText(w->HTMLViewer1).contains(QStringLiteral("Start.")), 30000);
    w->TextArea1->moveCursor(QTextCursor::End);
    // The new native window may have taken the keyboard into the pane; the editor gets it back.
    w->TextArea1->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == w->TextArea1, 10000);

    xdo::typeText(window(), QStringLiteral("- milk"));
    QTRY_COMPARE_WITH_TIMEOUT(w->editorText(), QStringLiteral("Start.\n- milk"), 10000);
    xdo::pressKeys(window(), {"Return"});
    xdo::typeText(window(), QStringLiteral("eggs"));
    // Enter on the empty item ends the list.
    xdo::pressKeys(window(), {"Return", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(w->editorText(), QStringLiteral("Start.\n- milk\n- eggs\n"), 10000);
    xdo::pressKeys(window(), {"Return"});
    xdo::typeText(window(), QStringLiteral("# Shopping"));
    QTRY_COMPARE_WITH_TIMEOUT(w->editorText(),
                              QStringLiteral("Start.\n- milk\n- eggs\n\n# Shopping"), 10000);

    // The heading is in the outline's tree, and it is the current section.
    QAbstractItemModel *model = outline->view()->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 10000);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Shopping"));
    QTRY_COMPARE(outline->view()->currentIndex(), model->index(0, 0));

    // Ctrl+S writes what the keys made.
    xdo::pressKeys(window(), {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(doc), QByteArray("Start.\n- milk\n- eggs\n\n# Shopping"),
                              20000);
}

QW_GUI_TEST_MAIN(TestEditorAidsX)
#include "tst_editoraids_xvfb.moc"
