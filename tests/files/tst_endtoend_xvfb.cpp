#include "app/menubar1.h"
#include "app/newproject.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

// A writer's road through the program on a real X server: welcome window, New, typing, Save,
// the preview, Close, Quit. Only the file dialogs are scripted.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeSaveSeeClose();
};

namespace {

// Without a window manager the X server gives the focus only to a mapped window that asks
// for it, so ask until it is ours.
bool activate(QWidget *window)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        window->raise();
        window->activateWindow();
        if (QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 500))
            return true;
    }
    return false;
}

void typeLine(QWidget *editor, const QString &line)
{
    QTest::keyClicks(editor, line);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace

void TestEndToEnd::writeSaveSeeClose()
{
    resetApplication();
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("My Notes.md"));

    App()->Event_Open();
    auto *welcome = existingNewProject();
    QVERIFY(welcome && welcome->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(welcome));
    QVERIFY(activate(welcome));

    fakeDialogs().expectSaveFile(doc);
    QTest::mouseClick(welcome->BevelButton2, Qt::LeftButton);
    auto *w = existingWindow1();
    QVERIFY(w && w->isVisible());
    QVERIFY(!welcome->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("My Notes.md"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(activate(w));

    w->TextArea1->setFocus();
    QTest::keyClick(w->TextArea1, Qt::Key_A, Qt::ControlModifier); // select the initial text
    typeLine(w->TextArea1, QStringLiteral("# Hello World"));
    typeLine(w->TextArea1, QString());
    QTest::keyClicks(w->TextArea1, QStringLiteral("First *paragraph*."));
    QCOMPARE(w->windowTitle(), QStringLiteral("My Notes.md (Unsaved)"));

    QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
    QTest::keyClick(w->TextArea1, Qt::Key_S, Qt::ControlModifier);
    // Save returns once the text is on disk; the page follows when the converter is done.
    QCOMPARE(readBytes(doc), QByteArray("# Hello World\n\nFirst *paragraph*."));
    QVERIFY(waitForConversions());
    const QByteArray html = readBytes(dir.filePath(QStringLiteral("My Notes.html")));
    QVERIFY2(html.contains("Hello World</h1>"), html.constData());
    QVERIFY(html.contains("<em>paragraph</em>"));
    QCOMPARE(w->windowTitle(), QStringLiteral("My Notes.md"));
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    QVERIFY(loaded.last().first().toBool());
    const QString shown = previewText(w->HTMLViewer1);
    QVERIFY2(shown.contains(QStringLiteral("Hello World")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("First paragraph.")));
    // The editor is the window's focus widget again. (Without a window manager the X focus
    // itself may fall back to the root window while the web view starts, hence no hasFocus().)
    QTRY_COMPARE(w->focusWidget(), w->TextArea1);

    QVERIFY(activate(w));
    QTest::keyClick(w->TextArea1, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(existingNewProject() && existingNewProject()->isVisible());
    QW_VERIFY_DIALOGS();

    MenuBar1()->item(QStringLiteral("FileQuit"))->trigger();
    QTRY_VERIFY(!existingNewProject());
    QVERIFY(App()->isQuitting());
    QW_VERIFY_DIALOGS();
}

QW_GUI_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend_xvfb.moc"
