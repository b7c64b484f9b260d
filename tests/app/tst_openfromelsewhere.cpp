/*
 * Tests opening documents that come from the command line, from files dropped onto a window and
 * from File > Open Recent. Each test starts with a reset application, a fresh temporary folder and
 * no recent-documents file. cleanup then runs the dialog check. The recentItems and recentItem
 * helpers fill the Open Recent menu by emitting aboutToShow, as opening it would, and then read it
 * back. The tests compare window titles, editor text, bytes on disk and the recent list against
 * the expected outcome.
 */
#include "app/menubar1.h"
#include "app/newproject.h"
#include "document/document.h"
#include "document/window1.h"
#include "settings/recentdocuments.h"
#include "settings/settingsstore.h"
#include "testapp.h"

#include "docfixtures.h"
#include "dropevents.h"
#include "hostilefs.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

// This lets SaveChoice serve as the type of a QTest data column.
Q_DECLARE_METATYPE(Dialogs::SaveChoice)

// Documents that reach the program other than through the Open dialog: named on the command
// line, dropped on a window, chosen from File > Open Recent. All go through the Open path.
class TestOpenFromElsewhere : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startFiles_data();
    void startFiles();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void dropAsksAboutUnsavedChanges_data();
    void dropAsksAboutUnsavedChanges();
    void droppedTextIsInserted();
    void moveOnlyDragIsRefused();
    void unreadableDropLeavesEverything();
    void recentDocuments();
    void missingRecentDocumentLeavesTheList();
    void readOnlySettingsFolderStillOpens();

private:
    // Every file a test writes lives in the per-test temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList recentItems() const;
    QAction *recentItem(const QString &name) const;

    // The folder is recreated in init, so each test function and each data row gets an empty one.
    // It is held by pointer because a QTemporaryDir cannot be reassigned.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Where a simulated drop lands. DocumentWindow stands for the window area outside the editor and
// the preview.
enum class DropTarget { Editor, Preview, DocumentWindow, WelcomeWindow };

QWidget *widgetFor(DropTarget target)
{
    switch (target) {
    case DropTarget::Editor:
        // The editor's drag events arrive at its viewport, as with any Qt scroll area, so the drop
        // is aimed there and not at the QPlainTextEdit itself.
        return Window1()->TextArea1->viewport();
    case DropTarget::Preview:
        return Window1()->HTMLViewer1;
    case DropTarget::DocumentWindow:
        return Window1()->menuBar();
    case DropTarget::WelcomeWindow:
        return NewProject()->centralWidget();
    }
    // This is reached only for a value outside the four enumerators.
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(DropTarget)

void TestOpenFromElsewhere::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The recent-documents file is removed so that every test starts with an empty list.
    QFile::remove(recentDocumentsFileItem().path());
}

void TestOpenFromElsewhere::cleanup()
{
    QW_VERIFY_DIALOGS();
}

QStringList TestOpenFromElsewhere::recentItems() const
{
    // The Open Recent menu fills itself when it is about to show, so each helper emits that signal
    // before reading the menu's actions.
    QMenu *menu = MenuBar1()->item(QStringLiteral("OpenRecentMenu"))->menu();
    Q_EMIT menu->aboutToShow();
    QStringList items;
    for (QAction *action : menu->actions()) {
        // Each action is turned into a string. A separator becomes "-", a recent document becomes
        // its path from the action's data, and any other item becomes its object name with "
        // (off)" when disabled. An empty list therefore reads {"NoRecentItem (off)", "-",
        // "ClearRecentItem (off)"}.
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->objectName() == QLatin1String("RecentDocument"))
            items << action->data().toString();
        else
            items << action->objectName()
                    + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return items;
}

QAction *TestOpenFromElsewhere::recentItem(const QString &path) const
{
    QMenu *menu = MenuBar1()->item(QStringLiteral("OpenRecentMenu"))->menu();
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        // Entries are matched on the path kept in their data, not on their text. Null is returned
        // when no entry carries that path.
        if (action->data().toString() == path)
            return action;
    }
    return nullptr;
}

void TestOpenFromElsewhere::startFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("opened"); // empty: nothing opens, the message is shown

    QTest::newRow("one document") << QStringList {"notes.md"} << "notes.md";
    QTest::newRow("blank and quote in the name")
        << QStringList {"it's my notes.md"} << "it's my notes.md";
    QTest::newRow("several: the first") << QStringList {"notes.md", "other.txt"} << "notes.md";
    QTest::newRow("missing file") << QStringList {"gone.md"} << QString();
    // The missing and binary rows have an empty opened column, so they expect the not-a-text-file
    // message and no document.
    QTest::newRow("binary file") << QStringList {"picture.png"} << QString();
}

void TestOpenFromElsewhere::startFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QString, opened);
    // The files are written with CRLF line ends, while the expected editor text uses LF only, so
    // opening converts the line ends.
    QVERIFY(writeBytes(path(QStringLiteral("notes.md")), "# Notes\r\n\r\nFrom the command line."));
    QVERIFY(writeBytes(path(QStringLiteral("it's my notes.md")),
                       "# Notes\r\n\r\nFrom the command line."));
    QVERIFY(writeBytes(path(QStringLiteral("other.txt")), "other"));
    // The length of 16 is passed explicitly because the literal contains zero bytes, which would
    // otherwise end the data early.
    QVERIFY(writeBytes(path(QStringLiteral("picture.png")),
                       QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
    QStringList paths;
    for (const QString &name : names)
        paths << path(name);

    if (opened.isEmpty())
        fakeDialogs().expectMessage(QStringLiteral("The selected file is not a text file."));
    // As main() starts the program.
    App()->Event_Open();
    App()->openStartFiles(paths);

    // The document window exists even when nothing opens, so the failure branch can check that it
    // stays hidden.
    auto *w = existingWindow1();
    QVERIFY(w);
    // On failure the welcome window is shown, the document window is hidden and nothing is added
    // to the recent list.
    if (opened.isEmpty()) {
        QVERIFY(NewProject(ShowIfNew::No)->isVisible());
        QVERIFY(!w->isVisible());
        QVERIFY(::recentDocuments().isEmpty());
        return;
    }
    QVERIFY(w->isVisible());
    QVERIFY(!NewProject(ShowIfNew::No)->isVisible());
    QCOMPARE(w->windowTitle(), opened);
    QCOMPARE(w->editorText(), QStringLiteral("# Notes\n\nFrom the command line."));
    QCOMPARE(w->openFile().path(), path(opened));
    // When several files are named, only the first one opens and only it enters the recent list.
    QCOMPARE(::recentDocuments(), QStringList {path(opened)});
}

void TestOpenFromElsewhere::droppedFileOpens_data()
{
    QTest::addColumn<DropTarget>("target");
    QTest::newRow("on the editor") << DropTarget::Editor;
    QTest::newRow("on the preview") << DropTarget::Preview;
    QTest::newRow("on the document window's menu bar") << DropTarget::DocumentWindow;
    QTest::newRow("on the welcome window") << DropTarget::WelcomeWindow;
}

void TestOpenFromElsewhere::droppedFileOpens()
{
    QFETCH(DropTarget, target);
    QVERIFY(writeBytes(path(QStringLiteral("dropped.md")), "Dropped *here*."));
    QVERIFY(writeBytes(path(QStringLiteral("second.md")), "not this one"));
    // The window is fresh and holds no document, so the drop raises no save-changes question. Two
    // files are dragged, but only the first must open.
    auto *w = Window1(); // no document yet: nothing to save
    // For the welcome row the document window is hidden, so the drop itself has to bring the
    // document window up.
    if (target == DropTarget::WelcomeWindow)
        w->setVisible(false);

    const auto data
        = fileDrag({path(QStringLiteral("dropped.md")), path(QStringLiteral("second.md"))});
    const DropOutcome outcome = dragAndDrop(widgetFor(target), *data);
    QVERIFY(outcome.enterAccepted);
    QVERIFY(outcome.dropAccepted);
    QCOMPARE(outcome.action, Qt::CopyAction); // never a move: the source keeps its file

    // The drop's result is waited for, since it may be handled after the drop event returns.
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("dropped.md"));
    QCOMPARE(w->editorText(), QStringLiteral("Dropped *here*."));
    QVERIFY(w->isVisible());
    QVERIFY(!NewProject(ShowIfNew::No)->isVisible());
    // The dragged file's URL must not end up inserted as text.
    QVERIFY(!w->editorText().contains(QLatin1String("file:")));
    QVERIFY(QFile::exists(path(QStringLiteral("dropped.md"))));
}

void TestOpenFromElsewhere::dropAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<Dialogs::SaveChoice>("choice");
    QTest::newRow("don't save: the dropped file opens") << Dialogs::SaveChoice::DontSave;
    QTest::newRow("save: written, then it opens") << Dialogs::SaveChoice::Save;
    QTest::newRow("cancelled: the text stays") << Dialogs::SaveChoice::Cancelled;
}

void TestOpenFromElsewhere::dropAsksAboutUnsavedChanges()
{
    QFETCH(Dialogs::SaveChoice, choice);
    QVERIFY(writeBytes(path(QStringLiteral("current.md")), "old"));
    QVERIFY(writeBytes(path(QStringLiteral("dropped.md")), "dropped"));
    auto *w = Window1();
    // The window is bound to current.md so that a Save writes there. The typing that follows
    // leaves it unsaved, as its title confirms.
    w->document()->bindFile(FileItem(path(QStringLiteral("current.md"))));
    typeOver(w->TextArea1, QStringLiteral("my edits"));
    QCOMPARE(w->windowTitle(), QStringLiteral("current.md (Unsaved)"));

    bool asked = false;
    // The callback records that the question was asked. The test waits for it because the drop may
    // be handled later than dragAndDrop returns.
    fakeDialogs().expectSaveChanges(choice, [&asked] { asked = true; });
    const auto data = fileDrag({path(QStringLiteral("dropped.md"))});
    QVERIFY(dragAndDrop(w->TextArea1->viewport(), *data).dropAccepted);
    QTRY_VERIFY(asked);

    if (choice == Dialogs::SaveChoice::Cancelled) {
        QCOMPARE(w->windowTitle(), QStringLiteral("current.md (Unsaved)"));
        QCOMPARE(w->editorText(), QStringLiteral("my edits"));
        QCOMPARE(readBytes(path(QStringLiteral("current.md"))), QByteArray("old"));
        return;
    }
    QCOMPARE(w->windowTitle(), QStringLiteral("dropped.md"));
    QCOMPARE(w->editorText(), QStringLiteral("dropped"));
    // Save writes the edits into current.md before the dropped file opens, while Don't Save leaves
    // the old bytes untouched.
    QCOMPARE(readBytes(path(QStringLiteral("current.md"))),
             QByteArray(choice == Dialogs::SaveChoice::Save ? "my edits" : "old"));
}

void TestOpenFromElsewhere::droppedTextIsInserted()
{
    auto *w = Window1();
    // Plain text dropped on the editor is inserted, not treated as a document to open.
    w->TextArea1->setPlainText(QString());
    QMimeData text;
    text.setText(QStringLiteral("dropped words"));
    const DropOutcome outcome = dragAndDrop(w->TextArea1->viewport(), text);
    QVERIFY(outcome.dropAccepted);
    QCOMPARE(w->editorText(), QStringLiteral("dropped words"));

    // A link to a web page is text too: the editor takes the address.
    QMimeData link;
    // This drag carries both a URL and a text form with a leading space. The test checks only that
    // the address appears in the editor, not the exact text.
    link.setUrls({QUrl(QStringLiteral("https://example.org/page"))});
    link.setText(QStringLiteral(" https://example.org/page"));
    QVERIFY(dragAndDrop(w->TextArea1->viewport(), link).dropAccepted);
    QVERIFY2(w->editorText().contains(QLatin1String("https://example.org/page")),
             qPrintable(w->editorText()));
}

void TestOpenFromElsewhere::moveOnlyDragIsRefused()
{
    QVERIFY(writeBytes(path(QStringLiteral("moved.md")), "moved"));
    auto *w = Window1();
    const QString text = w->editorText();
    const QString title = w->windowTitle();
    const auto data = fileDrag({path(QStringLiteral("moved.md"))});
    // The drag offers only MoveAction, so it is refused at enter and the drop is refused too.
    const DropOutcome outcome = dragAndDrop(w->TextArea1->viewport(), *data, Qt::MoveAction);
    QVERIFY(!outcome.enterAccepted);
    QVERIFY(!outcome.dropAccepted);
    // Events are processed once so that any queued open would have run before the text and title
    // are compared.
    QCoreApplication::processEvents();
    QCOMPARE(w->editorText(), text);
    QCOMPARE(w->windowTitle(), title);
}

void TestOpenFromElsewhere::unreadableDropLeavesEverything()
{
    auto *welcome = NewProject();
    auto *w = Window1(ShowIfNew::No);
    w->setVisible(false);
    fakeDialogs().expectMessage(QStringLiteral("The selected file is not a text file."));
    // gone.md is never written, so the dropped file does not exist. The drop is still accepted,
    // and the result is the message instead of a document.
    const auto data = fileDrag({path(QStringLiteral("gone.md"))});
    QVERIFY(dragAndDrop(welcome->centralWidget(), *data).dropAccepted);
    // The message may arrive after the drop returns, so the test waits until exactly one is
    // recorded.
    QTRY_COMPARE(fakeDialogs().messages.size(), 1);
    QVERIFY(welcome->isVisible());
    QVERIFY(!w->isVisible());
}

void TestOpenFromElsewhere::recentDocuments()
{
    const FileItem prefs = settingsFileItem();
    QVERIFY(QDir().mkpath(prefs.parent().path()));
    // The settings file gets fixed content, so the later byte comparisons prove that the recent
    // list leaves it alone.
    QVERIFY(writeBytes(prefs.path(), "3\n1\nTrue\n25\n"));
    // Before anything is opened, the menu shows only the disabled placeholder, a separator and a
    // disabled Clear item.
    QCOMPARE(recentItems(), (QStringList {"NoRecentItem (off)", "-", "ClearRecentItem (off)"}));

    for (const char *name : {"a.md", "b & c.txt"}) {
        QVERIFY(writeBytes(path(QLatin1String(name)), name));
        // Each Open is answered with the file's path. The list puts the latest one first, so "b &
        // c.txt" leads.
        fakeDialogs().expectOpenFile(path(QLatin1String(name)));
        App()->OpenItem_Action();
    }
    const QStringList listed {path(QStringLiteral("b & c.txt")), path(QStringLiteral("a.md")),
                              QStringLiteral("-"), QStringLiteral("ClearRecentItem")};
    QCOMPARE(recentItems(), listed);
    QAction *first = recentItem(path(QStringLiteral("b & c.txt")));
    QVERIFY(first);
    // "&1" makes the entry's number its mnemonic, and the "&" in the file name is doubled to "&&"
    // so the menu shows it literally instead of underlining the next letter.
    QVERIFY2(first->text().startsWith(QLatin1String("&1 b && c.txt (")), qPrintable(first->text()));

    // Chosen from the menu: it opens and moves to the front.
    recentItem(path(QStringLiteral("a.md")))->trigger();
    QCOMPARE(Window1()->windowTitle(), QStringLiteral("a.md"));
    QCOMPARE(Window1()->editorText(), QStringLiteral("a.md"));
    QCOMPARE(::recentDocuments(),
             (QStringList {path(QStringLiteral("a.md")), path(QStringLiteral("b & c.txt"))}));

    // Kept in its own file; the settings file keeps its four lines.
    QVERIFY(recentDocumentsFileItem().exists());
    QCOMPARE(recentDocumentsFileItem().parent(), prefs.parent());
    QCOMPARE(readBytes(prefs.path()), QByteArray("3\n1\nTrue\n25\n"));

    // Clear Menu empties the list and the menu says so.
    QAction *clear = MenuBar1()->item(QStringLiteral("OpenRecentMenu"))->menu()->actions().last();
    QCOMPARE(clear->objectName(), QStringLiteral("ClearRecentItem"));
    clear->trigger();
    QVERIFY(::recentDocuments().isEmpty());
    QCOMPARE(recentItems(), (QStringList {"NoRecentItem (off)", "-", "ClearRecentItem (off)"}));
    QCOMPARE(readBytes(prefs.path()), QByteArray("3\n1\nTrue\n25\n"));
}

void TestOpenFromElsewhere::missingRecentDocumentLeavesTheList()
{
    QVERIFY(writeBytes(path(QStringLiteral("kept.md")), "kept"));
    // gone.md is remembered without ever being written, so choosing it from the menu must fail.
    rememberRecentDocument(path(QStringLiteral("gone.md")));
    rememberRecentDocument(path(QStringLiteral("kept.md")));
    auto *welcome = NewProject();

    fakeDialogs().expectMessage(QStringLiteral("The selected file is not a text file."));
    QAction *gone = recentItem(path(QStringLiteral("gone.md")));
    QVERIFY(gone);
    gone->trigger();
    // messages.value(0) yields an empty string when no message was recorded, so a missing message
    // fails the check instead of indexing past the end.
    QVERIFY2(fakeDialogs().messages.value(0).contains(path(QStringLiteral("gone.md"))),
             qPrintable(fakeDialogs().messages.value(0)));
    QVERIFY(welcome->isVisible());
    // A failed entry is dropped from the list, and the other entries stay.
    QCOMPARE(::recentDocuments(), QStringList {path(QStringLiteral("kept.md"))});
    QCOMPARE(recentItems(),
             (QStringList {path(QStringLiteral("kept.md")), "-", "ClearRecentItem"}));
}

void TestOpenFromElsewhere::readOnlySettingsFolderStillOpens()
{
    // The list cannot be written (its file and folder refuse changes): the document opens all
    // the same, without a dialog about the list (standard error says why), and the list keeps
    // what it had.
    rememberRecentDocument(path(QStringLiteral("earlier.md")));
    // A snapshot of the list file, to show later that the failed write left its bytes as they
    // were.
    const QByteArray before = readBytes(recentDocumentsFileItem().path());
    QVERIFY(writeBytes(path(QStringLiteral("notes.md")), "notes"));
    {
        // The inner block bounds the two read-only guards, and the final check of the list runs
        // after the block has ended.
        hostilefs::ReadOnly lockedFile(recentDocumentsFileItem().path());
        hostilefs::ReadOnly lockedFolder(recentDocumentsFileItem().parent().path());
        // Where the file system will not lock the file or folder, the test is skipped, and both
        // error texts are given as the reason.
        if (!lockedFile.ok() || !lockedFolder.ok())
            QSKIP(qPrintable(QStringLiteral("cannot make a file read-only here: ")
                             + lockedFile.error() + lockedFolder.error()));
        App()->openStartFiles({path(QStringLiteral("notes.md"))});
        QCOMPARE(Window1()->windowTitle(), QStringLiteral("notes.md"));
        QCOMPARE(Window1()->editorText(), QStringLiteral("notes"));
        // The list file keeps exactly its earlier bytes, even though notes.md was opened.
        QCOMPARE(readBytes(recentDocumentsFileItem().path()), before);
    }
    // The list still holds only earlier.md, so the document that opened during the lock was not
    // added.
    QCOMPARE(::recentDocuments(), QStringList {path(QStringLiteral("earlier.md"))});
}

QW_GUI_TEST_MAIN(TestOpenFromElsewhere)
#include "tst_openfromelsewhere.moc"
