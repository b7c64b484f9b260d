/*
 * Drives RunConverter with the staged converter on real files under one temporary root, then
 * checks what is left on disk. The checks cover output landing exactly at hostile paths, the
 * content of each format, and how replacement, permissions and failures treat an existing target.
 * initTestCase must run first: it verifies that the converter exists and makes the root the
 * current folder, so canaryAnywhere covers where a command that escaped its quoting would write.
 * cleanupTestCase restores the old folder. Each test makes its own subfolder with makeFolder, and
 * many tests end by comparing the folder's full listing, which proves that no temporary or partial
 * file remains.
 */
#include "converter/outputnames.h"
#include "converter/runconverter.h"
#include "filefixtures.h"
#include "files/fileitem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Lets TargetFormat be a column in formats_data and be fetched with QFETCH.
Q_DECLARE_METATYPE(TargetFormat)

// RunConverter with the converter the program ships (the staged libexec/quillweave), on real
// files: hostile names, the four formats, and the ways a run can fail.
class TestRunConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hostileNamesLandWhereNamed_data();
    void hostileNamesLandWhereNamed();
    void longNameFitsTheFolder();
    void formats_data();
    void formats();
    void openDocumentIsAZip();
    void successReplacesOldTargetKeepingItsPermissions();
    void newTargetGetsTheUmasksPermissions();
    void failureKeepsOldTarget_data();
    void failureKeepsOldTarget();
    void targetFolderMissing();
    void targetIsAFolder();
    void warningIsCapturedOnSuccess();

private:
    // Creates the folder under m_root, including any missing parents, and returns its path. On
    // failure it only warns, so the test fails later at the first write into it.
    QString makeFolder(const QString &name);
    // Writes kRealisticDocument under the given name and pic.png into the same folder, because the
    // document's image reference is relative and the converter looks for the picture beside it.
    FileItem writeRealisticDocument(const QString &folder, const QString &name);
    // True if a file named canary-ran exists anywhere under m_root. That file can only appear if
    // the shell ran a `touch canary-ran` embedded in a test name.
    bool canaryAnywhere() const;

    // Holds every folder the tests make. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_root;
    QString m_oldCurrent;
    // The staged install root passed as the base to every RunConverter call that uses the real
    // converter.
    FileItem m_base;
};

namespace {

// The smallest document that gives one heading and one paragraph. The checks look for the heading
// id "hostile" and the paragraph it produces.
constexpr char kHostileText[] = "# Hostile\n\nBody text.\n";
// Content written to a target before a run. A failing run must leave it byte for byte.
constexpr char kOldContent[] = "old content that must survive\n";

// A 1x1 PNG, so the converter has a real image to find beside the document.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==");

// Each feature here is matched by a needle in formats_data. The Title line becomes the HTML
// <title> and LaTeX \title, the "-----:" column becomes a right-aligned cell, and the footnote,
// the fenced python block and the pic.png image each leave their own mark in the output.
constexpr char kRealisticDocument[] = R"(Title: Field Notes
Author: Ann Example
Date: 3 March 2026

# Field trip

We walked to the *old mill* and back. The weather was **fine**.

- bread
- cheese
- a flask of tea

| Item   | Cost |
|--------|-----:|
| Bread  | 2.10 |
| Cheese | 4.50 |

The mill was built in 1820.[^mill]

```python
def total(costs):
    return sum(costs)
```

![The mill](pic.png)

[^mill]: According to the sign at the gate.
)";

// Takes the list by value and returns it sorted, so an expected listing written in any order
// matches the listing from entries(), which these comparisons take to be sorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

void TestRunConverter::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The staged install root is taken from the QW_STAGE_DIR macro.
    m_base = FileItem(QStringLiteral(QW_STAGE_DIR));
    const QFileInfo converter(m_base.path() + QStringLiteral("/libexec/quillweave/multimarkdown"));
    // Stops the whole run, printing the path it looked at, if the shipped converter is missing or
    // not executable.
    QVERIFY2(converter.isFile() && converter.isExecutable(), qPrintable(converter.filePath()));
    // A command that escaped its quoting would run in the shell's working folder: make it one
    // that canaryAnywhere() searches.
    m_oldCurrent = QDir::currentPath();
    // Moves the process into m_root, so an escaped touch in any test writes somewhere
    // canaryAnywhere looks.
    QVERIFY(QDir::setCurrent(m_root.path()));
}

void TestRunConverter::cleanupTestCase()
{
    // Puts the working folder back before m_root is deleted along with the test object.
    QDir::setCurrent(m_oldCurrent);
}

QString TestRunConverter::makeFolder(const QString &name)
{
    const QString path = m_root.path() + QLatin1Char('/') + name;
    if (!QDir().mkpath(path))
        qWarning() << "cannot make" << path;
    return path;
}

FileItem TestRunConverter::writeRealisticDocument(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeBytes(path, kRealisticDocument)
        || !writeBytes(folder + QStringLiteral("/pic.png"), kPng))
        qWarning() << "cannot write" << path;
    return FileItem(path);
}

bool TestRunConverter::canaryAnywhere() const
{
    // Recurses through every subfolder, including hidden and system entries, because an escaped
    // command could run in any folder a test made.
    QDirIterator it(m_root.path(), QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == QLatin1String("canary-ran"))
            return true;
    }
    return false;
}

// Folder and document names built from characters the shell treats specially. Several carry `touch
// canary-ran` inside $( ), backticks, after a semicolon or after a newline, so any run that
// reached the shell unquoted would leave the canary behind.
void TestRunConverter::hostileNamesLandWhereNamed_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("docName");

    QTest::newRow("blanks") << "My Notes"
                            << "field notes.md";
    QTest::newRow("single quotes") << "it's"
                                   << "o'neil's.md";
    QTest::newRow("double quotes") << "say \"hi\""
                                   << "\"quoted\".md";
    QTest::newRow("command substitution") << "$(touch canary-ran)"
                                          << "$(touch canary-ran).md";
    QTest::newRow("backticks") << "`touch canary-ran`"
                               << "`touch canary-ran`.md";
    QTest::newRow("semicolon") << "a; touch canary-ran; b"
                               << "c; touch canary-ran; d.md";
    QTest::newRow("asterisk") << "*"
                              << "*.md";
    QTest::newRow("newline") << "two\nlines"
                             << "x\ntouch canary-ran\ny.md";
    // A name that looks like an option: "-t rtf.md" must reach the converter as a file, not as a
    // format switch.
    QTest::newRow("leading dash, like an option") << "-n"
                                                  << "-t rtf.md";
    QTest::newRow("non-ASCII") << "Überschriften"
                               << "日本語 ✓.md";
    QTest::newRow("the quote escape itself") << "'\\''"
                                             << "'\\''.md";
    // With no extension the save name just appends ".html", giving "-- notes.html".
    QTest::newRow("no extension") << "plain"
                                  << "-- notes";
    QTest::newRow("everything at once")
        << "a '$(b)' `c`; *\n-é"
        << "-x \"'$(touch canary-ran)'\"; `touch canary-ran` *\n.md";
}

void TestRunConverter::hostileNamesLandWhereNamed()
{
    QFETCH(QString, folder);
    QFETCH(QString, docName);

    const QString folderPath = makeFolder(folder);
    const FileItem input(folderPath + QLatin1Char('/') + docName);
    QVERIFY(writeBytes(input.path(), kHostileText));
    // The output name follows the save-preview rule, so "field notes.md" produces "field
    // notes.html" in the same folder.
    const QString outputName = savePreviewName(docName).fileName;
    const FileItem output(folderPath + QLatin1Char('/') + outputName);
    // Guards against the FileItem altering the hostile name, which would make the listing check
    // below compare against the wrong name.
    QCOMPARE(output.name(), outputName);

    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));

    const QByteArray html = readBytes(output.path());
    QVERIFY2(html.contains("<h1 id=\"hostile\">Hostile</h1>"), html.constData());
    QVERIFY(html.contains("<p>Body text.</p>"));
    // The run must leave the input document untouched.
    QCOMPARE(readBytes(input.path()), QByteArray(kHostileText));
    // Exactly the document and its output: no leftover temporary file, nothing written
    // under a name cut from a quoted path.
    QCOMPARE(entries(folderPath), sorted({docName, outputName}));
    // None of the embedded touch commands may have run anywhere under the root.
    QVERIFY(!canaryAnywhere());
}

// A name near the file system's limit still converts: the temporary file beside the target
// must not need a longer name than the target itself.
void TestRunConverter::longNameFitsTheFolder()
{
    const QString folderPath = makeFolder(QStringLiteral("long"));
    // 245 letters plus ".md" makes 248 characters. The save name drops ".md" and adds ".html",
    // giving 245 + 5 = 250, which is checked below against the common 255-byte limit for a file
    // name.
    const QString docName = QString(245, QLatin1Char('n')) + QStringLiteral(".md");
    const FileItem input(folderPath + QLatin1Char('/') + docName);
    QVERIFY(writeBytes(input.path(), kHostileText));
    const FileItem output(folderPath + QLatin1Char('/') + savePreviewName(docName).fileName);
    QCOMPARE(output.name().size(), 250);

    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    QVERIFY(readBytes(output.path()).contains("<h1 id=\"hostile\">Hostile</h1>"));
    // Only the document and its output remain: no temporary file was left behind, and none failed
    // to be created.
    QCOMPARE(entries(folderPath), sorted({docName, output.name()}));
}

// Each row gives the prefix the output must start with and fragments it must contain. OpenDocument
// output is a zip file, so it is checked separately in openDocumentIsAZip.
void TestRunConverter::formats_data()
{
    QTest::addColumn<TargetFormat>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArrayList>("needles");

    QTest::newRow("html") << TargetFormat::Html << QByteArray("<!DOCTYPE html>")
                          << QByteArrayList {"<meta charset=\"utf-8\"",
                                             "<title>Field Notes</title>",
                                             "<h1 id=\"fieldtrip\">Field trip</h1>",
                                             "<em>old mill</em>",
                                             "<strong>fine</strong>",
                                             "<li>a flask of tea</li>",
                                             "<td style=\"text-align:right;\">4.50</td>",
                                             "class=\"footnote\"",
                                             "According to the sign at the gate.",
                                             "<code class=\"python\">",
                                             "<img src=\"pic.png\" alt=\"The mill\" />"};
    // \pict is the image itself, embedded: the converter found it beside the document.
    QTest::newRow("rtf") << TargetFormat::Rtf << QByteArray("{\\rtf")
                         << QByteArrayList {"Field trip", "old mill", "{\\pict", "According to"};
    // An empty prefix makes startsWith always true, so LaTeX output is checked only by its
    // fragments.
    QTest::newRow("latex") << TargetFormat::Latex << QByteArray()
                           << QByteArrayList {"\\documentclass",
                                              "\\title{Field Notes}",
                                              "\\begin{document}",
                                              "\\section{Field trip}",
                                              "\\emph{old mill}",
                                              "\\footnote{According to the sign at the gate.}",
                                              "\\includegraphics{pic.png}",
                                              "\\end{document}"};
}

void TestRunConverter::formats()
{
    QFETCH(TargetFormat, format);
    QFETCH(QByteArray, start);
    QFETCH(QByteArrayList, needles);

    // One folder per row, named from the data tag and containing a blank, so the rows do not share
    // files and every path needs quoting.
    const QString folder = makeFolder(
        QStringLiteral("formats/%1 with blank").arg(QString::fromLatin1(QTest::currentDataTag())));
    const FileItem input = writeRealisticDocument(folder, QStringLiteral("field notes.md"));
    // The target has no extension, so the format comes only from the format argument, never from
    // the name.
    const FileItem output(folder + QStringLiteral("/exported file"));

    const ConverterResult result = RunConverter(m_base, format, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    const QByteArray text = readBytes(output.path());
    // On failure, prints the first 200 bytes of the output so a wrong kind of file can be
    // recognised.
    QVERIFY2(text.startsWith(start), text.left(200).constData());
    for (const QByteArray &needle : needles)
        QVERIFY2(text.contains(needle), needle.constData());
}

void TestRunConverter::openDocumentIsAZip()
{
    const QString folder = makeFolder(QStringLiteral("odt/it's here"));
    const FileItem input = writeRealisticDocument(folder, QStringLiteral("field notes.md"));
    const FileItem output(folder + QStringLiteral("/field notes.odt"));

    // The folder name holds a single quote, so the binary output also goes through the quoted
    // paths.
    const ConverterResult result = RunConverter(m_base, TargetFormat::OpenDocument, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    // "PK\x03\x04" is the signature at the start of a zip file.
    QVERIFY(readBytes(output.path()).startsWith("PK\x03\x04"));

    QProcess unzip;
    // Lists the archive with the system unzip tool. waitForFinished(-1) waits without a timeout.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), output.path()});
    QVERIFY(unzip.waitForFinished(-1));
    QCOMPARE(unzip.exitCode(), 0);
    const QByteArray listing = unzip.readAllStandardOutput();
    QVERIFY2(listing.contains("content.xml"), listing.constData());
    QVERIFY2(listing.contains("META-INF/manifest.xml"), listing.constData());
    // A Pictures/ entry shows that the image beside the document was packed into the archive.
    QVERIFY2(listing.contains("Pictures/"), listing.constData());

    // Reuses the same QProcess. The -p option writes content.xml to standard output so its text
    // can be searched.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), output.path(), QStringLiteral("content.xml")});
    QVERIFY(unzip.waitForFinished(-1));
    const QByteArray content = unzip.readAllStandardOutput();
    QVERIFY(content.contains("Field trip"));
    QVERIFY(content.contains("According to the sign at the gate."));
}

// An existing target with owner-only read and write must come back with the new content but
// exactly the same permission bits, and no extra file may remain in the folder.
void TestRunConverter::successReplacesOldTargetKeepingItsPermissions()
{
    const QString folder = makeFolder(QStringLiteral("replace"));
    const FileItem input(folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(input.path(), kHostileText));
    const FileItem output(folder + QStringLiteral("/notes.html"));
    QVERIFY(writeBytes(output.path(), kOldContent));
    const QFile::Permissions ownerOnly
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(output.path(), ownerOnly));

    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    QVERIFY(readBytes(output.path()).contains("<h1 id=\"hostile\">Hostile</h1>"));
    QCOMPARE(QFileInfo(output.path()).permissions(), ownerOnly);
    QCOMPARE(entries(folder), sorted({QStringLiteral("notes.md"), QStringLiteral("notes.html")}));
}

void TestRunConverter::newTargetGetsTheUmasksPermissions()
{
    // As a shell redirection would create it: 0666 less the process's umask.
    const QString folder = makeFolder(QStringLiteral("umask"));
    const FileItem input(folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(input.path(), kHostileText));
    // With umask 027, a new file gets 0666 & ~027 = 0640: group write and all of the other bits
    // are cleared.
    const mode_t old = ::umask(027);
    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input,
                                                FileItem(folder + QStringLiteral("/new.html")));
    ::umask(old);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/new.html")).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits and drops the file-type bits in st_mode.
    QCOMPARE(info.st_mode & 0777, mode_t(0640));
}

// Each row combines a converter setup with an input setup. Every string in errorParts must appear
// somewhere in the error text.
void TestRunConverter::failureKeepsOldTarget_data()
{
    QTest::addColumn<QString>("converter"); // "real", "missing" or "failing"
    QTest::addColumn<QString>("input"); // "document", "missing" or "folder"
    QTest::addColumn<QStringList>("errorParts");

    // The base becomes an empty temporary folder, so the converter path beneath it does not exist.
    QTest::newRow("converter missing")
        << "missing"
        << "document" << QStringList {"libexec/quillweave/multimarkdown", "not found"};
    // The error text must carry what the fake converter wrote to standard error.
    QTest::newRow("converter fails") << "failing"
                                     << "document" << QStringList {"fake converter: cannot go on"};
    QTest::newRow("input missing")
        << "real"
        << "missing" << QStringList {"cannot read", "gone.md", "no such file"};
    QTest::newRow("input is a folder") << "real"
                                       << "folder" << QStringList {"cannot read", "it is a folder"};
}

void TestRunConverter::failureKeepsOldTarget()
{
    QFETCH(QString, converter);
    QFETCH(QString, input);
    QFETCH(QStringList, errorParts);

    // Made for every row, but used only when the row swaps in a missing or failing converter.
    QTemporaryDir otherBase;
    QVERIFY(otherBase.isValid());
    FileItem base = m_base;
    if (converter == QLatin1String("missing")) {
        base = FileItem(otherBase.path());
    } else if (converter == QLatin1String("failing")) {
        // Writes part of a document first, as a converter dying half way would.
        const QString fake = otherBase.path() + QStringLiteral("/libexec/quillweave/multimarkdown");
        QVERIFY(QDir().mkpath(QFileInfo(fake).path()));
        // The script prints partial output to standard output and then exits with status 3. If the
        // run wrote straight into the target, the old content would already be lost when the
        // failure is seen.
        QVERIFY(
            writeBytes(fake,
                       "#!/bin/sh\nprintf 'half a page'\necho 'fake converter: cannot go on' >&2\n"
                       "exit 3\n"));
        // The script must be executable by its owner for the runner to start it.
        QVERIFY(QFile::setPermissions(fake,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::ExeUser));
        base = FileItem(otherBase.path());
    }

    const QString folder
        = makeFolder(QStringLiteral("fail/%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    // A real notes.md is always written first. The missing and folder rows then point the document
    // elsewhere: at gone.md, which is never created, or at a folder named sub.md.
    FileItem document(folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(document.path(), kHostileText));
    if (input == QLatin1String("missing"))
        document = FileItem(folder + QStringLiteral("/gone.md"));
    else if (input == QLatin1String("folder"))
        document = FileItem(makeFolder(
            QStringLiteral("fail/%1/sub.md").arg(QString::fromLatin1(QTest::currentDataTag()))));
    const FileItem output(folder + QStringLiteral("/notes.html"));
    QVERIFY(writeBytes(output.path(), kOldContent));
    // Taken after all setup, so sub.md, when made, is part of the expected listing.
    const QStringList before = entries(folder);

    const ConverterResult result = RunConverter(base, TargetFormat::Html, document, output);
    QVERIFY(!result.ok);
    for (const QString &part : errorParts)
        QVERIFY2(result.errorText.contains(part), qPrintable(result.errorText));
    QCOMPARE(readBytes(output.path()), QByteArray(kOldContent));
    // The folder must match its state before the run: no temporary or partial file left behind.
    QCOMPARE(entries(folder), before);
}

void TestRunConverter::targetFolderMissing()
{
    const QString folder = makeFolder(QStringLiteral("nofolder"));
    const FileItem input(folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(input.path(), kHostileText));
    const FileItem missing(folder + QStringLiteral("/not there"));
    // The target sits inside a folder that does not exist. The run must fail, name that folder's
    // native path in its error, and not create it.
    const FileItem output = missing.child(QStringLiteral("notes.html"));

    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input, output);
    QVERIFY(!result.ok);
    QVERIFY2(result.errorText.contains(missing.nativePath()), qPrintable(result.errorText));
    QVERIFY(!missing.exists());
    QCOMPARE(entries(folder), QStringList {QStringLiteral("notes.md")});
}

void TestRunConverter::targetIsAFolder()
{
    const QString folder = makeFolder(QStringLiteral("dirtarget"));
    const FileItem input(folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(input.path(), kHostileText));
    // The target path is an existing folder that holds a file. The run must fail and leave both
    // the folder and the file inside it as they were.
    const FileItem output(makeFolder(QStringLiteral("dirtarget/notes.html")));
    QVERIFY(writeBytes(output.path() + QStringLiteral("/inside"), kOldContent));

    const ConverterResult result = RunConverter(m_base, TargetFormat::Html, input, output);
    QVERIFY(!result.ok);
    QVERIFY2(result.errorText.contains(output.nativePath()), qPrintable(result.errorText));
    QCOMPARE(readBytes(output.path() + QStringLiteral("/inside")), QByteArray(kOldContent));
    QCOMPARE(entries(folder), sorted({QStringLiteral("notes.md"), QStringLiteral("notes.html")}));
}

// A converter warning is reported even when the run succeeds: errorText is filled while ok stays
// true.
void TestRunConverter::warningIsCapturedOnSuccess()
{
    const QString folder = makeFolder(QStringLiteral("warning"));
    const FileItem input(folder + QStringLiteral("/notes.md"));
    // The image reference points at a file that does not exist. The converter's complaint about it
    // must name missing.png.
    QVERIFY(writeBytes(input.path(), "# Lost picture\n\n![gone](missing.png)\n"));
    const FileItem output(folder + QStringLiteral("/notes.rtf"));

    // RTF is used because an RTF export embeds images, so the converter looks for the picture
    // file.
    const ConverterResult result = RunConverter(m_base, TargetFormat::Rtf, input, output);
    QVERIFY2(result.ok, qPrintable(result.errorText));
    QVERIFY2(result.errorText.contains(QLatin1String("missing.png")), qPrintable(result.errorText));
    QVERIFY(readBytes(output.path()).startsWith("{\\rtf"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRunConverter)
#include "tst_runconverter.moc"
