/*
 * Tests the document window's conversions by driving its commands through App() and swapping in a
 * shell script as the multimarkdown converter. The script waits until the file "go" exists in the
 * base folder and then prints its last argument. Each test opens a saved document and starts
 * previews and exports. It then watches the session's DocumentConversions state, the busy sign and
 * the entries in the document's folder. Running conversions keep staging files beside the
 * document, and stopped or finished ones take them away.
 */
#include "document/busysign.h"
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/window1.h"
#include "formats/outputformats.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

// The document window's conversions through its commands, with a converter that waits until
// the test lets it go: the busy sign and its Stop, exports beside a Save, and Close.
class TestDocumentConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void slowPreviewShowsTheSignAndStopEndsIt();
    void exportKeepsRunningThroughASave();
    void closeStopsEveryConversion();
    void exportNamesTheImagesOnPrefixedLines_data();
    void exportNamesTheImagesOnPrefixedLines();

private:
    class Window1 *openDocument();
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes an empty "go" file, which releases every held converter at its next 0.02 s poll. The
    // file stays, so any conversion started later in the same test runs without waiting.
    void letConverterGo() { writeBytes(m_base->filePath(QStringLiteral("go")), {}); }

    // Both folders are made again in init, so a "go" file written by one test never releases the
    // converter of the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_base;
};

void TestDocumentConversions::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    m_base = std::make_unique<QTemporaryDir>();
    const QString folder = m_base->filePath(QStringLiteral("libexec/quillweave"));
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/multimarkdown");
    // Copies the document (its last argument) once the test has written the file "go".
    QVERIFY(writeBytes(script,
                       "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(m_base->filePath("go"))
                           + "' ]; do sleep 0.02; done\nfor last; do :; done\ncat \"$last\"\n"));
    // Without ExeOwner the script could not be started.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    App()->setBaseFolder(FileItem(m_base->path()));
}

class Window1 *TestDocumentConversions::openDocument()
{
    return windowHoldingSavedText(path(QStringLiteral("doc.md")), "# Doc\n");
}

void TestDocumentConversions::slowPreviewShowsTheSignAndStopEndsIt()
{
    auto *w = openDocument();
    auto *sign = w->findChild<BusySign *>();
    QVERIFY(sign);
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(w->session()->conversions()->isPreviewRunning());
    // The sign is still hidden right after Save and only shows after some time, so QTRY_VERIFY
    // waits for it.
    QVERIFY(!sign->isVisible());
    QTRY_VERIFY(sign->isVisible());
    // The converter is still held, so its staging file lies beside doc.md.
    QCOMPARE(entries(m_dir->path()).size(), 2); // the document and the staging file

    QTest::mouseClick(sign->findChild<QPushButton *>(QStringLiteral("BusySignStop")),
                      Qt::LeftButton);
    QVERIFY(!w->session()->conversions()->isPreviewRunning());
    QVERIFY(!sign->isVisible());
    // Stop removes the staging file, and no doc.html is left because the preview never finished.
    QCOMPARE(entries(m_dir->path()), QStringList {"doc.md"});
    QCOMPARE(w->focusWidget(), w->TextArea1);
    QW_VERIFY_DIALOGS();
}

void TestDocumentConversions::exportKeepsRunningThroughASave()
{
    auto *w = openDocument();
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.rtf")));
    // The fake save dialog answers with out.rtf, so the export starts and stays held like the
    // preview.
    QVERIFY(App()->SaveRTF_Action());
    QCOMPARE(w->session()->conversions()->runningExports(), 1);
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(w->session()->conversions()->isPreviewRunning());
    // Save's preview must not cancel or restart the running export; the count stays 1.
    QCOMPARE(w->session()->conversions()->runningExports(), 1);

    letConverterGo();
    QVERIFY(waitForConversions());
    // The script prints its input unchanged, so each output equals the document's bytes.
    QCOMPARE(readBytes(path(QStringLiteral("out.rtf"))), QByteArray("# Doc\n"));
    QCOMPARE(readBytes(path(QStringLiteral("doc.html"))),
             readBytes(path(QStringLiteral("doc.md"))));
    QCOMPARE(entries(m_dir->path()), (QStringList {"doc.html", "doc.md", "out.rtf"}));
    QW_VERIFY_DIALOGS();
}

// No "go" is ever written, so Close must end both held conversions and delete both staging files.
void TestDocumentConversions::closeStopsEveryConversion()
{
    auto *w = openDocument();
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.odt")));
    QVERIFY(App()->ODFItem_Action());
    QVERIFY(App()->SaveItem_Action());
    QCOMPARE(entries(m_dir->path()).size(), 3); // the document and two staging files
    QVERIFY(App()->CloseItem_Action());
    QVERIFY(!w->session()->conversions()->isPreviewRunning());
    QCOMPARE(w->session()->conversions()->runningExports(), 0);
    QCOMPARE(entries(m_dir->path()), QStringList {"doc.md"});
    QW_VERIFY_DIALOGS();
}

// A finished export reads the images it left out from the converter's lines that start with
// the fixed prefix, and from no other text; the message names them one a line.
void TestDocumentConversions::exportNamesTheImagesOnPrefixedLines_data()
{
    QTest::addColumn<QByteArray>("errorOutput"); // the converter's standard error
    QTest::addColumn<QString>("names"); // the message's detail; empty: no message at all

    // The prefix is built from data() and size(), so it needs no terminating null.
    const QByteArray prefix(kLeftOutImagePrefix.data(), qsizetype(kLeftOutImagePrefix.size()));
    const QByteArray oldSentence = "multimarkdown: left out the image 'b.png': only files inside "
                                   "the document's folder go into an export\n";
    // The prefix alone marks a report, so names holding ": " or whole sentence words are kept as
    // given. The unprefixed line after them is dropped.
    QTest::newRow("names holding \": \" and the words of a sentence")
        << prefix + "/nowhere/notes: old/a.png\n" + prefix
            + "/nowhere/left out the image 'x': y.png\n"
            + "multimarkdown: only images whose files lie inside the document's folder go into "
              "an export\n"
        << "/nowhere/notes: old/a.png\n/nowhere/left out the image 'x': y.png";
    QTest::newRow("other lines are not shown") << "[WARNING] Could not convert TeX math x: y\n"
            + prefix + "a.png\n" + oldSentence << "a.png";
    QTest::newRow("a sentence alone is no report") << oldSentence << QString();
    QTest::newRow("the prefix inside a line is no report") << "pandoc: " + prefix + "c.png\n"
                                                           << QString();
    // Only the prefix at the start of the line is taken off; a second copy stays in the name.
    QTest::newRow("the prefix within a name") << prefix + prefix + "z.png\n"
                                              << QString::fromUtf8(prefix) + "z.png";
    // A final line with no line break still counts.
    QTest::newRow("last line without its line break") << prefix + "d.png"
                                                      << "d.png";
    QTest::newRow("a name beyond ASCII")
        << prefix + "/nowhere/caf\xc3\xa9 \xe2\x80\x9cmenu\xe2\x80\x9d.png\n"
        << QString::fromUtf8("/nowhere/caf\xc3\xa9 \xe2\x80\x9cmenu\xe2\x80\x9d.png");
}

void TestDocumentConversions::exportNamesTheImagesOnPrefixedLines()
{
    QFETCH(QByteArray, errorOutput);
    QFETCH(QString, names);
    // A converter that succeeds: the error output given, the document copied as the export.
    const QString errorFile = m_base->filePath(QStringLiteral("error output"));
    QVERIFY(writeBytes(errorFile, errorOutput));
    // This replaces the held script that init wrote. It writes errorOutput to standard error and
    // prints the document straight away, so the export finishes without "go".
    QVERIFY(writeBytes(m_base->filePath(QStringLiteral("libexec/quillweave/multimarkdown")),
                       "#!/bin/sh\ncat '" + QFile::encodeName(errorFile)
                           + "' >&2\nfor last; do :; done\ncat \"$last\"\n"));

    auto *w = openDocument();
    QSignalSpy failed(w->session()->conversions(), &DocumentConversions::failed);
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.rtf")));
    if (!names.isEmpty())
        fakeDialogs().expectMessage(QStringLiteral("without some of its images"));
    QVERIFY(App()->SaveRTF_Action());
    QVERIFY(waitForConversions());
    // The export is written even when the converter reports left-out images.
    QCOMPARE(readBytes(path(QStringLiteral("out.rtf"))), QByteArray("# Doc\n"));
    if (names.isEmpty()) {
        QCOMPARE(failed.count(), 0);
    } else {
        QCOMPARE(failed.count(), 1);
        // The first argument of failed names the export in native separators inside typographic
        // quotes. The second argument holds the names, one per line, in the order the converter
        // gave them.
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("\u201c%1\u201d was exported without some of its images.")
                     .arg(QDir::toNativeSeparators(path(QStringLiteral("out.rtf")))));
        QCOMPARE(failed.at(0).at(1).toString(), names);
    }
    QW_VERIFY_DIALOGS();
}

QW_GUI_TEST_MAIN(TestDocumentConversions)
#include "tst_documentconversions.moc"
