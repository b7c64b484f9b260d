/*
 * Drives each export menu command (HTML, RTF, LaTeX, ODT) through the application with scripted
 * dialogs, and checks what it suggests, writes and refuses. Before each case, init() resets the
 * application and makes a fresh temporary folder. In that folder savedDocument() opens a window
 * over a document written to disk. A case queues the dialog answers it expects on fakeDialogs()
 * before it starts a command. It then waits for the converter, through runExport() or
 * waitForConversions(), before reading any output, and cleanup() runs QW_VERIFY_DIALOGS() after
 * each case.
 */
#include "document/document.h"
#include "document/window1.h"
#include "formats/outputformats.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"

#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

// Each slot is a Qt Test case, and a slot with a _data twin runs once for each row the twin adds.
class TestExportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test calls this after every test function, so the dialog check covers each case without
    // being written into it.
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void suggestedNameAndTypeAndCancel_data();
    void suggestedNameAndTypeAndCancel();
    void dialogOffersTheTablesType_data();
    void dialogOffersTheTablesType();
    void exportWritesTheChosenFile_data();
    void exportWritesTheChosenFile();
    void exportUsesTheDocumentAsLastSaved();
    void noDocumentFileSaysSoAndWritesNothing();
    void exportOverTheDocumentIsRefused_data();
    void exportOverTheDocumentIsRefused();
    void failingConverterLeavesTheTargetAlone();
    void exportSaysWhichImagesItLeftOut();
    void leftOutImageNamesArriveWhole();
    void exportIsAsPrivateAsTheDocument_data();
    void exportIsAsPrivateAsTheDocument();
    void htmlExportCarriesMathmlAndThePageBesideKeepsTex();

private:
    // Valid only after init() has made m_dir; the name is resolved inside the current case's
    // folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    class Window1 *savedDocument(const QString &name, const QByteArray &text);
    // Replaced in init(), so the previous case's QTemporaryDir is destroyed and its folder removed
    // before the next case writes anything.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Runs the export command and waits until its converter has ended.
bool runExport(const QString &item)
{
    Quillweave *app = App();
    bool handled = false;
    // Any item other than these three falls through to the ODT command.
    if (item == QLatin1String("SaveHTML"))
        handled = app->SaveHTML_Action();
    else if (item == QLatin1String("SaveRTF"))
        handled = app->SaveRTF_Action();
    else if (item == QLatin1String("SaveLATEX"))
        handled = app->SaveLATEX_Action();
    else
        handled = app->ODFItem_Action();
    // waitForConversions() runs first and whatever the command returned, so the converter is
    // always waited for; the result is true only when both succeed.
    return waitForConversions() && handled;
}

} // namespace

void TestExportCommands::init()
{
    resetApplication();
    // A new folder per case keeps directory listings and permission checks free of files from
    // earlier cases.
    m_dir = std::make_unique<QTemporaryDir>();
}

class Window1 *TestExportCommands::savedDocument(const QString &name, const QByteArray &text)
{
    return windowHoldingSavedText(path(name), text);
}

void TestExportCommands::suggestedNameAndTypeAndCancel_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("HTML of notes.txt") << "SaveHTML"
                                       << "notes.txt"
                                       << "notes.html"
                                       << "HTML File (*.html)";
    QTest::newRow("RTF of notes.txt") << "SaveRTF"
                                      << "notes.txt"
                                      << "notes.rtf"
                                      << "RTF File (*.rtf)";
    QTest::newRow("LaTeX of notes.txt") << "SaveLATEX"
                                        << "notes.txt"
                                        << "notes.tex"
                                        << "LaTeX File (*.tex)";
    QTest::newRow("ODT of notes.txt") << "ODFItem"
                                      << "notes.txt"
                                      << "notes.odt"
                                      << "ODT File (*.odt)";
    // Unlike .txt, a .md name keeps its extension and gains the export's: notes.md becomes
    // notes.md.html.
    QTest::newRow("notes.md keeps .md") << "SaveHTML"
                                        << "notes.md"
                                        << "notes.md.html"
                                        << "HTML File (*.html)";
    QTest::newRow("ODT of notes.md") << "ODFItem"
                                     << "notes.md"
                                     << "notes.md.odt"
                                     << "ODT File (*.odt)";
    // The expected name pins a cut of four characters from the end: draft.txt.md loses "t.md" and
    // becomes draft.tx.html.
    QTest::newRow("draft.txt.md cuts four") << "SaveHTML"
                                            << "draft.txt.md"
                                            << "draft.tx.html"
                                            << "HTML File (*.html)";
}

void TestExportCommands::suggestedNameAndTypeAndCancel()
{
    QFETCH(QString, item);
    QFETCH(QString, docName);
    auto *w = savedDocument(docName, "# Title\n");
    // Focus goes to the preview first, so the later check that the editor has it proves that the
    // command moved the focus back.
    w->HTMLViewer1->setFocusPolicy(Qt::StrongFocus);
    w->HTMLViewer1->setFocus();
    // Hidden files are listed too, so a temporary file left behind by a cancelled export also
    // shows as a difference.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    // An empty answer to the save dialog stands for Cancel.
    fakeDialogs().expectSaveFile(QString());
    QVERIFY(runExport(item));
    // value(0) yields an empty string when no dialog was recorded, so a missing dialog fails the
    // comparison instead of indexing out of range.
    QTEST(fakeDialogs().suggestedNames.value(0), "suggested");
    // The dialog must offer exactly one file type.
    QCOMPARE(fakeDialogs().filters.value(0).size(), 1);
    QTEST(fakeDialogs().filters.value(0).value(0).name, "typeName");
    // Cancelled: nothing written, the editor has the focus back.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(w->focusWidget(), w->TextArea1);
}

namespace {

// The menu item that exports each format, written out by hand; empty for a format that has no
// item yet, which fails the test.
QString exportItem(TargetFormat format)
{
    // Without a default branch, an enumerator added later and not listed here reaches the empty
    // return below.
    switch (format) {
    case TargetFormat::Html:
        return QStringLiteral("SaveHTML");
    case TargetFormat::Rtf:
        return QStringLiteral("SaveRTF");
    case TargetFormat::Latex:
        return QStringLiteral("SaveLATEX");
    case TargetFormat::OpenDocument:
        return QStringLiteral("ODFItem");
    }
    return {};
}

QString fromTable(std::string_view text)
{
    // A string_view need not end in a NUL, so its length is passed explicitly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// One row per row of the output formats' table: each export command's save dialog offers
// exactly that row's type, and suggests that row's extension.
void TestExportCommands::dialogOffersTheTablesType_data()
{
    QTest::addColumn<int>("format");
    // The row name is copied into a std::string because displayName may not be NUL-terminated, and
    // c_str() needs a terminated buffer.
    for (const OutputFormat &row : kOutputFormats)
        QTest::newRow(std::string(row.displayName).c_str()) << int(row.id);
}

void TestExportCommands::dialogOffersTheTablesType()
{
    QFETCH(int, format);
    // The format is carried through the data table as an int and turned back into TargetFormat
    // here.
    const OutputFormat &row = outputFormat(TargetFormat(format));
    const QString item = exportItem(row.id);
    QVERIFY2(!item.isEmpty(), "a format without a row in exportItem()");
    savedDocument(QStringLiteral("notes.txt"), "# Title\n");

    fakeDialogs().expectSaveFile(QString());
    QVERIFY(runExport(item));
    // The table's extension has no leading dot, as the "notes." prefix shows: an extension of html
    // gives notes.html.
    QCOMPARE(fakeDialogs().suggestedNames.value(0),
             QStringLiteral("notes.") + fromTable(row.extension));
    const QList<FileType> offered = fakeDialogs().filters.value(0);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered[0].name, fromTable(row.dialogLabel));
    QCOMPARE(offered[0].macType, fromTable(row.typeCode));
    QCOMPARE(offered[0].extensions, QStringList {fromTable(row.extension)});
}

void TestExportCommands::exportWritesTheChosenFile_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("mustStartWith");
    QTest::addColumn<QByteArray>("mustContain");
    QTest::newRow("HTML") << "SaveHTML"
                          << "out.html" << QByteArray("<!DOCTYPE html>")
                          << QByteArray("Exported Title</h1>");
    QTest::newRow("RTF") << "SaveRTF"
                         << "out.rtf" << QByteArray("{\\rtf") << QByteArray("Exported Title");
    // An empty prefix matches any output, so the LaTeX row checks only for \begin{document}.
    QTest::newRow("LaTeX") << "SaveLATEX"
                           << "out.tex" << QByteArray() << QByteArray("\\begin{document}");
    // The ODT row expects the zip local-header signature at the start, and an entry named
    // content.xml inside.
    QTest::newRow("ODT is a zip") << "ODFItem"
                                  << "out.odt" << QByteArray("PK\x03\x04")
                                  << QByteArray("content.xml");
    // This row's target is the doc.html that the test writes first, so the export must replace an
    // existing file.
    QTest::newRow("HTML over the last preview")
        << "SaveHTML"
        << "doc.html" << QByteArray("<!DOCTYPE html>") << QByteArray("Exported Title</h1>");
}

void TestExportCommands::exportWritesTheChosenFile()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QByteArray, mustStartWith);
    QFETCH(QByteArray, mustContain);
    // Written for every row, although only the last row exports onto it.
    writeBytes(path(QStringLiteral("doc.html")), "<p>old preview</p>");
    auto *w = savedDocument(QStringLiteral("doc.md"), "# Exported Title\n\nBody *text*.\n");
    fakeDialogs().expectSaveFile(path(target));
    QVERIFY(runExport(item));
    const QByteArray out = readBytes(path(target));
    // On failure, the message shows the first 80 bytes of what was written.
    QVERIFY2(out.startsWith(mustStartWith), out.left(80).constData());
    QVERIFY2(out.contains(mustContain), out.left(200).constData());
    // The export must leave the document's bytes, its saved state in the title, and the editor's
    // focus unchanged.
    QCOMPARE(readBytes(path(QStringLiteral("doc.md"))),
             QByteArray("# Exported Title\n\nBody *text*.\n"));
    QCOMPARE(w->windowTitle(), QStringLiteral("doc.md"));
    QCOMPARE(w->focusWidget(), w->TextArea1);
}

void TestExportCommands::exportUsesTheDocumentAsLastSaved()
{
    auto *w = savedDocument(QStringLiteral("doc.md"), "# On Disk\n");
    // These keystrokes exist only in the editor, so the export shows whether it read the file on
    // disk or the editor text.
    QTest::keyClicks(w->TextArea1, QStringLiteral("Only In The Editor"));
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.html")));
    App()->SaveHTML_Action();
    // SaveHTML_Action() is called directly, so the converter is waited for separately.
    QVERIFY(waitForConversions());
    const QByteArray out = readBytes(path(QStringLiteral("out.html")));
    QVERIFY(out.contains("On Disk"));
    QVERIFY(!out.contains("Only In The Editor"));
    // The title keeps its (Unsaved) mark, so exporting did not save the editor text.
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
}

void TestExportCommands::noDocumentFileSaysSoAndWritesNothing()
{
    auto *w = Window1();
    // No save dialog answer is queued, only a message expected to contain "no file".
    fakeDialogs().expectMessage(QStringLiteral("no file"));
    QVERIFY(App()->SaveRTF_Action());
    QCOMPARE(w->focusWidget(), w->TextArea1);
}

void TestExportCommands::exportOverTheDocumentIsRefused_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the document itself") << false;
    QTest::newRow("a link to the document") << true;
}

void TestExportCommands::exportOverTheDocumentIsRefused()
{
    QFETCH(bool, throughLink);
    savedDocument(QStringLiteral("doc.md"), "# Precious\n");
    QString target = path(QStringLiteral("doc.md"));
    if (throughLink) {
        target = path(QStringLiteral("link.html"));
        // A link named link.html points at doc.md, so the refusal must recognise the document
        // behind a different name.
        QVERIFY(QFile::link(path(QStringLiteral("doc.md")), target));
    }
    fakeDialogs().expectSaveFile(target);
    fakeDialogs().expectMessage(QStringLiteral("over itself"));
    App()->SaveHTML_Action();
    // The document's bytes are compared with what savedDocument() wrote, to prove nothing was
    // written over it.
    QCOMPARE(readBytes(path(QStringLiteral("doc.md"))), QByteArray("# Precious\n"));
}

void TestExportCommands::exportSaysWhichImagesItLeftOut()
{
    savedDocument(QStringLiteral("doc.md"),
                  "# Pictures\n\n![outside](/etc/hostname)\n\n![web](http://127.0.0.1:9/x.png)\n");
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.odt")));
    fakeDialogs().expectMessage(QStringLiteral("without some of its images"));
    QVERIFY(runExport(QStringLiteral("ODFItem")));
    QVERIFY(readBytes(path(QStringLiteral("out.odt"))).startsWith("PK"));
    // The shown message must name both images: the local path and the address's host.
    const QString shown = fakeDialogs().messages.value(0);
    QVERIFY2(shown.contains(QStringLiteral("/etc/hostname")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("127.0.0.1")), qPrintable(shown));
}

// The names of the images left out reach the message whole, ": " and all, and nothing else
// the converter writes to its standard error does.
void TestExportCommands::leftOutImageNamesArriveWhole()
{
    // Angle-bracket destinations allow spaces. Both names contain ": ", and the second also
    // contains "left out the image", so the exact comparison proves neither name is split or
    // trimmed on those.
    savedDocument(QStringLiteral("doc.md"),
                  "# Pictures\n\n![one](</nowhere/notes: old/a b.png>)\n\n"
                  "![two](</nowhere/left out the image 'x': y.png>)\n");
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.rtf")));
    fakeDialogs().expectMessage(QStringLiteral("without some of its images"));
    QVERIFY(runExport(QStringLiteral("SaveRTF")));
    QVERIFY(readBytes(path(QStringLiteral("out.rtf"))).startsWith("{\\rtf"));
    // The expected message quotes the target path, then lists the names one per line in the order
    // they appear in the document.
    QCOMPARE(fakeDialogs().messages.value(0),
             QStringLiteral("\u201c%1\u201d was exported without some of its images.\n"
                            "/nowhere/notes: old/a b.png\n"
                            "/nowhere/left out the image 'x': y.png")
                 .arg(path(QStringLiteral("out.rtf"))));
}

void TestExportCommands::failingConverterLeavesTheTargetAlone()
{
    QTemporaryDir base;
    // The text passed here is the text the later expectMessage() waits for, so the converter's
    // failure output must reach the shown message.
    QVERIFY(installFailingConverter(base.path(), "rtf writer broke"));
    // The converter is taken from this base folder, which lives only until the case ends.
    App()->setBaseFolder(FileItem(base.path()));
    savedDocument(QStringLiteral("doc.md"), "# T\n");
    writeBytes(path(QStringLiteral("old.rtf")), "{\\rtf1 old export}");
    fakeDialogs().expectSaveFile(path(QStringLiteral("old.rtf")));
    fakeDialogs().expectMessage(QStringLiteral("rtf writer broke"));
    App()->SaveRTF_Action();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("old.rtf"))), QByteArray("{\\rtf1 old export}"));
    // Only the document and the old export remain; a hidden temporary file would also show here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {"doc.md", "old.rtf"}));
}

// Every format, into a new file and over one readable by all: the export has the document's
// permission bits, and its dialog opens in the document's folder.
void TestExportCommands::exportIsAsPrivateAsTheDocument_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("oldExport"); // a file readable by all is there already
    QTest::addColumn<int>("documentMode");
    // Modes are octal: 0600 is read and write for the owner only, 0640 also lets the group read.
    QTest::newRow("HTML, private") << "SaveHTML"
                                   << "out.html" << false << 0600;
    // The old file is set to 0644 before the export, so the result must drop the group's and
    // others' read bits.
    QTest::newRow("RTF, private, over a readable file") << "SaveRTF"
                                                        << "out.rtf" << true << 0600;
    QTest::newRow("LaTeX, private") << "SaveLATEX"
                                    << "out.tex" << false << 0600;
    QTest::newRow("ODT, private") << "ODFItem"
                                  << "out.odt" << false << 0600;
    QTest::newRow("HTML, group may read") << "SaveHTML"
                                          << "out.html" << true << 0640;
}

void TestExportCommands::exportIsAsPrivateAsTheDocument()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(bool, oldExport);
    QFETCH(int, documentMode);
    auto *w = savedDocument(QStringLiteral("diary.md"), "# Secret\n");
    Q_UNUSED(w);
    // chmod() returns 0 on success; the document's mode is what the export is expected to copy.
    QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("diary.md"))).constData(),
                     static_cast<mode_t>(documentMode)),
             0);
    if (oldExport) {
        QVERIFY(writeBytes(path(target), "old"));
        QCOMPARE(::chmod(QFile::encodeName(path(target)).constData(), 0644), 0);
    }
    fakeDialogs().expectSaveFile(path(target));
    QVERIFY(runExport(item));
    // Exactly one save dialog opened, and it started in the document's folder.
    QCOMPARE(fakeDialogs().startFolders, QStringList {m_dir->path()});
    // The old file holds the three bytes "old", so anything longer shows that the export replaced
    // it.
    QVERIFY(readBytes(path(target)).size() > 3);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path(target)).constData(), &st), 0);
    // The 0777 mask keeps only the permission bits of st_mode. A 0600 document must give a 0600
    // export, even over a 0644 file.
    QCOMPARE(static_cast<int>(st.st_mode & 0777), documentMode);
}

// The exported page is read in a browser without our scripts: its math is MathML. The page
// Save writes beside the document stays quick to make and keeps the TeX the pane typesets.
void TestExportCommands::htmlExportCarriesMathmlAndThePageBesideKeepsTex()
{
    // Skipped rather than failed when pandoc is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    // The C++ escapes put two backslashes before each bracket into the file, which the saved page
    // below expects as one.
    savedDocument(QStringLiteral("math.md"), "# Math\n\nEuler says \\\\(e^{i\\pi} + 1 = 0\\\\).\n");
    fakeDialogs().expectSaveFile(path(QStringLiteral("math export.html")));
    QVERIFY(runExport(QStringLiteral("SaveHTML")));
    const QByteArray exported = readBytes(path(QStringLiteral("math export.html")));
    QVERIFY2(
        exported.contains("<math display=\"inline\" xmlns=\"http://www.w3.org/1998/Math/MathML\">"),
        exported.constData());
    // The MathML keeps the TeX source in a TeX annotation.
    QVERIFY(exported.contains("<annotation encoding=\"application/x-tex\">e^{i\\pi} + 1 = "
                              "0</annotation>"));
    // No TeX delimiter survives in the exported page.
    QVERIFY(!exported.contains("\\("));

    // Saving writes math.html beside the document, and that page is read only after the converter
    // has finished.
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(waitForConversions());
    const QByteArray page = readBytes(path(QStringLiteral("math.html")));
    QVERIFY2(page.contains("\\(e^{i\\pi} + 1 = 0\\)"), page.constData());
    QVERIFY(!page.contains("<math"));
}

QW_GUI_TEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
