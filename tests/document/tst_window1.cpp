/*
 * GUI tests of the main editing window reached through the Window1() accessor. They cover its
 * starting widgets and timers, how the panes are laid out on resize and in full screen, and the "
 * (Unsaved)" title marker. They also cover the close prompt answered by scripted fake dialogs, a
 * fresh window made after one closes, the focus tick, text round-trips, and preview creation held
 * back until the window is shown. init resets the application before each test and cleanup runs
 * QW_VERIFY_DIALOGS, so each test starts from a new window, and the dialog answers a test scripts
 * are checked when it ends.
 */
#include "app/newproject.h"
#include "document/document.h"
#include "document/previewpane.h"
#include "document/resizelayout.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"

#include "hostilefs.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// Lets SaveChoice be a column in closePrompt's data table.
Q_DECLARE_METATYPE(Dialogs::SaveChoice)

class TestWindow1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void initialState();
    void resizeLaysOutThePanes_data();
    void resizeLaysOutThePanes();
    void fullScreenTwiceRestoresTheWindow();
    void fullScreenShortcutWorksWithTheMenuBarHidden();
    void markerIsAppendedOnce();
    void nameContainingTheMarkerIsNotCut();
    void closePrompt_data();
    void closePrompt();
    void closeWithoutMarkerAsksNothing();
    void accessorRecreatesAClosedWindow();
    void focusTickReturnsTheFocusToTheEditor();
    void editorTextKeepsSpecialCharacters();
    void previewEngineWaitsUntilShown();
};

void TestWindow1::initialState()
{
    auto *w = Window1();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Default"));
    QCOMPARE(w->DocName(), QStringLiteral("Default"));
    QVERIFY(w->openFile().isNull());
    QVERIFY(w->TextUpdated());
    QCOMPARE(w->contentSize(), QSize(1200, 800));
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("Type your Markdown text here."));
    QCOMPARE(w->TextArea1->font().family(), QStringLiteral("Courier"));
    QCOMPARE(w->TextArea1->font().pointSize(), 14);
    QVERIFY(!w->TextArea1->tabChangesFocus());
    QCOMPARE(w->TextArea1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // For the 1200x800 content the two panes are each 570 wide, with a 20-pixel border and a
    // 20-pixel gap: 20 + 570 + 20 = 610 for the preview's left edge, and 610 + 570 + 20 = 1200.
    // The heights work the same way: 20 + 760 + 20 = 800.
    QCOMPARE(w->TextArea1->geometry(), QRect(20, 20, 570, 760));
    QCOMPARE(w->HTMLViewer1->geometry(), QRect(610, 20, 570, 760));
    QCOMPARE(w->StaticText1->text(), QStringLiteral("Ctrl + F to exit full screen"));
    QVERIFY(!w->StaticText1->isVisible());
    // The hint fits its 200-pixel box.
    QVERIFY(w->StaticText1->fontMetrics().horizontalAdvance(w->StaticText1->text()) <= 200);
    QVERIFY(!w->Timer1->isActive());
    // Timer1 (8000 ms) stays stopped by default, while Timer2 (2000 ms) runs from the start.
    QCOMPARE(w->Timer1->interval(), 8000);
    QVERIFY(w->Timer2->isActive());
    QCOMPARE(w->Timer2->interval(), 2000);
    QVERIFY(w->menuBar()->isVisible());
    QCOMPARE(w->minimumSize().width(), 64);

    // The save-and-preview tick runs only in windows made while AutoSavePref is on.
    delete w;
    App()->AutoSavePref = true;
    QVERIFY(Window1()->Timer1->isActive());
}

void TestWindow1::resizeLaysOutThePanes_data()
{
    // The geometry itself is layoutForSize()'s (tst_resizelayout); here, that the window
    // follows it at every size and that a notice bar takes its room from the editor's top.
    QTest::addColumn<QSize>("content");
    QTest::addColumn<bool>("noticeShown");
    QTest::newRow("1600x1000") << QSize(1600, 1000) << false;
    QTest::newRow("64x64 minimum") << QSize(64, 64) << false;
    QTest::newRow("odd 1001x701") << QSize(1001, 701) << false;
    // The same odd size with and without the notice, so any difference in the editor rectangle
    // comes from the bar alone.
    QTest::newRow("1001x701 with the outside-change notice") << QSize(1001, 701) << true;
}

void TestWindow1::resizeLaysOutThePanes()
{
    QFETCH(QSize, content);
    QFETCH(bool, noticeShown);
    auto *w = Window1();
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("changed.md"));
    if (noticeShown) {
        QVERIFY(writeBytes(doc, "mine\n"));
        QCOMPARE(App()->openDocumentPath(doc), DocumentSession::OpenResult::Opened);
        // Rewriting the opened file with different bytes is what should bring up the
        // outside-change bar.
        QVERIFY(writeBytes(doc, "theirs, longer\n"));
    }
    auto *bar = w->findChild<QWidget *>(QStringLiteral("diskChangeBar"));
    QVERIFY(bar);
    // QTRY because the bar may appear only after the window notices the change on disk.
    QTRY_COMPARE(bar->isVisibleTo(w), noticeShown);

    w->resizeContent(content.width(), content.height());
    QTRY_COMPARE(w->contentSize(), content);
    const Window1Layout expected = layoutForSize(content.width(), content.height());
    QRect editor = expected.editor;
    if (noticeShown) {
        QCOMPARE(bar->geometry().topLeft(), expected.editor.topLeft());
        QCOMPARE(bar->width(), expected.editor.width());
        QVERIFY(bar->height() > 0);
        // The bar takes the top of the editor's rectangle, so only the editor's top edge moves
        // down, by the bar's height. Its bottom and width stay as layoutForSize gives them.
        editor.setTop(editor.top() + bar->height());
    }
    QCOMPARE(w->TextArea1->geometry(), editor);
    QCOMPARE(w->HTMLViewer1->geometry(), expected.preview);
    QCOMPARE(w->StaticText1->geometry(), expected.hint);
}

void TestWindow1::fullScreenTwiceRestoresTheWindow()
{
    auto *w = Window1();
    const QSize normal = w->contentSize();
    QVERIFY(App()->FullScreenItem_Action());
    QTRY_VERIFY(w->isFullScreen());
    QVERIFY(!w->menuBar()->isVisible());
    QVERIFY(w->StaticText1->isVisible());
    const QSize screen = w->screen()->geometry().size();
    QTRY_COMPARE(w->contentSize(), screen);
    // In full screen the editor keeps a 20-pixel border above and below: screen height - 40.
    QCOMPARE(w->TextArea1->height(), screen.height() - 40);
    QCOMPARE(w->StaticText1->y(), screen.height() - 20);

    QVERIFY(App()->FullScreenItem_Action());
    QTRY_VERIFY(!w->isFullScreen());
    QVERIFY(w->menuBar()->isVisible());
    QVERIFY(!w->StaticText1->isVisible());
    QTRY_COMPARE(w->contentSize(), normal);
    // Back to the 1200x800 layout checked in initialState.
    QCOMPARE(w->TextArea1->geometry(), QRect(20, 20, 570, 760));
}

void TestWindow1::fullScreenShortcutWorksWithTheMenuBarHidden()
{
    auto *w = Window1();
    w->activateWindow();
    // Key clicks reach a shortcut only once the window is active, so the test waits for that
    // first.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // After this first press the menu bar is hidden, so the second press shows the shortcut still
    // works without it.
    QTest::keyClick(w->TextArea1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(w->isFullScreen());
    QVERIFY(!w->menuBar()->isVisible());
    // Once, not twice: the shortcut must toggle exactly one time per press.
    QTest::keyClick(w->TextArea1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(!w->isFullScreen());
    QVERIFY(w->menuBar()->isVisible());
}

void TestWindow1::markerIsAppendedOnce()
{
    auto *w = Window1();
    // Marks the text as saved, so the title starts without the marker. Typing then sets
    // TextUpdated and adds it.
    w->session()->setTextUpdated(false);
    w->document()->bindFile(FileItem(QStringLiteral("/tmp/notes.md")));
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.md"));
    QTest::keyClicks(w->TextArea1, QStringLiteral("ab"));
    QVERIFY(w->TextUpdated());
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.md (Unsaved)"));
    // Undoing back to the saved text takes the marker away again.
    w->TextArea1->undo();
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.md"));
}

void TestWindow1::nameContainingTheMarkerIsNotCut()
{
    // The marker is recognised at the end of the title only.
    auto *w = Window1();
    w->document()->bindFile(FileItem(QStringLiteral("/tmp/draft (Unsaved) copy.md")));
    QTest::keyClicks(w->TextArea1, QStringLiteral("x"));
    // The marker is added once at the end, and the same words inside the file name stay as they
    // are.
    QCOMPARE(w->windowTitle(), QStringLiteral("draft (Unsaved) copy.md (Unsaved)"));
}

void TestWindow1::closePrompt_data()
{
    QTest::addColumn<Dialogs::SaveChoice>("answer");
    QTest::addColumn<QString>("file"); // "ok", "none", "unwritable"
    QTest::addColumn<QByteArray>("onDisk"); // what the document file holds afterwards
    QTest::addColumn<bool>("closes");

    QTest::newRow("Save writes the text and closes")
        << Dialogs::SaveChoice::Save << QStringLiteral("ok") << QByteArray("old\nnew text") << true;
    QTest::newRow("Don't Save leaves the file and closes")
        << Dialogs::SaveChoice::DontSave << QStringLiteral("ok") << QByteArray("old\n") << true;
    QTest::newRow("Escape on the alert keeps the window")
        << Dialogs::SaveChoice::Cancelled << QStringLiteral("ok") << QByteArray("old\n") << false;
    QTest::newRow("Save with no file, file dialog cancelled: the window stays")
        << Dialogs::SaveChoice::Save << QStringLiteral("none") << QByteArray() << false;
    QTest::newRow("Save to an unwritable file says why, Save As declined: the window stays")
        << Dialogs::SaveChoice::Save << QStringLiteral("unwritable") << QByteArray("old\n")
        << false;
}

void TestWindow1::closePrompt()
{
    QFETCH(Dialogs::SaveChoice, answer);
    QFETCH(QString, file);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, closes);

    QTemporaryDir dir;
    const FileItem doc(dir.filePath(QStringLiteral("doc.md")));
    // An empty result from writeAll means the file was written.
    QVERIFY(doc.writeAll("old\n").isEmpty());
    std::unique_ptr<hostilefs::ReadOnly> readOnly;
    if (file == QLatin1String("unwritable")) {
        readOnly = std::make_unique<hostilefs::ReadOnly>(doc.path());
        // The test is skipped where the file cannot be made read-only.
        if (!readOnly->ok())
            QSKIP(qPrintable(readOnly->error()));
    }

    auto *w = Window1();
    // With "none" the window has no file, so Save has to ask for a path.
    if (file != QLatin1String("none"))
        w->document()->bindFile(doc);
    typeOver(w->TextArea1, QStringLiteral("old\nnew text"));
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));

    fakeDialogs().expectSaveChanges(answer);
    if (file == QLatin1String("none") && answer == Dialogs::SaveChoice::Save)
        fakeDialogs().expectSaveFile(QString());
    if (file == QLatin1String("unwritable"))
        fakeDialogs().expectChoice(1, doc.nativePath()); // "Save As…" / "Cancel"
    // QPointer turns null once the window is deleted. Deletion can come after close() returns,
    // hence the QTRY below.
    QPointer<class Window1> guard(w);
    // close() returns whether the close was accepted, which here depends on the scripted answers.
    QCOMPARE(w->close(), closes);
    QW_VERIFY_DIALOGS();
    if (closes) {
        QTRY_VERIFY(guard.isNull());
        QVERIFY(existingNewProject() && existingNewProject()->isVisible());
    } else {
        // Gives any pending deletion a chance to run, so a non-null guard really means the window
        // stayed.
        QCoreApplication::processEvents();
        QVERIFY(!guard.isNull());
        QVERIFY(w->isVisible());
        QCOMPARE(w->editorText(), QStringLiteral("old\nnew text"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
    }
    // With "none" there is no bound file whose contents could be read.
    if (file != QLatin1String("none"))
        QCOMPARE(*doc.readAll().bytes, onDisk);
    // Nothing was written anywhere else.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"doc.md"});
}

void TestWindow1::closeWithoutMarkerAsksNothing()
{
    auto *w = Window1();
    // Only a file is bound and nothing is typed, and no dialog answer is scripted for this close.
    w->document()->bindFile(FileItem(QStringLiteral("/tmp/notes.md")));
    QPointer<class Window1> guard(w);
    QVERIFY(w->close());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(NewProject(ShowIfNew::No)->isVisible());
}

void TestWindow1::accessorRecreatesAClosedWindow()
{
    auto *w = Window1();
    typeOver(w->TextArea1, QStringLiteral("something else"));
    // As Preferences sets it.
    App()->setEditorFont(QFont(QStringLiteral("Monaco"), 24));
    QCOMPARE(w->TextArea1->font().family(), QStringLiteral("Monaco"));
    w->document()->bindFile(FileItem(QStringLiteral("/tmp/x.md")));
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    w->close();
    // existingWindow1 does not create a window, so it turns null once the closed window is
    // deleted.
    QTRY_VERIFY(!existingWindow1());

    auto *fresh = Window1();
    QVERIFY(fresh->isVisible());
    QCOMPARE(fresh->windowTitle(), QStringLiteral("Default"));
    QCOMPARE(fresh->DocName(), QStringLiteral("Default"));
    QVERIFY(fresh->openFile().isNull());
    QVERIFY(fresh->TextUpdated());
    QCOMPARE(fresh->TextArea1->toPlainText(), QStringLiteral("Type your Markdown text here."));
    // The user's font choice outlives the window.
    QCOMPARE(fresh->TextArea1->font().family(), QStringLiteral("Monaco"));
    QCOMPARE(fresh->TextArea1->font().pointSize(), 24);
    QVERIFY(!fresh->StaticText1->isVisible());
    QVERIFY(!fresh->isFullScreen());
    // A second call returns the same window rather than making another.
    QCOMPARE(Window1(), fresh);
}

void TestWindow1::focusTickReturnsTheFocusToTheEditor()
{
    auto *w = Window1();
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // The preview is given focus first so that there is something for the tick to take back.
    w->HTMLViewer1->setFocusPolicy(Qt::StrongFocus);
    w->HTMLViewer1->setFocus();
    QTRY_VERIFY(!w->TextArea1->hasFocus());
    // Shortening Timer2 to 10 ms lets the focus tick run well within the QTRY wait.
    w->Timer2->setInterval(10);
    QTRY_VERIFY(w->TextArea1->hasFocus());
}

void TestWindow1::editorTextKeepsSpecialCharacters()
{
    auto *w = Window1();
    // toPlainText would turn a non-breaking space into a plain space; editorText is expected to
    // give back every character exactly as typed.
    const QString text = QStringLiteral("a\u00A0b\u2028c\n\nd\te");
    typeOver(w->TextArea1, text);
    QCOMPARE(w->editorText(), text);
    typeOver(w->TextArea1, QString());
    QCOMPARE(w->editorText(), QString());
}

void TestWindow1::previewEngineWaitsUntilShown()
{
    auto *w = Window1(ShowIfNew::No);
    QVERIFY(!w->isVisible());
    // Lets any work queued at construction run; even so, the preview must not create its view
    // while the window is hidden.
    QCoreApplication::processEvents();
    QVERIFY(!w->HTMLViewer1->hasView());
    w->show();
    QTRY_VERIFY(w->HTMLViewer1->hasView());
}

QW_GUI_TEST_MAIN(TestWindow1)
#include "tst_window1.moc"
