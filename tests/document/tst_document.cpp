/*
 * Drives a real document window through the application. Each test starts from resetApplication
 * and a fresh temporary folder, and cleanup runs the dialog check. openedDocument writes a file
 * only when it is absent and loads the given bytes into the window's document. The tests then
 * judge the results from the disk, through readBytes and stat, and from the window's bars and
 * title. Recovery copies are found as "*.recovery" files in the application's recovery store
 * folder. hostilefs helpers provide a read-only folder or a small full disk, and the test skips
 * when a helper reports it cannot.
 */
#include "app/newproject.h"
#include "document/document.h"
#include "document/longlines.h"
#include "document/previewpane.h"
#include "document/recoverystore.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"
#include "hostilefs.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

#include <sys/stat.h>
#include <unistd.h>

// The open document as a writer relies on it: saving keeps the file what it was (links,
// permissions, long names), another program's change is noticed, and unsaved text survives a
// crash.
class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveKeepsTheFileAsItWas_data();
    void saveKeepsTheFileAsItWas();
    void anotherProgramsChangeIsNoticed_data();
    void anotherProgramsChangeIsNoticed();
    void ownSaveIsNotAChange();
    void saveOntoAChangedFileAsksFirst_data();
    void saveOntoAChangedFileAsksFirst();
    void recoveryCopyFollowsTheUnsavedText();
    void recoveryAfterAKill_data();
    void recoveryAfterAKill();
    void quitCancelledKeepsEverything();
    void aHugeLineIsShownBrokenAndSavedWhole();
    void sessionEnd_data();
    void sessionEnd();
    void failedSaveIsNotAChange_data();
    void failedSaveIsNotAChange();
    void latin1DocumentBecomesUtf8Once_data();
    void latin1DocumentBecomesUtf8Once();
    void liveCopyIsWhatSaveWrites_data();
    void liveCopyIsWhatSaveWrites();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Returns the window with the file at path(name) loaded, from both the decoded text and the
    // raw bytes.
    class Window1 *openedDocument(const QString &name, const QByteArray &bytes);
    // Names only, without the folder. Callers prefix the store's folder to read a copy.
    QStringList recoveryCopies() const;

    // Replaced in each init. Dropping the previous QTemporaryDir removes that test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDocument::init()
{
    resetApplication();
    // Every test gets an empty folder, so listings such as the dot-file check see only this test's
    // files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDocument::cleanup()
{
    QW_VERIFY_DIALOGS();
}

class Window1 *TestDocument::openedDocument(const QString &name, const QByteArray &bytes)
{
    // A file the test prepared, such as a link, a hard link or a private file, is kept as it is,
    // not rewritten.
    if (!QFileInfo::exists(path(name)))
        writeBytes(path(name), bytes);
    auto *w = Window1();
    const FileItem file(path(name));
    // The raw bytes are kept beside the text. The tests below show that an unedited save writes
    // exactly these bytes back.
    w->document()->load(file, *decodeDocument(bytes), bytes);
    return w;
}

QStringList TestDocument::recoveryCopies() const
{
    // Only regular files are listed, so the folder's other entries never count as copies.
    return QDir(App()->recoveryStore()->folder())
        .entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

void TestDocument::saveKeepsTheFileAsItWas_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("a name of 255 bytes") << QStringLiteral("long name");
    QTest::newRow("a writable file in a read-only folder") << QStringLiteral("read-only folder");
    QTest::newRow("a file with two hard links") << QStringLiteral("hard link");
    QTest::newRow("a private file (0600)") << QStringLiteral("private");
    QTest::newRow("a symbolic link") << QStringLiteral("symlink");
}

void TestDocument::saveKeepsTheFileAsItWas()
{
    QFETCH(QString, situation);
    QString name = QStringLiteral("doc.md");
    // 252 'n' plus ".md" is 255 bytes, the longest file name most Linux file systems allow.
    if (situation == QLatin1String("long name"))
        name = QString(252, QLatin1Char('n')) + QStringLiteral(".md");
    const QString doc = path(name);
    QVERIFY(writeBytes(doc, "old"));
    const QString other = path(QStringLiteral("other name.md"));
    // The hard link gives the same inode a second name. Checking both the inode and "other
    // name.md" afterwards requires the save to write into the existing file, not to replace it.
    if (situation == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(doc).constData(), QFile::encodeName(other).constData()),
                 0);
    if (situation == QLatin1String("private"))
        QVERIFY(QFile::setPermissions(doc, QFile::ReadOwner | QFile::WriteOwner));
    QString opened = doc;
    // The document is opened through link.md, while the checks stat and read the target doc.
    if (situation == QLatin1String("symlink")) {
        opened = path(QStringLiteral("link.md"));
        QVERIFY(QFile::link(doc, opened));
    }
    std::unique_ptr<hostilefs::ReadOnly> readOnly;
    if (situation == QLatin1String("read-only folder")) {
        // With the folder read-only, the save cannot create anything beside the document and must
        // still succeed.
        readOnly = std::make_unique<hostilefs::ReadOnly>(m_dir->path());
        if (!readOnly->ok())
            QSKIP(qPrintable(readOnly->error()));
    }
    // Taken before opening, so the mode, owner and group can be compared after the save.
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(doc).constData(), &before), 0);

    auto *w = openedDocument(QFileInfo(opened).fileName(), "old");
    typeOver(w->TextArea1, QStringLiteral("new words"));
    // document()->save() returns a message, and an empty string means success. session()->save()
    // used elsewhere returns a bool.
    QCOMPARE(w->document()->save(), QString());
    // Gives the folder its write permission back before the checks.
    readOnly.reset();

    QCOMPARE(readBytes(doc), QByteArray("new words"));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(doc).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (situation == QLatin1String("hard link")) {
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(readBytes(other), QByteArray("new words"));
    }
    if (situation == QLatin1String("symlink"))
        QVERIFY(QFileInfo(opened).isSymLink());
    // No staging or safety file is left beside the document.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : left)
        QVERIFY2(!entry.startsWith(QLatin1Char('.')), qPrintable(entry));
}

void TestDocument::anotherProgramsChangeIsNoticed_data()
{
    QTest::addColumn<QString>("change"); // "rewrite", "replace", "delete"
    QTest::addColumn<QString>("button"); // "reloadButton", "keepMineButton"
    QTest::newRow("rewritten, Reload")
        << QStringLiteral("rewrite") << QStringLiteral("reloadButton");
    QTest::newRow("replaced by rename, Reload")
        << QStringLiteral("replace") << QStringLiteral("reloadButton");
    QTest::newRow("rewritten, Keep Mine")
        << QStringLiteral("rewrite") << QStringLiteral("keepMineButton");
    QTest::newRow("deleted, Keep Mine")
        << QStringLiteral("delete") << QStringLiteral("keepMineButton");
}

void TestDocument::anotherProgramsChangeIsNoticed()
{
    QFETCH(QString, change);
    QFETCH(QString, button);
    // The file holds "mine" on disk and in the editor, so any later difference comes from the
    // change made below.
    auto *w = openedDocument(QStringLiteral("shared.md"), "mine");
    w->show();
    auto *bar = w->findChild<QWidget *>(QStringLiteral("diskChangeBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    // Three kinds of outside change: rewriting in place, renaming a new file over the path so the
    // path gets another inode, and deleting.
    if (change == QLatin1String("rewrite")) {
        QVERIFY(writeBytes(path(QStringLiteral("shared.md")), "theirs, longer"));
    } else if (change == QLatin1String("replace")) {
        QVERIFY(writeBytes(path(QStringLiteral("new.tmp")), "theirs, longer"));
        QVERIFY(::rename(QFile::encodeName(path(QStringLiteral("new.tmp"))).constData(),
                         QFile::encodeName(path(QStringLiteral("shared.md"))).constData())
                == 0);
    } else {
        QVERIFY(QFile::remove(path(QStringLiteral("shared.md"))));
    }
    // The watcher's notice arrives through the event loop, so the bar is polled for.
    QTRY_VERIFY(bar->isVisible());
    auto *reload = bar->findChild<QPushButton *>(QStringLiteral("reloadButton"));
    // After a delete there is nothing to reload, so only Keep Mine is offered.
    QCOMPARE(reload->isVisible(), change != QLatin1String("delete"));

    QTest::mouseClick(bar->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    // Reload replaces the editor's text with the disk's and leaves no Unsaved mark.
    if (button == QLatin1String("reloadButton")) {
        QCOMPARE(w->editorText(), QStringLiteral("theirs, longer"));
        QCOMPARE(w->windowTitle(), QStringLiteral("shared.md"));
        return;
    }
    // Keep Mine: the editor's text is unsaved, and Save writes it without asking again.
    QCOMPARE(w->editorText(), QStringLiteral("mine"));
    QCOMPARE(w->windowTitle(), QStringLiteral("shared.md (Unsaved)"));
    QVERIFY(w->session()->save());
    // The file gets the editor's text back even after a delete, and no question is asked on the
    // way.
    QCOMPARE(readBytes(path(QStringLiteral("shared.md"))), QByteArray("mine"));
}

void TestDocument::ownSaveIsNotAChange()
{
    auto *w = openedDocument(QStringLiteral("own.md"), "first");
    w->show();
    auto *bar = w->findChild<QWidget *>(QStringLiteral("diskChangeBar"));
    // Three edits, each saved at once, give the watcher several writes of the program's own to
    // report.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(w->TextArea1, QStringLiteral("x"));
        App()->SaveItem_Action();
    }
    // The watcher's notices of our own writes have arrived by the time the page is there.
    QTRY_VERIFY(QFile::exists(path(QStringLiteral("own.html"))));
    QTest::qWait(0);
    // Runs any notice still queued, so a late one would have shown the bar before the check.
    QCoreApplication::processEvents();
    QVERIFY(!bar->isVisible());
    // Each "x" follows the loaded text, giving "first" plus three x's.
    QCOMPARE(readBytes(path(QStringLiteral("own.md"))), QByteArray("firstxxx"));
}

void TestDocument::saveOntoAChangedFileAsksFirst_data()
{
    QTest::addColumn<int>("answer"); // 0: Save Anyway, 1: Cancel, -1: Escape
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("Save Anyway writes mine") << 0 << QByteArray("mine, edited");
    QTest::newRow("Cancel keeps theirs") << 1 << QByteArray("theirs");
    QTest::newRow("Escape keeps theirs") << -1 << QByteArray("theirs");
}

void TestDocument::saveOntoAChangedFileAsksFirst()
{
    QFETCH(int, answer);
    auto *w = openedDocument(QStringLiteral("race.md"), "mine");
    typeOver(w->TextArea1, QStringLiteral("mine, edited"));
    // Another program writes after the edit, so the save finds the file no longer as loaded.
    QVERIFY(writeBytes(path(QStringLiteral("race.md")), "theirs"));
    // The fake dialog expects a question whose text contains this phrase and answers with the
    // row's index.
    fakeDialogs().expectChoice(answer, QStringLiteral("changed by another program"));
    App()->SaveItem_Action();
    QTEST(readBytes(path(QStringLiteral("race.md"))), "onDisk");
    // Only Save Anyway clears the Unsaved mark. The editor keeps the edit in every case.
    QCOMPARE(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")), answer != 0);
    QCOMPARE(w->editorText(), QStringLiteral("mine, edited"));
}

void TestDocument::recoveryCopyFollowsTheUnsavedText()
{
    auto *w = openedDocument(QStringLiteral("draft.md"), "saved");
    // An unedited document has no copy.
    QVERIFY(recoveryCopies().isEmpty());
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed "));
    // The copy is written some time after typing, so it is waited for for up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(recoveryCopies().size(), 1, 10000);
    const QString folder = App()->recoveryStore()->folder();
    const QString copy = folder + QLatin1Char('/') + recoveryCopies().first();
    // Only the end of the copy is checked, so the copy may hold more than the text before it.
    QTRY_VERIFY(readBytes(copy).endsWith("savedtyped "));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
    // The copy is readable only by its owner, and so is the folder that holds it.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    // The program still runs: its own copy is no orphan.
    QVERIFY(RecoveryStore::findOrphans(folder).isEmpty());

    App()->SaveItem_Action();
    // flush runs the pending removal before the folder is listed.
    App()->recoveryStore()->flush();
    QVERIFY(recoveryCopies().isEmpty());

    // Declined changes go too.
    QTest::keyClicks(w->TextArea1, QStringLiteral("more "));
    QTRY_COMPARE_WITH_TIMEOUT(recoveryCopies().size(), 1, 10000);
    // Don't Save on close discards the text, and the copy with it.
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    App()->CloseItem_Action();
    App()->recoveryStore()->flush();
    QVERIFY(recoveryCopies().isEmpty());
}

void TestDocument::recoveryAfterAKill_data()
{
    QTest::addColumn<int>("answer"); // 0: Restore, 1: Discard, -1: dismissed
    QTest::newRow("Restore") << 0;
    QTest::newRow("Discard") << 1;
    QTest::newRow("dismissed: asked again next time") << -1;
}

void TestDocument::recoveryAfterAKill()
{
    QFETCH(int, answer);
    const QString folder = App()->recoveryStore()->folder();
    QVERIFY(writeBytes(path(QStringLiteral("lost.md")), "on disk"));
    QProcess writer;
    // The recovery writer program writes a copy for lost.md into the store's folder and then kills
    // itself. That leaves an orphan whose lock no running process holds.
    writer.start(QStringLiteral(QW_RECOVERY_WRITER),
                 {folder, path(QStringLiteral("lost.md")), QStringLiteral("unsaved \u00e9 words")});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit); // killed, as in a crash

    fakeDialogs().expectChoice(answer, QStringLiteral("lost.md"));
    // offerRecovery returns true only for Restore.
    QCOMPARE(App()->offerRecovery(), answer == 0);
    // Restore and Discard both use up the orphan. A dismissed question keeps it for the next
    // start.
    QCOMPARE(RecoveryStore::findOrphans(folder).size(), answer == -1 ? 1 : 0);
    if (answer != 0) {
        // Neither Discard nor dismissal leaves a document window showing.
        QVERIFY(!existingWindow1() || !existingWindow1()->isVisible());
        return;
    }
    auto *w = Window1();
    QVERIFY(w->isVisible());
    QCOMPARE(w->editorText(), QStringLiteral("unsaved \u00e9 words"));
    QCOMPARE(w->windowTitle(), QStringLiteral("lost.md (Unsaved)"));
    // Restoring changes nothing on disk. The file keeps its bytes until a save.
    QCOMPARE(readBytes(path(QStringLiteral("lost.md"))), QByteArray("on disk"));
    App()->SaveItem_Action();
    // The saved é is written as its two UTF-8 bytes.
    QCOMPARE(readBytes(path(QStringLiteral("lost.md"))), QByteArray("unsaved \xC3\xA9 words"));
}

void TestDocument::quitCancelledKeepsEverything()
{
    auto *w = openedDocument(QStringLiteral("q.md"), "saved");
    w->show();
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed "));
    // Watches for the application's aboutToQuit signal, which would show that quitting went ahead.
    QSignalSpy quitting(App(), &QCoreApplication::aboutToQuit);
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::Cancelled);
    App()->quitProgram();
    // Lets any queued quit run, so an empty spy means quitting was really stopped.
    QCoreApplication::processEvents();
    QVERIFY(quitting.isEmpty());
    QVERIFY(!App()->isQuitting());
    QVERIFY(w->isVisible());
    QCOMPARE(w->editorText(), QStringLiteral("savedtyped "));
}

void TestDocument::aHugeLineIsShownBrokenAndSavedWhole()
{
    QByteArray line;
    // The line is made at least twice the limit, so it must be split into several pieces.
    while (line.size() < 2 * kLongLineLimit)
        line += "word after word, ";
    // CRLF line ends give four blocks once whole: "# Head", the long line, "end", and the empty
    // block after the last line end.
    const QByteArray bytes = "# Head\r\n" + line + "\r\nend\r\n";
    auto *w = openedDocument(QStringLiteral("long.md"), bytes);
    w->show();
    auto *bar = w->findChild<QWidget *>(QStringLiteral("longLinesBar"));
    QVERIFY(bar);
    QVERIFY(bar->isVisibleTo(w));
    // While the line is shown in pieces, the editor refuses edits.
    QVERIFY(w->TextArea1->isReadOnly());
    // The editor shows pieces, the document is still the file's text.
    QVERIFY(w->TextArea1->document()->blockCount() > 4);
    for (QTextBlock block = w->TextArea1->document()->begin(); block.isValid();
         block = block.next())
        QVERIFY(block.length() - 1 <= kLongLineLimit);
    // editorText joins the pieces back and shows the line ends as LF. The bytes are all ASCII, so
    // reading them as Latin-1 changes nothing else.
    QCOMPARE(w->editorText(), QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), "\n"));

    // Keys change nothing; an unedited save writes the file's own bytes.
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed"));
    QVERIFY(!w->document()->isModified());
    QVERIFY(w->session()->save());
    // The unedited save writes the original bytes, CRLF line ends included.
    QCOMPARE(readBytes(path(QStringLiteral("long.md"))), bytes);

    // Edit Anyway: the whole lines, editable, and what is typed is saved with them.
    auto *editAnyway = w->findChild<QPushButton *>(QStringLiteral("editAnywayButton"));
    QVERIFY(editAnyway);
    editAnyway->click();
    QVERIFY(!bar->isVisibleTo(w));
    QVERIFY(!w->TextArea1->isReadOnly());
    // Edit Anyway brings back the four whole blocks.
    QCOMPARE(w->TextArea1->document()->blockCount(), 4);
    QVERIFY(!w->document()->isModified());
    w->TextArea1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->TextArea1, QStringLiteral("more"));
    QVERIFY(w->document()->isModified());
    QVERIFY(w->session()->save());
    // "more" lands after the final CRLF, and the CRLF ends of the file are kept.
    QCOMPARE(readBytes(path(QStringLiteral("long.md"))), bytes + "more");

    // Another document brings no bar with it.
    openedDocument(QStringLiteral("short.md"), "short");
    QVERIFY(!bar->isVisibleTo(w));
    // Loading another document clears the long-line state: the bar is hidden and the editor is
    // writable again.
    QVERIFY(!w->TextArea1->isReadOnly());
}

void TestDocument::sessionEnd_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<int>("answer"); // a Dialogs::SaveChoice, or -1 when nothing is asked
    QTest::addColumn<bool>("goesOn"); // the session may end
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("asked, Save") << true << int(Dialogs::SaveChoice::Save) << true
                                 << QByteArray("savedtyped ");
    QTest::newRow("asked, Don't Save")
        << true << int(Dialogs::SaveChoice::DontSave) << true << QByteArray("saved");
    QTest::newRow("asked, cancelled: the logout is cancelled")
        << true << int(Dialogs::SaveChoice::Cancelled) << false << QByteArray("saved");
    QTest::newRow("no question allowed: a recovery copy")
        << false << -1 << true << QByteArray("saved");
}

void TestDocument::sessionEnd()
{
    QFETCH(bool, mayAsk);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    auto *w = openedDocument(QStringLiteral("s.md"), "saved");
    w->show();
    QTest::keyClicks(w->TextArea1, QStringLiteral("typed "));
    if (answer >= 0)
        fakeDialogs().expectSaveChanges(Dialogs::SaveChoice(answer));
    // commitDocument returns whether the session may end. With mayAsk false it asks nothing and
    // leaves the text in a recovery copy.
    QCOMPARE(App()->commitDocument(mayAsk), goesOn);
    QTEST(readBytes(path(QStringLiteral("s.md"))), "onDisk");
    App()->recoveryStore()->flush();
    // Saved or declined text leaves no copy; text that could not be asked about is in one.
    if (goesOn)
        QCOMPARE(recoveryCopies().size(), mayAsk ? 0 : 1);
    if (!mayAsk)
        QVERIFY(readBytes(App()->recoveryStore()->folder() + QLatin1Char('/')
                          + recoveryCopies().first())
                    .endsWith("savedtyped "));
    if (!goesOn)
        QCOMPARE(w->editorText(), QStringLiteral("savedtyped "));
    // The program can still show its welcome window afterwards.
    QVERIFY(!App()->isQuitting());
}

void TestDocument::latin1DocumentBecomesUtf8Once_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("saved"); // after typing the euro sign at the end
    QTest::addColumn<QString>("shown"); // the editor's text after the save
    QTest::addColumn<QString>("detail"); // in the message that tells of it
    QTest::newRow("mixed: UTF-8 parts kept, stray bytes encoded")
        << QByteArray("caf\xC3\xA9 \xE9\xE8\xFF\n")
        << QByteArray("caf\xC3\xA9 \xC3\xA9\xC3\xA8\xC3\xBF\n\xE2\x82\xAC")
        << QStringLiteral("caf\u00E9 \u00E9\u00E8\u00FF\n\u20AC")
        << QStringLiteral("now show as the characters");
    QTest::newRow("plain Latin-1")
        << QByteArray("caf\xE9\n") << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC")
        << QStringLiteral("caf\u00E9\n\u20AC") << QStringLiteral("cannot hold \u201c\u20AC\u201d.");
}

void TestDocument::latin1DocumentBecomesUtf8Once()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, saved);
    QFETCH(QString, shown);
    QFETCH(QString, detail);
    auto *w = openedDocument(QStringLiteral("mixed.md"), original);
    QTextCursor end = w->TextArea1->textCursor();
    end.movePosition(QTextCursor::End);
    // The euro sign has no Latin-1 form, so this save must change the encoding.
    end.insertText(QStringLiteral("\u20AC"));
    fakeDialogs().expectMessage(QStringLiteral("\u201cmixed.md\u201d is now saved as UTF-8."));
    QVERIFY(w->session()->save());
    QW_VERIFY_DIALOGS();
    // value(0) gives an empty string when no message was recorded, so a missing message fails here
    // rather than crashing.
    QVERIFY2(fakeDialogs().messages.value(0).contains(detail),
             qPrintable(fakeDialogs().messages.value(0)));
    QCOMPARE(readBytes(path(QStringLiteral("mixed.md"))), saved);
    // The document's text now matches what was written, so the next save does not convert again.
    QCOMPARE(w->document()->text(), shown);
    QCOMPARE(w->windowTitle(), QStringLiteral("mixed.md"));
    // Saved again, with one more edit: the same bytes and that edit, nothing encoded twice, and
    // nothing more to tell.
    end = w->TextArea1->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("!"));
    QVERIFY(w->session()->save());
    QCOMPARE(readBytes(path(QStringLiteral("mixed.md"))), saved + "!");
}

// A save that fails on a full disk: written in place (a file with two hard links) and undone,
// or through a staging file that never replaced the file. Either way the file holds the old
// text, the editor the new one, and the program's own attempt raises no "changed by another
// program" bar whose Reload would drop the edits; another program's change afterwards still
// does.
void TestDocument::failedSaveIsNotAChange_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("in place, undone") << true;
    QTest::newRow("through a staging file") << false;
}

void TestDocument::failedSaveIsNotAChange()
{
    QFETCH(bool, hardLink);
    // A small file system that fill() then packs full. The test skips where it cannot be made.
    hostilefs::SmallDisk disk(64);
    if (!disk.ok())
        QSKIP(qPrintable(disk.error()));
    const QString doc = disk.path() + QStringLiteral("/doc.md");
    QVERIFY(writeBytes(doc, "old text"));
    // With a second link, the save writes in place. Without one, it goes through a staging file.
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(doc).constData(),
                        QFile::encodeName(disk.path() + QStringLiteral("/other.md")).constData()),
                 0);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(doc).constData(), &before), 0);
    // The disk is filled after the file exists, so only the save's new data lacks room.
    disk.fill();

    auto *w = Window1();
    w->document()->load(FileItem(doc), *decodeDocument("old text"), "old text");
    w->show();
    auto *bar = w->findChild<QWidget *>(QStringLiteral("diskChangeBar"));
    QVERIFY(bar);
    // 200000 characters are far more than the full disk can take.
    const QString typed(200000, QLatin1Char('w'));
    typeOver(w->TextArea1, typed);
    // The failure names the file and offers Save As; Cancel keeps the text in the editor.
    fakeDialogs().expectChoice(1, FileItem(doc).nativePath());
    // The failed save returns false and leaves the document modified.
    QVERIFY(!w->session()->save());
    QW_VERIFY_DIALOGS();

    QCOMPARE(readBytes(doc), QByteArray("old text"));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(doc).constData(), &after), 0);
    // The modification time, unchanged to the nanosecond, shows the file was left as it was.
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QVERIFY(!w->document()->changedOnDisk());
    // Delivers any watcher notice caused by the attempt before the bar is checked.
    QCoreApplication::processEvents();
    QVERIFY(!bar->isVisible());
    QCOMPARE(w->editorText(), typed);
    QVERIFY(w->document()->isModified());

    // The watcher still tells another program's change.
    QVERIFY(QFile::remove(disk.path() + QStringLiteral("/.filler")));
    QVERIFY(writeBytes(doc, "theirs"));
    QTRY_VERIFY(bar->isVisible());
}

void TestDocument::liveCopyIsWhatSaveWrites_data()
{
    // The file's bytes, and the text typed over its first word (null for no edit).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    // A null QString means no edit is made, which isNull tells apart from an empty string.
    QTest::newRow("unedited: the file's own bytes") << QByteArray("one\r\ntwo\r\n") << QString();
    QTest::newRow("line ends of the file kept")
        << QByteArray("one\r\ntwo\r\n") << QStringLiteral("first\nnew line");
    QTest::newRow("no-break space and line separator kept")
        << QByteArray("one two\n") << QStringLiteral("a\u00a0b\u2028c");
    QTest::newRow("a Latin-1 document")
        << QByteArray("one caf\xe9\n") << QStringLiteral("d\u00e9j\u00e0");
    QTest::newRow("a Latin-1 document gaining a character it cannot hold")
        << QByteArray("one caf\xe9\n") << QStringLiteral("\u20ac");
    QByteArray big;
    // 20000 lines make the document large enough to be held in many pieces.
    for (int i = 0; i < 20000; ++i)
        big += "one line of a longer document, " + QByteArray::number(i) + "\n";
    QTest::newRow("a document of many pieces") << big << QStringLiteral("first");
}

void TestDocument::liveCopyIsWhatSaveWrites()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    auto *w = openedDocument(QStringLiteral("live.md"), bytes);
    if (!typed.isNull()) {
        // find selects the first "one", so insertText replaces it with the row's text.
        QTextCursor cursor = w->TextArea1->document()->find(QStringLiteral("one"));
        cursor.insertText(typed);
        // And a key at the very end, where the document's last block ends.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("!"));
    }
    const std::function<QByteArray()> later = w->document()->bytesToWriteLater();
    // Both forms are taken before the edit below. later is only called after that edit.
    const QByteArray now = w->document()->bytesToWrite();
    // An edit after it was taken: the copy is the text as it was.
    QTextCursor(w->TextArea1->document()).insertText(QStringLiteral("after "));
    // Equal bytes show the deferred copy was taken when asked for, not when called.
    QCOMPARE(later(), now);
    if (typed.isNull())
        QCOMPARE(now, bytes);
}

QW_GUI_TEST_MAIN(TestDocument)
#include "tst_document.moc"
