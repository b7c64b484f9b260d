/*
 * Tests that pictures dropped or pasted into the editor become Markdown links, driving the real
 * document window with its dialogs scripted. Each test starts from init, which resets the
 * application and makes a fresh temporary folder holding "book/my pics" and "elsewhere".
 * documentWindow then gives an editor holding "See " with the caret at its end, so every expected
 * result is "See " followed by what was inserted. A drop or paste follows, and the test compares
 * the editor text and the files on disk. Any dialog answer is registered with fakeDialogs before
 * the action, and cleanup empties the clipboard before running the dialog check.
 */
#include "app/menubar1.h"
#include "document/document.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "dropevents.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

// Pictures dropped or pasted into the editor, through the real document window and its
// editor, with the dialogs scripted.
class TestPictureInsert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void droppedPicturesAreLinked_data();
    void droppedPicturesAreLinked();
    void droppedDocumentsStillOpen();
    void pastedPictureFileIsLinked_data();
    void pastedPictureFileIsLinked();
    void pastedBitmapBecomesAFreshPng();
    void pastedTextIsStillText();
    void previewShowsTheLinkedPicture();

private:
    // Names resolve against the folder made in init, so each row sees only the files it writes
    // itself.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A document "book/notes.md" (or none) whose editor holds "See " with the caret at its end.
    class Window1 *documentWindow(bool withFile);
    void drop(class Window1 *w, const QMimeData &data);

    // Replaced in every init; assigning a new QTemporaryDir destroys the old one, which removes
    // its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A 3-by-2 picture of one colour, encoded as PNG in memory. Red and blue give different bytes for
// the file comparisons, and the width of 3 is what the preview test reads back as naturalWidth.
QByteArray pngBytes(const QColor &colour)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TestPictureInsert::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The blank in "my pics" makes the inserted link show the %20 encoding.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("book/my pics")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("elsewhere")));
}

void TestPictureInsert::cleanup()
{
    // Keeps a picture or file list on the clipboard from being pasted by the next test.
    QGuiApplication::clipboard()->clear();
    QW_VERIFY_DIALOGS();
}

class Window1 *TestPictureInsert::documentWindow(bool withFile)
{
    // With a file, the document is saved as book/notes.md holding "See "; without one, "See " is
    // typed into an unnamed document, which leaves it unsaved.
    class Window1 *w = withFile
        ? windowHoldingSavedText(path(QStringLiteral("book/notes.md")), "See ")
        : Window1();
    if (!w)
        return nullptr;
    if (!withFile)
        typeOver(w->TextArea1, QStringLiteral("See "));
    // Putting the caret at the end makes the insertion land after "See ".
    QTextCursor end = w->TextArea1->textCursor();
    end.movePosition(QTextCursor::End);
    w->TextArea1->setTextCursor(end);
    // Focus is needed for the Paste key sequence to act, and droppedPicturesAreLinked checks that
    // the editor still has it after the drop.
    w->TextArea1->setFocus();
    return w;
}

void TestPictureInsert::drop(class Window1 *w, const QMimeData &data)
{
    // At the end of the text, where the caret is, as the user drops it.
    const DropOutcome outcome
        = dragAndDrop(w->TextArea1->viewport(), data, w->TextArea1->cursorRect().center());
    QVERIFY(outcome.enterAccepted);
    QVERIFY(outcome.dropAccepted);
    // A move action would let the drag source delete the picture it offered.
    QCOMPARE(outcome.action, Qt::CopyAction); // read, never moved away
}

void TestPictureInsert::droppedPicturesAreLinked_data()
{
    // Pictures are made under the test folder: "book/" holds the document, "elsewhere/" is
    // outside it. "images/" means book/images/.
    QTest::addColumn<QStringList>("pictures");
    // "same" writes red bytes, identical to the dropped picture, to book/images/cat.png before the
    // drop; "other" writes blue bytes there.
    QTest::addColumn<QString>("alreadyInImages"); // "same", "other" or empty
    QTest::addColumn<int>("copyAnswer"); // -2: no question; 0: Copy; 1: Cancel
    QTest::addColumn<QString>("inserted");
    QTest::newRow("beside the document")
        << QStringList {"book/cat.png"} << QString() << -2 << QStringLiteral("![cat](cat.png)");
    QTest::newRow("below it, blanks in the names")
        << QStringList {"book/my pics/a cat.png"} << QString() << -2
        << QStringLiteral("![a cat](my%20pics/a%20cat.png)");
    QTest::newRow("from elsewhere, copied") << QStringList {"elsewhere/cat.png"} << QString() << 0
                                            << QStringLiteral("![cat](images/cat.png)");
    QTest::newRow("from elsewhere, cancelled")
        << QStringList {"elsewhere/cat.png"} << QString() << 1 << QString();
    // The existing cat.png differs, so the copy is named cat-2.png and its alt text follows the
    // new file name.
    QTest::newRow("from elsewhere, another picture of that name in images")
        << QStringList {"elsewhere/cat.png"} << QStringLiteral("other") << 0
        << QStringLiteral("![cat-2](images/cat-2.png)");
    // The bytes match, so the existing copy is linked and no cat-2.png is made.
    QTest::newRow("from elsewhere, copied before")
        << QStringList {"elsewhere/cat.png"} << QStringLiteral("same") << 0
        << QStringLiteral("![cat](images/cat.png)");
    // Two pictures give one link per line in drop order, and a single scripted answer serves the
    // one from elsewhere.
    QTest::newRow("two, one from elsewhere")
        << QStringList {"book/dog.png", "elsewhere/cat.png"} << QString() << 0
        << QStringLiteral("![dog](dog.png)\n![cat](images/cat.png)");
}

void TestPictureInsert::droppedPicturesAreLinked()
{
    QFETCH(QStringList, pictures);
    QFETCH(QString, alreadyInImages);
    QFETCH(int, copyAnswer);
    QFETCH(QString, inserted);
    const QByteArray red = pngBytes(Qt::red);
    QStringList paths;
    for (const QString &picture : pictures) {
        QVERIFY(writeBytes(path(picture), red));
        paths << path(picture);
    }
    // Destination of any copy of elsewhere/cat.png, and also the file placed in advance for the
    // alreadyInImages rows.
    const QString copied = path(QStringLiteral("book/images/cat.png"));
    if (!alreadyInImages.isEmpty()) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("book/images"))));
        QVERIFY(writeBytes(copied,
                           alreadyInImages == QLatin1String("same") ? red : pngBytes(Qt::blue)));
    }
    auto *w = documentWindow(true);
    QVERIFY(w);
    // Registered before the drop, because the question is only asked after the drop has returned.
    if (copyAnswer != -2)
        fakeDialogs().expectChoice(copyAnswer, QStringLiteral("outside the document's folder"));
    const auto data = fileDrag(paths);
    drop(w, *data);
    // The question comes once the drop has ended.
    QTRY_VERIFY2(fakeDialogs().problems().isEmpty(), qPrintable(fakeDialogs().problems()));
    QTRY_COMPARE(w->editorText(), QStringLiteral("See ") + inserted);
    QVERIFY(w->TextArea1->hasFocus());

    // The picture in the link is the dropped one; what was there is never overwritten.
    if (copyAnswer == 0) {
        // The cat-2 row links book/images/cat-2.png; the other copied rows link cat.png.
        const QString linked = inserted.contains(QLatin1String("cat-2"))
            ? path(QStringLiteral("book/images/cat-2.png"))
            : copied;
        QCOMPARE(readBytes(linked), red);
        QCOMPARE(readBytes(path(QStringLiteral("elsewhere/cat.png"))), red);
    }
    if (alreadyInImages == QLatin1String("other"))
        QCOMPARE(readBytes(copied), pngBytes(Qt::blue));
    if (alreadyInImages == QLatin1String("same"))
        QVERIFY(!QFile::exists(path(QStringLiteral("book/images/cat-2.png"))));
    // Cancelling leaves no book/images folder behind.
    if (copyAnswer == 1)
        QVERIFY(!QFile::exists(path(QStringLiteral("book/images"))));

    // One step of undo takes it back.
    if (!inserted.isEmpty()) {
        // The whole insertion, including several links, must undo as one step back to "See ".
        w->TextArea1->undo();
        QCOMPARE(w->editorText(), QStringLiteral("See "));
    }
}

void TestPictureInsert::droppedDocumentsStillOpen()
{
    // A document file dropped on the editor opens, as before; a picture dropped on a document
    // without a file is refused with the reason.
    QVERIFY(writeBytes(path(QStringLiteral("elsewhere/other.md")), "# Other"));
    QVERIFY(writeBytes(path(QStringLiteral("elsewhere/cat.png")), pngBytes(Qt::red)));
    auto *w = documentWindow(false);
    // Expected before the drop, because the refusal comes from handling the drop itself.
    fakeDialogs().expectMessage(QStringLiteral("Save the document first"));
    const auto picture = fileDrag({path(QStringLiteral("elsewhere/cat.png"))});
    drop(w, *picture);
    QTRY_VERIFY(fakeDialogs().problems().isEmpty());
    QCOMPARE(w->editorText(), QStringLiteral("See "));

    // The typed "See " left unsaved changes, so opening the dropped document first asks about
    // saving.
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    const auto document = fileDrag({path(QStringLiteral("elsewhere/other.md"))});
    drop(w, *document);
    QTRY_COMPARE(w->editorText(), QStringLiteral("# Other"));
    QCOMPARE(w->openFile().path(), path(QStringLiteral("elsewhere/other.md")));
}

void TestPictureInsert::pastedPictureFileIsLinked_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+V") << QStringLiteral("keys");
    QTest::newRow("Edit > Paste") << QStringLiteral("menu");
}

void TestPictureInsert::pastedPictureFileIsLinked()
{
    QFETCH(QString, how);
    QVERIFY(writeBytes(path(QStringLiteral("book/my pics/cat.png")), pngBytes(Qt::red)));
    auto *w = documentWindow(true);
    // Waits until the window is active and the editor has focus, so both the key sequence and the
    // menu action reach this editor.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTRY_VERIFY(w->TextArea1->hasFocus());
    // release hands the mime data over to the clipboard, which takes ownership of it.
    QGuiApplication::clipboard()->setMimeData(
        fileDrag({path(QStringLiteral("book/my pics/cat.png"))}).release());
    if (how == QLatin1String("keys"))
        QTest::keySequence(w->TextArea1, QKeySequence::Paste);
    else
        MenuBar1()->item(QStringLiteral("EditPaste"))->trigger();
    // Compared without retrying: pasting a file list inserts the link at once.
    QCOMPARE(w->editorText(), QStringLiteral("See ![cat](my%20pics/cat.png)"));
}

void TestPictureInsert::pastedBitmapBecomesAFreshPng()
{
    auto *w = documentWindow(true);
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(5, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The folder does not exist yet; entryList of a missing folder is empty.
    const QDir images(path(QStringLiteral("book/images")));

    QGuiApplication::clipboard()->setImage(red);
    QTest::keySequence(w->TextArea1, QKeySequence::Paste);
    QStringList files = images.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString first = files.first();
    QVERIFY2(first.startsWith(QLatin1String("picture-")) && first.endsWith(QLatin1String(".png")),
             qPrintable(first));
    // The alt text is the file name without its extension, for example "picture-A" for
    // picture-A.png.
    QCOMPARE(
        w->editorText(),
        QStringLiteral("See ![%1](images/%2)").arg(QFileInfo(first).completeBaseName(), first));

    // A second paste, within the same second or not, gets a name of its own.
    QGuiApplication::clipboard()->setImage(blue);
    QTest::keySequence(w->TextArea1, QKeySequence::Paste);
    files = images.entryList(QDir::Files);
    QCOMPARE(files.size(), 2);
    // The first file still holds the 4-by-3 red picture, so the second paste did not overwrite it.
    const QImage firstOnDisk(images.filePath(first));
    QCOMPARE(firstOnDisk.size(), red.size());
    QCOMPARE(firstOnDisk.pixelColor(0, 0), QColor(Qt::red));
    files.removeOne(first);
    QCOMPARE(QImage(images.filePath(files.first())).size(), blue.size());
    QVERIFY(w->editorText().endsWith(QStringLiteral("(images/%1)").arg(files.first())));
}

void TestPictureInsert::pastedTextIsStillText()
{
    auto *w = documentWindow(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    QTest::keySequence(w->TextArea1, QKeySequence::Paste);
    QCOMPARE(w->editorText(), QStringLiteral("See words"));
    // A text paste must not create the images folder.
    QVERIFY(!QFile::exists(path(QStringLiteral("book/images"))));
}

void TestPictureInsert::previewShowsTheLinkedPicture()
{
    // The link as written is read back by the converter and the page to the same file.
    const QString picture = path(QStringLiteral("book/my pics/a (1) & b.png"));
    QVERIFY(writeBytes(picture, pngBytes(Qt::red)));
    auto *w = documentWindow(true);
    const auto data = fileDrag({picture});
    drop(w, *data);
    QTRY_VERIFY(w->editorText().contains(QLatin1String("![")));
    // The spy is made before saving so that it catches the load started by the save.
    QSignalSpy loaded(w->HTMLViewer1, &PreviewPane::loadFinished);
    App()->SaveItem_Action();
    QVERIFY(waitForConversions());
    // The load may already have finished before wait began; a signal already recorded by the spy
    // counts as well.
    QVERIFY(loaded.wait(20000) || !loaded.isEmpty());
    // -1 while the page has no single complete image; 3 is the width written by pngBytes.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(w->HTMLViewer1,
                 QStringLiteral("document.images.length === 1 && document.images[0].complete "
                                "? document.images[0].naturalWidth : -1"))
            .toInt(),
        3, 20000);
}

QW_GUI_TEST_MAIN(TestPictureInsert)
#include "tst_pictureinsert.moc"
