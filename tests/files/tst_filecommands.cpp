/*
 * Drives the app's New, Open, Save, Save As and Close commands end to end and checks the results:
 * editor text, window title and unsaved marker, bound file, recent documents, preview pane and the
 * exact bytes on disk. Dialogs are never shown. Each test queues its answers with fakeDialogs()
 * before it triggers a command, and cleanup runs QW_VERIFY_DIALOGS on them. init resets the
 * application and gives each test a fresh temporary folder, which path() resolves names against.
 * FailingPlace builds the unwritable targets shared by the failed-save tests, and editedDocument
 * gives most tests a window bound to a file and holding unsaved text.
 */
#include "app/newproject.h"
#include "document/document.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"
#include "hostilefs.h"
#include "settings/recentdocuments.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineScript>

#include <sys/stat.h>
#include <unistd.h>

// Registering the enum lets QTest use Dialogs::SaveChoice as a data column type and lets QFETCH
// read it back in the test functions.
Q_DECLARE_METATYPE(Dialogs::SaveChoice)

namespace {

// `doc.md` in a place where writing it fails, holding "old text" unless its folder is gone:
// "vanished" (the folder is gone), "full" (a full disk) or "read-only" (the file is).
struct FailingPlace
{
    // Setup runs in a fixed order: pick the folder, write the starting file, then fill the disk or
    // lock the file. A step that cannot be done on this machine records its reason in skip and
    // returns, leaving the later steps undone, so callers must check skip before using doc.
    FailingPlace(const QString &situation, const QString &testFolder)
    {
        folder = testFolder;
        // For "full", doc.md lives on a SmallDisk. If that disk cannot be made, its error becomes
        // the skip reason and nothing else is built.
        if (situation == QLatin1String("full")) {
            disk = std::make_unique<hostilefs::SmallDisk>(32);
            if (!disk->ok()) {
                skip = disk->error();
                return;
            }
            // The folder moves onto the small disk, so both doc.md and any doc.html a save might
            // produce would land on it.
            folder = disk->path();
        } else if (situation == QLatin1String("vanished")) {
            // The "gone" subfolder is never created, so every write into it fails.
            folder = testFolder + QStringLiteral("/gone");
        }
        doc = folder + QStringLiteral("/doc.md");
        // "vanished" gets no starting file because there is no folder to hold it. The other
        // situations start with "old text", which the tests later require to be unchanged after
        // the failed save.
        if (situation != QLatin1String("vanished") && !writeBytes(doc, "old text")) {
            skip = QStringLiteral("cannot write the starting file");
            return;
        }
        // The disk is filled only after "old text" is written, so the starting file already exists
        // on it.
        if (disk)
            disk->fill();
        // The file is made read-only last, once its content is in place.
        if (situation == QLatin1String("read-only")) {
            readOnly = std::make_unique<hostilefs::ReadOnly>(doc);
            if (!readOnly->ok())
                skip = readOnly->error();
        }
    }

    // Folder holding doc.md. Tests check that no doc.html appears here after a failed save.
    QString folder;
    // Full path of the document that every save in these tests tries and fails to write.
    QString doc;
    // Empty when every setup step succeeded. Otherwise the tests pass this text to QSKIP.
    QString skip; // why the place cannot be made on this machine
    // The place owns the SmallDisk, so whatever it sets up lasts as long as the place does. It is
    // null unless the situation is "full".
    std::unique_ptr<hostilefs::SmallDisk> disk;
    // Owned for the same reason as disk. It is null unless the situation is "read-only".
    std::unique_ptr<hostilefs::ReadOnly> readOnly;
};

} // namespace

// Each private slot is a QTest test function. A slot ending in _data supplies the rows that the
// slot of the same name runs once for each. QTest calls init before every test function and
// cleanup after it.
class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newFromTheMenu_data();
    void newFromTheMenu();
    void newStopsWhenItCannotGoOn_data();
    void newStopsWhenItCannotGoOn();
    void newCancelledFromTheWelcomeWindowShowsBoth();
    void newFromTheWelcomeWindow_data();
    void newFromTheWelcomeWindow();
    void openLeavesTheDocumentUnmarked();
    void openShowsOnlyTheDocumentsOwnPage_data();
    void openShowsOnlyTheDocumentsOwnPage();
    void openFailuresChangeNothing_data();
    void openFailuresChangeNothing();
    void openAsksAboutUnsavedChanges_data();
    void openAsksAboutUnsavedChanges();
    void saveWritesConvertsAndShows_data();
    void saveWritesConvertsAndShows();
    void previewIsAsPrivateAsTheDocument_data();
    void previewIsAsPrivateAsTheDocument();
    void saveOfAnEmptyEditorLeavesAnEmptyFile();
    void saveKeepsThePreviewWhereTheReaderWas();
    void saveWithoutAFileAsksForOne();
    void saveWithAFailingConverterKeepsTheOldPreview();
    void failedWriteKeepsTheFileAndTheMarker_data();
    void failedWriteKeepsTheFileAndTheMarker();
    void saveAsMakesTheNewFileTheDocument_data();
    void saveAsMakesTheNewFileTheDocument();
    void saveAsKeepsTheEncodingAndLineEnds();
    void saveAsFollowsTheNewFileOnDisk();
    void failedSaveOffersSaveAs_data();
    void failedSaveOffersSaveAs();
    void readOnlyFileIsNotReplaced_data();
    void readOnlyFileIsNotReplaced();
    void saveAsOntoAReadOnlyFileAsksAgain();
    void close_data();
    void close();
    void roundTrip_data();
    void roundTrip();

private:
    // Resolves a name against the temporary folder created by init, so it is valid only inside a
    // test function.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A document window bound to `name` in the test folder, holding `text`, with the marker.
    class Window1 *editedDocument(const QString &name, const QString &text);

    // init replaces this for every test. Resetting the pointer deletes the previous QTemporaryDir,
    // which by default removes its folder, so no test sees another test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Resetting the base folder matters because saveWithAFailingConverterKeepsTheOldPreview points it
// at a temporary folder holding a failing converter.
void TestFileCommands::init()
{
    resetApplication();
    App()->setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    m_dir = std::make_unique<QTemporaryDir>();
    // A QVERIFY failure in init fails the test that was about to run, so a test never works
    // without its folder.
    QVERIFY(m_dir->isValid());
}

void TestFileCommands::cleanup()
{
    QW_VERIFY_DIALOGS();
}

// Wraps windowWithEdits with a path in the test folder, so callers pass only a file name.
class Window1 *TestFileCommands::editedDocument(const QString &name, const QString &text)
{
    return windowWithEdits(path(name), text);
}

void TestFileCommands::newFromTheMenu_data()
{
    QTest::addColumn<bool>("existing"); // a file is already there and must be emptied
    // When true, the save dialog answers with an empty path, which acts as Cancel.
    QTest::addColumn<bool>("cancel");
    QTest::newRow("new file") << false << false;
    QTest::newRow("onto an existing file") << true << false;
    QTest::newRow("cancelled") << false << true;
}

// New first asks about unsaved changes in the current window, then asks for a file. The window
// stays visible afterwards whether or not New went ahead.
void TestFileCommands::newFromTheMenu()
{
    QFETCH(bool, existing);
    QFETCH(bool, cancel);
    // The old content has to be replaced by an empty file, which the check of the bytes at the end
    // confirms.
    if (existing)
        QVERIFY(writeBytes(path(QStringLiteral("Example.md")), "old content"));
    // The window holds unsaved text, so New has to ask about it before it can go on.
    auto *w = editedDocument(QStringLiteral("before.md"), QStringLiteral("text shown last"));
    const QString title = w->windowTitle();
    // The welcome window is fetched without being shown, so the test can later confirm that a
    // completed New leaves it hidden.
    auto *welcome = NewProject(ShowIfNew::No);
    // Cleared before the command, so the recent list can hold only what New adds.
    clearRecentDocuments();

    // Unsaved changes are asked about before anything else.
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    // The check passed with the answer asserts that the document window is hidden at the moment
    // the save dialog is answered.
    fakeDialogs().expectSaveFile(cancel ? QString() : path(QStringLiteral("Example.md")),
                                 [w] { QVERIFY(!w->isVisible()); });
    // The action returns true in every row, including the cancelled one.
    QVERIFY(App()->NewItem_Action());
    // The suggested name is Example.md even though the current document is before.md.
    QCOMPARE(fakeDialogs().suggestedNames, QStringList {"Example.md"});
    // Exactly two filters are offered, text first and Markdown second, in that order.
    QCOMPARE(fakeDialogs().filters.first().size(), 2);
    QCOMPARE(fakeDialogs().filters.first()[0].name, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(fakeDialogs().filters.first()[1].name, QStringLiteral("Mark Down (*.md)"));

    QVERIFY(w->isVisible());
    // A cancelled New must leave the text, title, name and recent list as they were and create no
    // file.
    if (cancel) {
        QCOMPARE(w->editorText(), QStringLiteral("text shown last"));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->DocName(), QStringLiteral("before.md"));
        QVERIFY(!QFile::exists(path(QStringLiteral("Example.md"))));
        QVERIFY(::recentDocuments().isEmpty());
        return;
    }
    // Open Recent offers it from now on.
    QCOMPARE(::recentDocuments(), QStringList {path(QStringLiteral("Example.md"))});
    // The editor matches the new, empty file on disk.
    QVERIFY(!welcome->isVisible());
    // After New, the editor, the window title and the bound file all match the new empty file. The
    // pane shows no page because nothing has been converted yet.
    QCOMPARE(w->editorText(), QString());
    QCOMPARE(w->DocName(), QStringLiteral("Example.md"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Example.md"));
    QCOMPARE(w->openFile().path(), path(QStringLiteral("Example.md")));
    QCOMPARE(readBytes(path(QStringLiteral("Example.md"))), QByteArray());
    QVERIFY(w->HTMLViewer1->currentUrl().isEmpty());
}

void TestFileCommands::newStopsWhenItCannotGoOn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("save-changes alert dismissed") << QStringLiteral("escape");
    QTest::newRow("file cannot be created") << QStringLiteral("uncreatable");
}

// Covers both ways New can stop: the alert is dismissed (Cancelled), or the chosen file lives in a
// folder that does not exist and a message containing "could not be created" is shown. Either way,
// the window's text, marker, bound file and the file on disk must not change.
void TestFileCommands::newStopsWhenItCannotGoOn()
{
    QFETCH(QString, how);
    QVERIFY(writeBytes(path(QStringLiteral("before.md")), "on disk"));
    auto *w = editedDocument(QStringLiteral("before.md"), QStringLiteral("unsaved words"));
    if (how == QLatin1String("escape")) {
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::Cancelled);
    } else {
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
        // "no such folder" is never created in the test folder, so the new file cannot be made
        // there.
        fakeDialogs().expectSaveFile(path(QStringLiteral("no such folder/new.md")));
        fakeDialogs().expectMessage(QStringLiteral("could not be created"));
    }
    App()->NewItem_Action();
    QVERIFY(w->isVisible());
    QCOMPARE(w->editorText(), QStringLiteral("unsaved words"));
    // The " (Unsaved)" suffix on the title is the marker the tests check for unsaved changes.
    QCOMPARE(w->windowTitle(), QStringLiteral("before.md (Unsaved)"));
    QCOMPARE(w->openFile().path(), path(QStringLiteral("before.md")));
    QCOMPARE(readBytes(path(QStringLiteral("before.md"))), QByteArray("on disk"));
}

// Starts with only the welcome window up and the document window hidden. Cancelling the save
// dialog leaves both windows visible, and the document window stays unbound with its default text.
void TestFileCommands::newCancelledFromTheWelcomeWindowShowsBoth()
{
    auto *welcome = NewProject();
    // The document window is fetched without being shown and then hidden, so only the welcome
    // window is visible when New runs.
    Window1(ShowIfNew::No)->hide();
    fakeDialogs().expectSaveFile(QString());
    App()->NewItem_Action();
    QVERIFY(welcome->isVisible());
    QVERIFY(Window1()->isVisible());
    QVERIFY(Window1()->openFile().isNull());
    QCOMPARE(Window1()->editorText(), QStringLiteral("Type your Markdown text here."));
}

void TestFileCommands::newFromTheWelcomeWindow_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen") << false;
    QTest::newRow("cancelled changes nothing") << true;
}

// Clicking BevelButton2 on the welcome window runs New, as the suggested name and the created file
// show. When a file is chosen, the welcome window hides and the document window shows fresh.txt.
// When cancelled, the welcome window stays, the document window stays hidden, and its title
// remains "Default".
void TestFileCommands::newFromTheWelcomeWindow()
{
    QFETCH(bool, cancel);
    auto *welcome = NewProject();
    auto *w = Window1(ShowIfNew::No);
    w->hide();
    // The check passed with the answer asserts that the welcome window is still up and the
    // document window still hidden while the file is being chosen.
    fakeDialogs().expectSaveFile(cancel ? QString() : path(QStringLiteral("fresh.txt")),
                                 [w, welcome] {
                                     QVERIFY(welcome->isVisible());
                                     QVERIFY(!w->isVisible());
                                 });
    QTest::mouseClick(welcome->BevelButton2, Qt::LeftButton);
    QCOMPARE(fakeDialogs().suggestedNames, QStringList {"Example.md"});
    QCOMPARE(welcome->isVisible(), cancel);
    QCOMPARE(w->isVisible(), !cancel);
    QCOMPARE(QFile::exists(path(QStringLiteral("fresh.txt"))), !cancel);
    QCOMPARE(w->windowTitle(), cancel ? QStringLiteral("Default") : QStringLiteral("fresh.txt"));
}

// Clicking BevelButton1 on the welcome window opens notes.md through the open dialog. The file's
// text must appear verbatim, and the window must show no marker because TextUpdated is false.
void TestFileCommands::openLeavesTheDocumentUnmarked()
{
    QVERIFY(writeBytes(path(QStringLiteral("notes.md")), "# Notes\n\nSome text."));
    auto *welcome = NewProject();
    fakeDialogs().expectOpenFile(path(QStringLiteral("notes.md")));
    QTest::mouseClick(welcome->BevelButton1, Qt::LeftButton);
    auto *w = Window1(ShowIfNew::No);
    QVERIFY(w->isVisible());
    QVERIFY(!welcome->isVisible());
    QCOMPARE(w->editorText(), QStringLiteral("# Notes\n\nSome text."));
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.md"));
    QCOMPARE(w->DocName(), QStringLiteral("notes.md"));
    QCOMPARE(w->openFile().path(), path(QStringLiteral("notes.md")));
    QVERIFY(!w->TextUpdated());
    // The dialog starts on every kind of document, .md files included.
    QCOMPARE(fakeDialogs().filters.size(), 1);
    QCOMPARE(fakeDialogs().filters.first().first().name,
             QStringLiteral("Markdown and Text (*.md *.markdown *.txt)"));
    QCOMPARE(fakeDialogs().filters.first().last().name, QStringLiteral("All Files (*)"));
}

void TestFileCommands::openShowsOnlyTheDocumentsOwnPage_data()
{
    QTest::addColumn<QString>("page"); // "fresh", "stale", "none"
    QTest::newRow("its page, newer than the document") << QStringLiteral("fresh");
    QTest::newRow("its page, older than the document") << QStringLiteral("stale");
    QTest::newRow("no page beside it") << QStringLiteral("none");
}

// A page beside the opened document is shown only when it is newer than the document. A stale
// page, or no page at all, must clear the pane rather than leave the page of the previously open
// document on show.
void TestFileCommands::openShowsOnlyTheDocumentsOwnPage()
{
    QFETCH(QString, page);
    // Another document's page is on show first.
    auto *w = editedDocument(QStringLiteral("first.md"), QStringLiteral("# First"));
    // first.md is saved and converted first, so the pane shows first.html. The test can then tell
    // whether Open replaced that page or left it.
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QVERIFY(!w->HTMLViewer1->currentUrl().isEmpty());

    const QString second = path(QStringLiteral("second.md"));
    const QString secondPage = path(QStringLiteral("second.html"));
    QVERIFY(writeBytes(second, "# Second"));
    if (page != QLatin1String("none")) {
        QVERIFY(writeBytes(secondPage, "<h1>Second</h1>"));
        // The page's modification time is set relative to the document's: 5 seconds after it for
        // "fresh" and 60 seconds before it for "stale".
        const QDateTime doc = QFileInfo(second).lastModified();
        QFile html(secondPage);
        // QFileDevice::setFileTime works only on an open file, which is why the file is opened
        // read-write just to change its time.
        QVERIFY(html.open(QIODevice::ReadWrite));
        QVERIFY(html.setFileTime(page == QLatin1String("fresh") ? doc.addSecs(5) : doc.addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    fakeDialogs().expectOpenFile(second);
    App()->OpenItem_Action();
    // For "fresh" the pane shows second.html. For "stale" and "none" it holds an empty URL.
    QCOMPARE(w->HTMLViewer1->currentUrl(),
             page == QLatin1String("fresh") ? QUrl::fromLocalFile(secondPage) : QUrl());
}

void TestFileCommands::openFailuresChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the file is not created
    QTest::newRow("vanished file") << QStringLiteral("gone.md") << QByteArray();
    QTest::newRow("binary file") << QStringLiteral("picture.md")
                                 << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    QTest::newRow("a folder") << QStringLiteral("folder.md") << QByteArray();
    // Refused before they are opened: a FIFO would block, a device would fill the memory.
    QTest::newRow("a FIFO") << QStringLiteral("pipe.md") << QByteArray();
    // An absolute name is used as it stands rather than joined to the test folder, as the
    // computation of the chosen path shows.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QByteArray();
    // The file is made at 65 MB, just over the limit the row name states.
    QTest::newRow("larger than 64 MB") << QStringLiteral("huge.md") << QByteArray();
}

void TestFileCommands::openFailuresChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // Only the binary row writes content. The rows below create their special file themselves, and
    // "gone.md" is never created.
    if (!content.isEmpty())
        QVERIFY(writeBytes(path(name), content));
    if (name == QLatin1String("folder.md"))
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    if (name == QLatin1String("pipe.md"))
        QCOMPARE(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
    if (name == QLatin1String("huge.md")) {
        QFile huge(path(name));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(65 * 1024 * 1024)); // sparse: costs no disk
    }
    // A window holding unsaved text, with the welcome window also up. A failed Open must leave
    // both exactly as they were.
    auto *w = editedDocument(QStringLiteral("current.md"), QStringLiteral("keep me"));
    auto *welcome = NewProject();

    const QString chosen = name.startsWith(QLatin1Char('/')) ? name : path(name);
    fakeDialogs().expectOpenFile(chosen);
    // Every row expects the same message, whatever the reason the file was refused.
    fakeDialogs().expectMessage(QStringLiteral("The selected file is not a text file."));
    App()->OpenItem_Action();
    QVERIFY(welcome->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(w->editorText(), QStringLiteral("keep me"));
    QCOMPARE(w->windowTitle(), QStringLiteral("current.md (Unsaved)"));
    QCOMPARE(w->DocName(), QStringLiteral("current.md"));
    QVERIFY(w->TextUpdated());
    // The message names the file and the reason.
    QVERIFY(fakeDialogs().messages.first().contains(chosen));
}

void TestFileCommands::openAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<Dialogs::SaveChoice>("answer");
    QTest::addColumn<QByteArray>("oldFileAfter");
    QTest::addColumn<bool>("opened");
    QTest::newRow("Save writes the old document first")
        << Dialogs::SaveChoice::Save << QByteArray("unsaved words") << true;
    QTest::newRow("Don't Save drops the changes")
        << Dialogs::SaveChoice::DontSave << QByteArray("on disk") << true;
    QTest::newRow("dismissed alert keeps everything")
        << Dialogs::SaveChoice::Cancelled << QByteArray("on disk") << false;
}

// Save writes the old document before the other one opens. Don't Save opens it without writing. A
// dismissed alert neither writes nor opens. The window's text and title tell whether the open
// happened.
void TestFileCommands::openAsksAboutUnsavedChanges()
{
    QFETCH(Dialogs::SaveChoice, answer);
    QFETCH(bool, opened);
    QVERIFY(writeBytes(path(QStringLiteral("old.md")), "on disk"));
    QVERIFY(writeBytes(path(QStringLiteral("other.md")), "other document"));
    auto *w = editedDocument(QStringLiteral("old.md"), QStringLiteral("unsaved words"));
    fakeDialogs().expectOpenFile(path(QStringLiteral("other.md")));
    fakeDialogs().expectSaveChanges(answer);
    App()->OpenItem_Action();
    // QTEST compares against the "oldFileAfter" column of the current row.
    QTEST(readBytes(path(QStringLiteral("old.md"))), "oldFileAfter");
    QCOMPARE(w->editorText(),
             opened ? QStringLiteral("other document") : QStringLiteral("unsaved words"));
    QCOMPARE(w->windowTitle(),
             opened ? QStringLiteral("other.md") : QStringLiteral("old.md (Unsaved)"));
}

// Each row pairs a document name with the page name expected beside it. .md, .txt and a name with
// no extension all give name.html, while .markdown keeps its extension and adds .html.
void TestFileCommands::saveWritesConvertsAndShows_data()
{
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("preview");
    QTest::newRow("notes.md") << QStringLiteral("notes.md") << QStringLiteral("notes.html");
    QTest::newRow("notes.txt") << QStringLiteral("notes.txt") << QStringLiteral("notes.html");
    QTest::newRow("notes.markdown")
        << QStringLiteral("notes.markdown") << QStringLiteral("notes.markdown.html");
    QTest::newRow("draft.txt.md") << QStringLiteral("draft.txt.md")
                                  << QStringLiteral("draft.tx.html");
    QTest::newRow("no extension") << QStringLiteral("notes") << QStringLiteral("notes.html");
    // The name holds a quote, $(), backticks, a semicolon and a non-ASCII letter. The test then
    // checks that no file called canary appears in the test folder or the current folder.
    QTest::newRow("hostile name") << QStringLiteral("it's $(touch canary) `x`; \u00e9.md")
                                  << QStringLiteral("it's $(touch canary) `x`; \u00e9.html");
}

// Save writes the editor text as it stands, converts it to the page beside the document, shows
// that page in the pane, and drops the marker from the title.
void TestFileCommands::saveWritesConvertsAndShows()
{
    QFETCH(QString, docName);
    QFETCH(QString, preview);
    auto *w = editedDocument(docName, QStringLiteral("# A Heading\n\nSome *emphasis*."));
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
    // TextUpdated is cleared before Save, so the later check can show that Save does not set it
    // again.
    w->session()->setTextUpdated(false);
    // The spy is attached before Save, so a loadFinished that arrives during the conversion is
    // still recorded.
    QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);

    QVERIFY(App()->SaveItem_Action());
    QVERIFY(waitForConversions());

    QCOMPARE(readBytes(path(docName)), QByteArray("# A Heading\n\nSome *emphasis*."));
    const QByteArray html = readBytes(path(preview));
    QVERIFY2(html.contains("A Heading</h1>"), html.constData());
    QCOMPARE(w->HTMLViewer1->currentUrl(), QUrl::fromLocalFile(path(preview)));
    QCOMPARE(w->windowTitle(), docName);
    QVERIFY(!w->TextUpdated()); // Save leaves it as it was
    // wait returns false if the signal came before wait was called. In that case the spy is
    // already non-empty, which is accepted too.
    QVERIFY(loaded.wait(20000) || !loaded.isEmpty());
    // The first argument of loadFinished is the success flag of the load.
    QVERIFY(loaded.last().first().toBool());
    QVERIFY(previewText(w->HTMLViewer1).contains(QStringLiteral("A Heading")));
    QVERIFY(!QFile::exists(path(QStringLiteral("canary"))));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("canary"))));
}

void TestFileCommands::previewIsAsPrivateAsTheDocument_data()
{
    QTest::addColumn<bool>("oldPage"); // a readable page from before is there
    QTest::newRow("new page") << false;
    QTest::newRow("over a page readable by all") << true;
}

// The page gets the same owner-only permissions as the document, both when it is new and when it
// replaces an older page.
void TestFileCommands::previewIsAsPrivateAsTheDocument()
{
    QFETCH(bool, oldPage);
    // QFileInfo reports the User bits for the current user. That user owns these files, so the
    // User pair appears alongside the Owner pair.
    const QFile::Permissions ownerOnly
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(writeBytes(path(QStringLiteral("diary.md")), "old"));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("diary.md")), ownerOnly));
    // The older page is written with the default mode, which the row treats as readable by all.
    if (oldPage)
        QVERIFY(writeBytes(path(QStringLiteral("diary.html")), "<p>old</p>"));
    editedDocument(QStringLiteral("diary.md"), QStringLiteral("# Secret"));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QVERIFY(readBytes(path(QStringLiteral("diary.html"))).contains("Secret"));
    QCOMPARE(QFileInfo(path(QStringLiteral("diary.html"))).permissions(), ownerOnly);
}

// Saving an empty editor truncates the file to 0 bytes instead of leaving "something", and the
// marker goes.
void TestFileCommands::saveOfAnEmptyEditorLeavesAnEmptyFile()
{
    QVERIFY(writeBytes(path(QStringLiteral("e.md")), "something"));
    auto *w = editedDocument(QStringLiteral("e.md"), QString());
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(QFileInfo(path(QStringLiteral("e.md"))).size(), 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("e.md"));
}

// After a second save reloads the page, the pane scrolls back to the position the reader had
// reached.
void TestFileCommands::saveKeepsThePreviewWhereTheReaderWas()
{
    QString text = QStringLiteral("# Long\n\n");
    // 200 paragraphs make the page tall enough to scroll 1500 pixels down.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Paragraph %1 of a long chapter.\n\n").arg(i);
    auto *w = editedDocument(QStringLiteral("long.md"), text);
    QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    // Waits for the first page load before scrolling, because scrolling a page that is still
    // loading would be lost.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QWebEnginePage *page = w->HTMLViewer1->view()->page();
    // In the pane's own world: the page's world runs no script.
    page->runJavaScript(QStringLiteral("window.scrollTo(0, 1500);"),
                        QWebEngineScript::ApplicationWorld);
    // The check is > 1400 rather than an exact 1500, which gives the scroll room to settle.
    QTRY_VERIFY(page->scrollPosition().y() > 1400);

    // Typing one character sets the marker again, so the second Save writes and converts anew and
    // the page reloads.
    QTest::keyClicks(w->TextArea1, QStringLiteral("x"));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 20000);
    // Scrolled back to where it was, not left at the top of the new page.
    QTRY_VERIFY(page->scrollPosition().y() > 1400);
    // "Paragraph 199" comes from the last loop pass, so its presence shows the reloaded page holds
    // the whole text.
    QVERIFY(previewText(w->HTMLViewer1).contains(QStringLiteral("Paragraph 199")));
}

// Save on an unbound window asks for a file. A cancelled dialog changes nothing and shows nothing.
// A chosen file binds the window, receives the editor text as UTF-8, and gets its page converted.
void TestFileCommands::saveWithoutAFileAsksForOne()
{
    auto *w = Window1();
    QTest::keyClicks(w->TextArea1, QStringLiteral("x"));
    // Cancelled: nothing is written and nothing is said.
    fakeDialogs().expectSaveFile(QString());
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QVERIFY(w->openFile().isNull());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
    // The dialogs are checked halfway, so the cancelled answer is confirmed as used before the
    // second one is queued.
    QW_VERIFY_DIALOGS();

    fakeDialogs().expectSaveFile(path(QStringLiteral("chosen.md")));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(w->openFile().path(), path(QStringLiteral("chosen.md")));
    QCOMPARE(w->windowTitle(), QStringLiteral("chosen.md"));
    QCOMPARE(readBytes(path(QStringLiteral("chosen.md"))), w->editorText().toUtf8());
    QVERIFY(QFile::exists(path(QStringLiteral("chosen.html"))));
}

// The base folder points at a converter that always fails with the given text. The document is
// still written and the marker goes, but the old page stays untouched and the pane shows nothing.
// The base lives only until this function ends, and the next init resets the base folder.
void TestFileCommands::saveWithAFailingConverterKeepsTheOldPreview()
{
    QTemporaryDir base;
    QVERIFY(installFailingConverter(base.path(), "converter says: the input is bad"));
    App()->setBaseFolder(FileItem(base.path()));
    QVERIFY(writeBytes(path(QStringLiteral("notes.html")), "<p>old preview</p>"));
    auto *w = editedDocument(QStringLiteral("notes.md"), QStringLiteral("# New"));

    fakeDialogs().expectMessage(QStringLiteral("converter says: the input is bad"));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("notes.md"))), QByteArray("# New"));
    QCOMPARE(readBytes(path(QStringLiteral("notes.html"))), QByteArray("<p>old preview</p>"));
    QVERIFY(w->HTMLViewer1->currentUrl().isEmpty());
    // The document itself is on disk: the marker goes.
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.md"));
}

void TestFileCommands::failedWriteKeepsTheFileAndTheMarker_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only file") << QStringLiteral("read-only");
    QTest::newRow("vanished folder") << QStringLiteral("vanished");
    QTest::newRow("full disk") << QStringLiteral("full");
}

// In each failing place, Save shows a message naming the file and offering Save As. Here it is
// declined, so the document, the marker and the old file all stay. Closing with Save then asks the
// same question, and dismissing it keeps the window open with the text.
void TestFileCommands::failedWriteKeepsTheFileAndTheMarker()
{
    QFETCH(QString, situation);
    // The place is built inside the test folder, so it is removed with that folder.
    FailingPlace place(situation, m_dir->path());
    if (!place.skip.isEmpty())
        QSKIP(qPrintable(place.skip));
    const QString &doc = place.doc;
    const QString &folder = place.folder;

    auto *w = Window1();
    // bindFile ties the window to doc without reading it, which works even for "vanished", where
    // no file exists.
    w->document()->bindFile(FileItem(doc));
    // typeOver replaces the editor content and sets the marker. The same 40000 characters are
    // compared once more after Close.
    typeOver(w->TextArea1, QString(40000, QLatin1Char('w')));

    // Save: the message names the file and offers Save As, declined here; nothing is
    // converted; the marker stays.
    fakeDialogs().expectChoice(1, FileItem(doc).nativePath());
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(w->windowTitle(), QStringLiteral("doc.md (Unsaved)"));
    // For "vanished", readBytes returns its "<cannot read ...>" text because no file exists. The
    // other situations must still hold "old text".
    QCOMPARE(readBytes(doc),
             situation == QLatin1String("vanished") ? "<cannot read " + QFile::encodeName(doc) + '>'
                                                    : QByteArray("old text"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/doc.html")));
    QW_VERIFY_DIALOGS();

    // Close with "Save": the same question, dismissed, and the window stays so nothing is lost.
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::Save);
    // Answer -1 dismisses the question, so Close stops and the window stays.
    fakeDialogs().expectChoice(-1, FileItem(doc).nativePath());
    App()->CloseItem_Action();
    QVERIFY(w->isVisible());
    QCOMPARE(w->editorText(), QString(40000, QLatin1Char('w')));
}

void TestFileCommands::saveAsMakesTheNewFileTheDocument_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the test folder; empty: cancelled
    QTest::addColumn<bool>("existing"); // something is already there (the dialog asked)
    QTest::newRow("a new name beside it") << QStringLiteral("copy.md") << false;
    QTest::newRow("into another folder") << QStringLiteral("sub/other name.txt") << false;
    QTest::newRow("over another existing file") << QStringLiteral("taken.md") << true;
    QTest::newRow("the document itself is a plain Save") << QStringLiteral("first.md") << true;
    QTest::newRow("cancelled") << QString() << false;
}

// Save As writes the editor text to the chosen file and rebinds the window to it. It converts the
// page beside the new file and leaves the old file and its page alone. Later Saves go to the new
// file only.
void TestFileCommands::saveAsMakesTheNewFileTheDocument()
{
    QFETCH(QString, chosen);
    QFETCH(bool, existing);
    // "sub" is made for the row that saves into another folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    // taken.md is made for the row that saves over an existing file. Other rows leave it unused.
    QVERIFY(writeBytes(path(QStringLiteral("taken.md")), "someone else's text"));
    const QString first = path(QStringLiteral("first.md"));
    // The helper returns null on failure, so the QVERIFY stops the test before w is used.
    auto *w = windowHoldingSavedText(first, "on disk");
    QVERIFY(w);
    typeOver(w->TextArea1, QStringLiteral("# Edited\n\nin the editor"));
    clearRecentDocuments();

    // An empty chosen name gives an empty target, which the dialog treats as cancel. QFile::exists
    // of an empty path is false, matching existing == false.
    const QString target = chosen.isEmpty() ? QString() : path(chosen);
    QCOMPARE(QFile::exists(target), existing);
    fakeDialogs().expectSaveFile(target);
    QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
    // The key sequence reaches shortcuts only through the active window, so the test waits for w
    // to become active first.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QVERIFY(waitForConversions());
    // The dialog suggests the current document's name.
    QCOMPARE(fakeDialogs().suggestedNames, QStringList {QStringLiteral("first.md")});
    QW_VERIFY_DIALOGS();

    if (chosen.isEmpty()) {
        QCOMPARE(readBytes(first), QByteArray("on disk"));
        QCOMPARE(w->windowTitle(), QStringLiteral("first.md (Unsaved)"));
        QCOMPARE(w->openFile().path(), first);
        QVERIFY(::recentDocuments().isEmpty());
        return;
    }
    QCOMPARE(readBytes(target), QByteArray("# Edited\n\nin the editor"));
    // When the chosen file is the document itself, Save As acts as a plain Save, so the old-file
    // and recent-list checks apply only to other targets.
    if (target != first)
        QCOMPARE(readBytes(first), QByteArray("on disk")); // the old file is left as it was
    const FileItem saved(target);
    QCOMPARE(w->openFile(), saved);
    QCOMPARE(w->DocName(), saved.name());
    QCOMPARE(w->windowTitle(), saved.name());
    if (target != first)
        QCOMPARE(::recentDocuments().value(0), target);
    // Its page beside it, shown in the pane; none made for the old name.
    const QString page
        = saved.parent().child(QFileInfo(target).completeBaseName() + ".html").path();
    QVERIFY2(readBytes(page).contains("Edited</h1>"), qPrintable(page));
    QCOMPARE(w->HTMLViewer1->currentUrl(), QUrl::fromLocalFile(page));
    if (target != first)
        QVERIFY(!QFile::exists(path(QStringLiteral("first.html"))));
    QVERIFY(loaded.wait(20000) || !loaded.isEmpty());

    // Save now writes the new file only.
    QTest::keyClicks(w->TextArea1, QStringLiteral("!"));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(target), QByteArray("# Edited\n\nin the editor!"));
    if (target != first)
        QCOMPARE(readBytes(first), QByteArray("on disk"));
}

// The X is appended after the last CRLF, and the copy must keep the Latin-1 byte and the CRLF line
// ends while the original stays as it was.
void TestFileCommands::saveAsKeepsTheEncodingAndLineEnds()
{
    // Latin-1 with CRLF line ends: the copy is the same kind of file as the original.
    const QString first = path(QStringLiteral("latin.txt"));
    auto *w = windowHoldingSavedText(first, "caf\xE9\r\nline\r\n");
    QVERIFY(w);
    // The cursor moves to the end so the typed X lands after the last line end rather than at the
    // start.
    QTextCursor end = w->TextArea1->textCursor();
    end.movePosition(QTextCursor::End);
    w->TextArea1->setTextCursor(end);
    QTest::keyClicks(w->TextArea1, QStringLiteral("X"));
    fakeDialogs().expectSaveFile(path(QStringLiteral("copy.txt")));
    QVERIFY(w->session()->saveAs());
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("copy.txt"))), QByteArray("caf\xE9\r\nline\r\nX"));
    QCOMPARE(readBytes(first), QByteArray("caf\xE9\r\nline\r\n"));
}

// After Save As, only the new file is watched. A change to the old file raises nothing, a change
// to the new one shows the disk-change bar, and Reload takes the new file's text.
void TestFileCommands::saveAsFollowsTheNewFileOnDisk()
{
    const QString first = path(QStringLiteral("first.md"));
    const QString copy = path(QStringLiteral("copy.md"));
    auto *w = windowHoldingSavedText(first, "text");
    QVERIFY(w);
    // The bar and its reload button are found by object name.
    auto *bar = w->findChild<QWidget *>(QStringLiteral("diskChangeBar"));
    QVERIFY(bar);
    fakeDialogs().expectSaveFile(copy);
    QVERIFY(w->session()->saveAs());
    QVERIFY(waitForConversions());

    // The old file is no longer the document: another program may change it freely ...
    QVERIFY(writeBytes(first, "changed elsewhere"));
    QVERIFY(!w->document()->changedOnDisk());
    // ... while a change to the new one is noticed, and Reload takes the new one's text.
    QVERIFY(writeBytes(copy, "theirs"));
    QTRY_VERIFY(bar->isVisible());
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("reloadButton")),
                      Qt::LeftButton);
    QCOMPARE(w->editorText(), QStringLiteral("theirs"));
}

void TestFileCommands::failedSaveOffersSaveAs_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("command"); // "save" or "close"
    QTest::newRow("vanished folder, Save") << QStringLiteral("vanished") << QStringLiteral("save");
    QTest::newRow("vanished folder, Close with Save")
        << QStringLiteral("vanished") << QStringLiteral("close");
    QTest::newRow("full disk, Save") << QStringLiteral("full") << QStringLiteral("save");
    QTest::newRow("read-only file, Save") << QStringLiteral("read-only") << QStringLiteral("save");
}

// A failed write, from either Save or Close with Save, offers Save As. A first Save As into a
// missing folder fails and offers Save As again, and the second choice succeeds. The rescued file
// then holds the text and heads the recent list. After Save, the window is bound to the rescued
// file. After Close, the window goes.
void TestFileCommands::failedSaveOffersSaveAs()
{
    QFETCH(QString, situation);
    QFETCH(QString, command);
    FailingPlace place(situation, m_dir->path());
    if (!place.skip.isEmpty())
        QSKIP(qPrintable(place.skip));
    const QString &doc = place.doc;
    auto *w = Window1();
    w->document()->bindFile(FileItem(doc));
    typeOver(w->TextArea1, QStringLiteral("words worth keeping"));
    clearRecentDocuments();

    const QString rescue = path(QStringLiteral("rescued.md"));
    // Close asks about unsaved changes before anything is written, so that answer is queued first.
    if (command == QLatin1String("close"))
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::Save);
    // The message names the file and offers Save As; a first Save As into a place that fails
    // as well offers it again.
    fakeDialogs().expectChoice(0, FileItem(doc).nativePath());
    fakeDialogs().expectSaveFile(path(QStringLiteral("no such folder/x.md")));
    // The second failure's message must mention the missing folder and is again answered with Save
    // As.
    fakeDialogs().expectChoice(0, QStringLiteral("no such folder"));
    fakeDialogs().expectSaveFile(rescue);
    if (command == QLatin1String("close"))
        App()->CloseItem_Action();
    else
        App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QW_VERIFY_DIALOGS();
    QCOMPARE(readBytes(rescue), QByteArray("words worth keeping"));
    QCOMPARE(::recentDocuments().value(0), rescue);
    // "vanished" has no original file to compare against.
    if (situation != QLatin1String("vanished"))
        QCOMPARE(readBytes(doc), QByteArray("old text"));
    if (command == QLatin1String("close")) {
        // Saved under the new name, the document could go.
        QVERIFY(!w->isVisible());
        QVERIFY(w->openFile().isNull());
        return;
    }
    // Save rebinds the window to the rescued file and converts its page.
    QCOMPARE(w->openFile().path(), rescue);
    QCOMPARE(w->windowTitle(), QStringLiteral("rescued.md"));
    QVERIFY(QFile::exists(path(QStringLiteral("rescued.html"))));
}

// The mode is an octal permission set: 0444 lets everyone read, and 0400 lets only the owner read.
// The answer codes follow the column comment.
void TestFileCommands::readOnlyFileIsNotReplaced_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("otherOwner"); // owned by "nobody"
    QTest::addColumn<QString>("command"); // "save" or "close"
    QTest::addColumn<int>("answer"); // 0: Save As, 1: Cancel, -1: dismissed
    QTest::newRow("0444, Save As") << 0444u << false << QStringLiteral("save") << 0;
    QTest::newRow("0444, Cancel") << 0444u << false << QStringLiteral("save") << 1;
    QTest::newRow("0400, Close, Save, dismissed")
        << 0400u << false << QStringLiteral("close") << -1;
    QTest::newRow("0444, Close, Save, Save As") << 0444u << false << QStringLiteral("close") << 0;
    QTest::newRow("another user's 0444, Save As") << 0444u << true << QStringLiteral("save") << 0;
}

// A read-only document is never replaced. Its content, inode, owner and mode all stay the same,
// and no page is made for it. Save As writes the text elsewhere. Cancel or a dismissal keeps the
// window with the text and the marker.
void TestFileCommands::readOnlyFileIsNotReplaced()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, command);
    QFETCH(int, answer);
    const QString doc = path(QStringLiteral("locked.md"));
    // The POSIX calls below need the path in the file system's byte encoding.
    const QByteArray name = QFile::encodeName(doc);
    QVERIFY(writeBytes(doc, "as it was"));
    auto *w = windowHoldingSavedText(doc, "as it was");
    QVERIFY(w);
    if (otherOwner) {
        // Only root can give the file away; to a user, "nobody"'s file is unwritable anyway.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user here");
        // chown succeeds only for root, which the skip above ensures.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    }
    // The mode is changed only after the window has loaded the file.
    QCOMPARE(::chmod(name.constData(), mode), 0);
    // The stat taken before the save is compared with a later stat to show the file is the same
    // file, unchanged.
    struct stat before;
    QCOMPARE(::stat(name.constData(), &before), 0);
    typeOver(w->TextArea1, QStringLiteral("my new words"));
    clearRecentDocuments();

    const QString rescue = path(QStringLiteral("mine.md"));
    if (command == QLatin1String("close"))
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::Save);
    // The message must contain the quoted name and "is read-only."
    fakeDialogs().expectChoice(answer, QStringLiteral("\u201clocked.md\u201d is read-only."));
    // The Save As dialog appears only when answer 0 accepts it.
    if (answer == 0)
        fakeDialogs().expectSaveFile(rescue);
    if (command == QLatin1String("close"))
        App()->CloseItem_Action();
    else
        App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QW_VERIFY_DIALOGS();
    QVERIFY(fakeDialogs().messages.first().contains(FileItem(doc).nativePath()));

    // The file is untouched: content, the same file (no rename over it), owner and mode.
    struct stat after;
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(readBytes(doc), QByteArray("as it was"));
    // An unchanged inode shows the document was not replaced by writing a new file and renaming it
    // over the old one.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(!QFile::exists(path(QStringLiteral("locked.html"))));
    // Answers other than Save As leave the window open with the text and the marker.
    if (answer != 0) {
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("locked.md (Unsaved)"));
        QCOMPARE(w->editorText(), QStringLiteral("my new words"));
        return;
    }
    QCOMPARE(readBytes(rescue), QByteArray("my new words"));
    QCOMPARE(::recentDocuments().value(0), rescue);
    // After a rescued Close the window goes. After a rescued Save it is bound to mine.md.
    if (command == QLatin1String("close"))
        QVERIFY(!w->isVisible());
    else
        QCOMPARE(w->windowTitle(), QStringLiteral("mine.md"));
}

// Choosing a read-only file in Save As asks again rather than writing into it. Answer 0 reopens
// the dialog, the text goes to free.md, and the window is bound there.
void TestFileCommands::saveAsOntoAReadOnlyFileAsksAgain()
{
    const QString locked = path(QStringLiteral("locked.md"));
    QVERIFY(writeBytes(locked, "keep"));
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    auto *w = windowWithEdits(path(QStringLiteral("draft.md")), QStringLiteral("draft text"));
    fakeDialogs().expectSaveFile(locked);
    fakeDialogs().expectChoice(0, QStringLiteral("read-only"));
    fakeDialogs().expectSaveFile(path(QStringLiteral("free.md")));
    QVERIFY(App()->SaveAsItem_Action());
    QVERIFY(waitForConversions());
    QW_VERIFY_DIALOGS();
    QCOMPARE(readBytes(locked), QByteArray("keep"));
    QCOMPARE(readBytes(path(QStringLiteral("free.md"))), QByteArray("draft text"));
    QCOMPARE(w->openFile().path(), path(QStringLiteral("free.md")));
}

// In the no-marker row the answer is never asked for. Cancelled only fills the column.
void TestFileCommands::close_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<Dialogs::SaveChoice>("answer");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("no marker: no alert")
        << false << Dialogs::SaveChoice::Cancelled << QByteArray("saved");
    QTest::newRow("Save writes, converts nothing")
        << true << Dialogs::SaveChoice::Save << QByteArray("edited");
    QTest::newRow("Don't Save leaves the file")
        << true << Dialogs::SaveChoice::DontSave << QByteArray("saved");
    QTest::newRow("Escape on the alert keeps the document open")
        << true << Dialogs::SaveChoice::Cancelled << QByteArray("saved");
}

// Close asks about changes only when the marker is set. Save writes the file but never converts
// it. Don't Save leaves the file alone. A dismissed alert keeps the window. Once closed, the
// window forgets the document, so a later Open asks nothing.
void TestFileCommands::close()
{
    QFETCH(bool, marker);
    QFETCH(Dialogs::SaveChoice, answer);
    QVERIFY(writeBytes(path(QStringLiteral("c.md")), "saved"));
    auto *w = editedDocument(QStringLiteral("c.md"), QStringLiteral("edited"));
    // Reloading "saved" into the window clears the marker, so Close asks no question.
    if (!marker)
        w->document()->load(FileItem(path(QStringLiteral("c.md"))), *decodeDocument("saved"),
                            "saved");
    if (marker)
        fakeDialogs().expectSaveChanges(answer);
    QVERIFY(App()->CloseItem_Action());
    QTEST(readBytes(path(QStringLiteral("c.md"))), "onDisk");
    QVERIFY(!QFile::exists(path(QStringLiteral("c.html"))));
    // The marker check is needed because the no-marker row also carries Cancelled and must still
    // reach the closed-window checks.
    if (answer == Dialogs::SaveChoice::Cancelled && marker) {
        QVERIFY(w->isVisible());
        QCOMPARE(w->editorText(), QStringLiteral("edited"));
        QCOMPARE(w->windowTitle(), QStringLiteral("c.md (Unsaved)"));
        return;
    }
    QVERIFY(!w->isVisible());
    QVERIFY(existingNewProject() && existingNewProject()->isVisible());
    // The document is closed: the hidden window holds nothing of it, so the next Open asks
    // about nothing and no later command writes the declined text.
    QCOMPARE(w->DocName(), QStringLiteral("Default"));
    QVERIFY(w->openFile().isNull());
    QVERIFY(!w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
    // No save-changes answer is queued, so this Open must not ask. c.md must afterwards still hold
    // the row's bytes.
    QVERIFY(writeBytes(path(QStringLiteral("next.md")), "next"));
    fakeDialogs().expectOpenFile(path(QStringLiteral("next.md")));
    App()->OpenItem_Action();
    QCOMPARE(w->editorText(), QStringLiteral("next"));
    QTEST(readBytes(path(QStringLiteral("c.md"))), "onDisk");
}

void TestFileCommands::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("afterTypingX"); // what Save writes after one more character
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF# T\xC3\xADtulo\n")
                                    << QByteArray("\xEF\xBB\xBF# T\xC3\xADtulo\nX");
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\nX");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a\rb\rX");
    QTest::newRow("Latin-1") << QByteArray("caf\xE9\n") << QByteArray("caf\xE9\nX");
    QTest::newRow("empty file") << QByteArray() << QByteArray("X");
    QTest::newRow("mixed line ends")
        << QByteArray("a\r\nb\nc\r\n") << QByteArray("a\r\nb\r\nc\r\nX");
    QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                  "b")
                                    << QByteArray("a\xC2\xA0"
                                                  "bX");
}

// Opening and then saving without an edit must write back the exact bytes. Typing X at the end and
// saving gives the row's second column. For example, the mixed "a\r\nb\nc\r\n" is kept as it is on
// the first save, but after X every line end becomes CRLF.
void TestFileCommands::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, afterTypingX);
    const QString doc = path(QStringLiteral("r.md"));
    QVERIFY(writeBytes(doc, bytes));
    fakeDialogs().expectOpenFile(doc);
    App()->OpenItem_Action();
    auto *w = Window1();
    // The first Save comes straight after Open, with no edit made.
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(doc), bytes);

    // The cursor moves to the end so X follows the last line end. An empty file simply becomes
    // "X".
    QTextCursor end = w->TextArea1->textCursor();
    end.movePosition(QTextCursor::End);
    w->TextArea1->setTextCursor(end);
    QTest::keyClicks(w->TextArea1, QStringLiteral("X"));
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(doc), afterTypingX);
}

QW_GUI_TEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
