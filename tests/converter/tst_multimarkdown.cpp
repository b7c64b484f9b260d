/*
 * Runs the staged MultiMarkdown converter as a child process and checks its exit status, standard
 * output and standard error for usage errors, HTML pages, exports and hostile input. initTestCase
 * finds the script and writes doc.md into a temporary folder shared by the whole object, so it has
 * to run before any other slot. Most data-driven slots share the columns from fragmentColumns;
 * checkFragments sends each row through body(), which writes page.md, converts it and cuts out the
 * page body. The export tests write the converter's output to disk and read it back with pandoc,
 * unzip, TeX engines, pdftotext or LibreOffice, and skip when a tool is not on the search path.
 */
#include "converter/convertercommand.h"
#include "filefixtures.h"
#include "formats/outputformats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The shipped converter on its own, run directly: how it is called, how it fails, what it makes
// of each MultiMarkdown construct, and what its exports read.
class TestMultiMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before every other one, and skips all the rest if it fails, so every
    // slot can rely on m_script and on doc.md in m_dir.
    void initTestCase();
    // Each `name_data` slot fills the rows that Qt Test then feeds, one at a time, to the slot of
    // the same name without the suffix.
    void usageErrors_data();
    void usageErrors();
    void everyFormatRoundTrips_data();
    void everyFormatRoundTrips();
    void htmlNeedsNoPandoc();
    void stylesheetTakesTheBuiltInStylesPlace_data();
    void stylesheetTakesTheBuiltInStylesPlace();
    void exportsWithoutPandoc();
    void runsFromAnyFolder();
    void html_data();
    void html();
    void blocks_data();
    void blocks();
    void tables_data();
    void tables();
    void crossReferences_data();
    void crossReferences();
    void notes_data();
    void notes();
    void notesInAllForms_data();
    void notesInAllForms();
    void markdownInHtml_data();
    void markdownInHtml();
    void criticMarkup_data();
    void criticMarkup();
    void typography_data();
    void typography();
    void awkward_data();
    void awkward();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
    void transclusion();
    void transclusionFromTheDocumentFolderGiven();
    void budgetsHold_data();
    void budgetsHold();
    void pathologicalInputEnds_data();
    void pathologicalInputEnds();
    void exportImagesStayInTheFolder();
    void leftOutImagesAreNamedWhole_data();
    void leftOutImagesAreNamedWhole();
    void exportsCarryTheStructure_data();
    void exportsCarryTheStructure();
    void latexCompiles_data();
    void latexCompiles();
    void exportOpensInLibreOffice_data();
    void exportOpensInLibreOffice();

private:
    using Run = ProgramRun;
    // The default environment is the caller's own. Tests that need something different pass a
    // changed copy: PATH pointed at an empty folder to hide pandoc, or QW_MMD_PIECE_BYTES added to
    // force cutting.
    static Run run(const QString &program, const QStringList &args, const QString &workingFolder,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // Hands every argument to runProgram unchanged. The result's exitCode, out and err fields
        // are what every check in this class reads.
        return runProgram(program, args, workingFolder, env);
    }
    // Always returns the path, even when the write fails. In that case a warning is logged and the
    // next conversion or check fails instead.
    QString writeDoc(const QString &name, const QByteArray &text);
    // The page's body for `text` (converted as page.md in the test folder).
    QByteArray body(const QByteArray &text);
    // Reads the text, wanted and unwanted columns of the current row. It can only be called from a
    // slot whose data function called fragmentColumns.
    void checkFragments();

    // Lives as long as the test object. It holds doc.md from initTestCase, and the page.md,
    // hostile.md, pieces.md and every.md that later slots overwrite in turn.
    QTemporaryDir m_dir;
    // The absolute path of the converter inside the staging folder, set once in initTestCase.
    QString m_script;
};

namespace {

// WriteOnly truncates an existing file. The result is true only when the file opened and the
// number of bytes written equals the size asked for, so a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Exactly one line on standard error, in the converter's own name.
bool isOneMessageLine(const QByteArray &err)
{
    // For example, "multimarkdown: no input file\n" passes. "multimarkdown: a\nb\n" fails because
    // it holds two line ends, and a message with no final line end fails because of endsWith.
    return err.startsWith("multimarkdown: ") && err.endsWith('\n') && err.count('\n') == 1;
}

} // namespace

void TestMultiMarkdown::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QW_STAGE_DIR is a string literal joined at compile time, so the path is fixed when the test
    // is built, not when it runs.
    m_script = QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown");
    // The path is printed on failure, so a staging step that never ran shows up as the exact file
    // that was looked for.
    QVERIFY2(QFileInfo(m_script).isExecutable(), qPrintable(m_script));
    // The usage rows, htmlNeedsNoPandoc and exportsWithoutPandoc run in m_dir and name this file
    // by its relative path.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("doc.md")), "# Doc\n"));
}

QString TestMultiMarkdown::writeDoc(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    // The function carries on and returns the path anyway; a check on the converter's output fails
    // afterwards.
    if (!writeFile(path, text))
        qWarning() << "cannot write" << path;
    return path;
}

void TestMultiMarkdown::usageErrors_data()
{
    // Status 2 marks a bad command line and status 1 a file that cannot be read. The rows below
    // show where the converter draws that line.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // With no arguments at all, the message is about the missing file, not a usage summary of its
    // own.
    QTest::newRow("no arguments") << QStringList {} << 2 << "no input file";
    QTest::newRow("-t without a format") << QStringList {"-t"} << 2 << "-t needs a format";
    QTest::newRow("unknown format")
        << QStringList {"-t", "pdf", "doc.md"} << 2 << "unknown format 'pdf'";
    // The format word "html" is refused even though HTML is what comes out when -t is absent.
    QTest::newRow("html is the default, not an option")
        << QStringList {"-t", "html", "doc.md"} << 2 << "unknown format 'html'";
    // Same arguments as the "unknown format" row, but the whole usage text after the message is
    // matched, so any change to the option list shows up here.
    QTest::newRow("the usage names every format")
        << QStringList {"-t", "pdf", "doc.md"} << 2
        << "unknown format 'pdf' (usage: multimarkdown [-t rtf|latex|odf] [--mathml] [--folder "
           "DIR] [--style CSS] FILE)";
    QTest::newRow("empty format word")
        << QStringList {"-t", "", "doc.md"} << 2 << "unknown format ''";
    QTest::newRow("the extension is not the format word")
        << QStringList {"-t", "odt", "doc.md"} << 2 << "unknown format 'odt'";
    QTest::newRow("format words are lower case")
        << QStringList {"-t", "RTF", "doc.md"} << 2 << "unknown format 'RTF'";
    // "-t rtf" takes both words as an option and its value, so nothing is left to be the input
    // file.
    QTest::newRow("format without a file") << QStringList {"-t", "rtf"} << 2 << "no input file";
    QTest::newRow("two files") << QStringList {"doc.md", "doc.md"} << 2 << "too many arguments";
    // Once the file name is seen, everything after it counts as extra arguments, even valid
    // options.
    QTest::newRow("option after the file")
        << QStringList {"doc.md", "-t", "rtf"} << 2 << "too many arguments";
    QTest::newRow("unknown option") << QStringList {"-x"} << 2 << "unknown option '-x'";
    QTest::newRow("empty file name") << QStringList {""} << 2 << "empty input file name";
    QTest::newRow("MathML is for HTML only") << QStringList {"-t", "latex", "--mathml", "doc.md"}
                                             << 2 << "--mathml is for HTML output only";
    QTest::newRow("missing file") << QStringList {"gone.md"} << 1
                                  << "cannot read 'gone.md': no such file";
    // "--" ends the options, so "-x" is taken as a file name. The failure is then a read error
    // (status 1), not an unknown option.
    QTest::newRow("missing file after --")
        << QStringList {"--", "-x"} << 1 << "cannot read '-x': no such file";
    QTest::newRow("--folder without a folder")
        << QStringList {"--folder"} << 2 << "--folder needs a folder";
    QTest::newRow("--style without a stylesheet")
        << QStringList {"--style"} << 2 << "--style needs a stylesheet";
    QTest::newRow("--style with an empty name")
        << QStringList {"--style", "", "doc.md"} << 2 << "empty stylesheet name";
    // With --style before --folder, the converter reports too many arguments. The usage text lists
    // --folder first.
    QTest::newRow("--style before --folder is no option")
        << QStringList {"--style", "a.css", "--folder", ".", "doc.md"} << 2 << "too many arguments";
    QTest::newRow("--folder that is no folder")
        << QStringList {"--folder", "gone", "doc.md"} << 2 << "'gone' is not a folder";
    // A folder given as input is a read failure (status 1), even with an export format chosen.
    QTest::newRow("folder") << QStringList {"-t", "latex", "."} << 1
                            << "cannot read '.': it is a folder";
    // The newline in the file name comes out as a space in the message, which keeps the error to
    // exactly one line as isOneMessageLine demands.
    QTest::newRow("line break in the name stays one line")
        << QStringList {"two\nlines.md"} << 1 << "cannot read 'two lines.md': no such file";
}

void TestMultiMarkdown::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);

    // Runs in m_dir so that the relative "doc.md" in the rows names the file initTestCase wrote.
    const Run result = run(m_script, args, m_dir.path());
    QCOMPARE(result.exitCode, status);
    // A usage or read error must leave standard output empty, so a caller that redirects it never
    // gets a partial page.
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(isOneMessageLine(result.err), result.err.constData());
    // The expected message only has to appear somewhere in the line; the prefix and line end are
    // checked by isOneMessageLine.
    QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
}

namespace {

// What marks each format's output, written out by hand: `text` at the very start, or (for
// LaTeX, whose preamble begins with comments) anywhere in it. An empty `text` is a format this
// test does not know yet, which fails it.
struct OutputMark
{
    // The bytes that identify the format. They are empty only for a format the switch does not
    // handle.
    QByteArray text;
    // When false, the mark may appear anywhere in the output rather than only at its start.
    bool atStart = true;
};

// Returns the mark for every format in the switch. For a value outside it, the empty fallback
// makes everyFormatRoundTrips fail at its first check.
OutputMark outputMark(TargetFormat format)
{
    switch (format) {
    case TargetFormat::Html:
        return {"<!DOCTYPE html>"};
    case TargetFormat::Rtf:
        return {"{\\rtf"};
    case TargetFormat::Latex:
        // The LaTeX output's preamble starts with comments, so \documentclass is searched for
        // anywhere in it.
        return {"\\documentclass", false};
    case TargetFormat::OpenDocument:
        // The four-byte mark is built with an explicit size, so every byte of it is compared.
        return {QByteArray("PK\x03\x04", 4)};
    }
    return {};
}

} // namespace

// Each row of the output formats' table, through the command line the program builds from it,
// a real shell and the converter's own reading of -t, comes out as that format.
void TestMultiMarkdown::everyFormatRoundTrips_data()
{
    // The format is stored as a plain int and cast back to TargetFormat in the test.
    QTest::addColumn<int>("format");
    // One row per entry of kOutputFormats, so adding a format adds a row here with no other
    // change. The display name is copied into a std::string to give newRow a NUL-terminated name.
    for (const OutputFormat &row : kOutputFormats)
        QTest::newRow(std::string(row.displayName).c_str()) << int(row.id);
}

void TestMultiMarkdown::everyFormatRoundTrips()
{
    QFETCH(int, format);
    const OutputFormat &row = outputFormat(TargetFormat(format));
    const OutputMark mark = outputMark(row.id);
    // This runs before the pandoc check, so a format missing from outputMark fails even on a
    // machine that would skip the rest.
    QVERIFY2(!mark.text.isEmpty(), "a format without a row in outputMark()");
    // A row with a converter flag needs pandoc and is skipped without it. A row without one runs
    // always.
    if (!row.converterFlag.empty()
        && QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space in the file name makes the shell command line's quoting matter: without it, the
    // shell would split the path into two arguments.
    const QString input = dir.filePath(QStringLiteral("round trip.md"));
    QVERIFY(writeFile(input, "# Round Trip\n\nSome *text*.\n"));
    // The output file name takes the row's own extension, which is sized, not NUL-terminated,
    // hence fromUtf8 with an explicit length.
    const QString output
        = dir.filePath(QStringLiteral("round trip.")
                       + QString::fromUtf8(row.extension.data(), qsizetype(row.extension.size())));
    // The command line is built exactly as the program builds it and run by /bin/sh -c, so the
    // quoting, the -t word and the output redirection are all exercised together.
    const QString line = converterCommandLine(FileItem(QStringLiteral(QW_STAGE_DIR)), row.id,
                                              FileItem(input), FileItem(output));
    const Run result = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, dir.path());
    // On failure, the message shows the command line together with the converter's standard error.
    QVERIFY2(result.exitCode == 0, (line.toUtf8() + "\n" + result.err).constData());
    // A successful conversion prints nothing to standard error, not even a warning.
    QCOMPARE(result.err, QByteArray());
    // The result is read from the output path, not from standard output, so the command line
    // itself has to send the converter's output there.
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Only the first 80 bytes are shown on failure, enough to see which format came out instead.
    QVERIFY2(mark.atStart ? written.startsWith(mark.text) : written.contains(mark.text),
             written.left(80).constData());
}

// HTML is ours alone: without pandoc on the search path the page is still made.
void TestMultiMarkdown::htmlNeedsNoPandoc()
{
    QTemporaryDir emptyPath;
    QVERIFY(emptyPath.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PATH is replaced, not extended: the empty temporary folder is the only place searched, so no
    // pandoc can be found.
    env.insert(QStringLiteral("PATH"), emptyPath.path());

    const Run result = run(m_script, {QStringLiteral("doc.md")}, m_dir.path(), env);
    QCOMPARE(result.exitCode, 0);
    // The id "doc" comes from the heading text "Doc" lower-cased, as the heading-id rows in
    // blocks_data show in more detail.
    QVERIFY(result.out.contains("<h1 id=\"doc\">Doc</h1>"));
    QCOMPARE(result.err, QByteArray());
}

void TestMultiMarkdown::stylesheetTakesTheBuiltInStylesPlace_data()
{
    // Two sentinel values stand for "no file at that path" and "a folder at that path"; any other
    // value is written as the stylesheet's contents.
    QTest::addColumn<QByteArray>("css"); // "<missing>": no such file; "<folder>": a folder
    QTest::addColumn<QByteArray>("metadata");
    // Each fragment is searched for only after the end of the one before it, so the list also
    // fixes their order.
    QTest::addColumn<QStringList>("styleHas"); // in the <style> elements, in this order
    QTest::addColumn<QStringList>("styleLacks");
    QTest::addColumn<QByteArray>("warning"); // on standard error; empty for none

    // A declaration from the built-in style. Its presence or absence in the head shows whether
    // that style was used.
    const QString builtIn = QStringLiteral("background: #fdfcf9;");
    QTest::newRow("the stylesheet in place of the built-in style")
        << QByteArray("body { color: teal; }\n") << QByteArray()
        << QStringList {QStringLiteral("body { color: teal; }")} << QStringList {builtIn}
        << QByteArray();
    // The sheet has no final line end, yet the converter still puts one before </style>, as the
    // fragment "p{margin:0}\n</style>" requires.
    QTest::newRow("no line end at its end") << QByteArray("p{margin:0}") << QByteArray()
                                            << QStringList {QStringLiteral("p{margin:0}\n</style>")}
                                            << QStringList {builtIn} << QByteArray();
    // Each "</" that opens a style closing tag gets a backslash before its slash, whatever the
    // case and even with a space before ">". Other closing tags, such as </script>, are left as
    // written.
    QTest::newRow("a closing tag inside is made harmless")
        << QByteArray("a::after { content: \"</style><script>x()</script>\"; }\n</StYlE >")
        << QByteArray()
        << QStringList {QStringLiteral("content: \"<\\/style><script>x()</script>\";"),
                        QStringLiteral("<\\/StYlE >")}
        << QStringList {} << QByteArray();
    // When the document names its own CSS in metadata, the --style sheet is dropped and the
    // built-in style stays.
    QTest::newRow("the document's CSS wins")
        << QByteArray("body { color: teal; }\n") << QByteArray("CSS: own.css\n\n")
        << QStringList {builtIn} << QStringList {QStringLiteral("teal")} << QByteArray();
    // A stylesheet that cannot be read is a warning, not an error: the page is still made with the
    // built-in style.
    QTest::newRow("a stylesheet that is not there")
        << QByteArray("<missing>") << QByteArray() << QStringList {builtIn} << QStringList {}
        << QByteArray("the stylesheet");
    QTest::newRow("a folder for a stylesheet")
        << QByteArray("<folder>") << QByteArray() << QStringList {builtIn} << QStringList {}
        << QByteArray("is not a stylesheet");
}

void TestMultiMarkdown::stylesheetTakesTheBuiltInStylesPlace()
{
    QFETCH(QByteArray, css);
    QFETCH(QByteArray, metadata);
    QFETCH(QStringList, styleHas);
    QFETCH(QStringList, styleLacks);
    QFETCH(QByteArray, warning);

    QTemporaryDir dir;
    // The space in the file name checks that the path reaches the converter as one argument.
    const QString sheet = dir.filePath(QStringLiteral("my style.css"));
    // The "<folder>" sentinel creates a folder at the sheet's path; "<missing>" leaves the path
    // empty.
    if (css == "<folder>")
        QVERIFY(QDir().mkpath(sheet));
    else if (css != "<missing>")
        QVERIFY(writeBytes(sheet, css));
    // Any metadata for the row goes before the heading so that it is read as the document's
    // metadata block.
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("doc.md")), metadata + "# Doc\n"));
    const Run result
        = run(m_script, {QStringLiteral("--style"), sheet, QStringLiteral("doc.md")}, dir.path());
    // Every row, including the missing and folder stylesheets, must still exit with status 0.
    QCOMPARE(result.exitCode, 0);
    if (warning.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else
        QVERIFY2(isOneMessageLine(result.err) && result.err.contains(warning),
                 result.err.constData());
    const QString page = QString::fromUtf8(result.out);
    // The page holds style elements in its head, and nothing inside them ended one early.
    const qsizetype headEnd = page.indexOf(QLatin1String("</head>"));
    QVERIFY(headEnd > 0);
    const QString head = page.left(headEnd);
    // Exactly one opening and one closing style tag. Had the "</style>" inside the sheet been left
    // as it was, the second count would be 2 and the check would fail.
    QCOMPARE(head.count(QLatin1String("<style>")), 1);
    QCOMPARE(head.count(QLatin1String("</style>")), 1);
    QVERIFY(page.contains(QLatin1String("<h1 id=\"doc\">Doc</h1>")));
    // The position to search from moves past each match. In the "closing tag" row, "<\/StYlE >"
    // must therefore come after the escaped content line.
    qsizetype from = 0;
    for (const QString &text : styleHas) {
        const qsizetype at = head.indexOf(text, from);
        QVERIFY2(at >= 0, qPrintable(text + QLatin1String(" not in\n") + head));
        from = at + text.size();
    }
    // Each of these must be absent from the whole head, wherever it might appear.
    for (const QString &text : styleLacks)
        QVERIFY2(!head.contains(text), qPrintable(text));
}

void TestMultiMarkdown::exportsWithoutPandoc()
{
    QTemporaryDir emptyPath;
    QVERIFY(emptyPath.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PATH holds only an empty folder, so pandoc cannot be found for the RTF export.
    env.insert(QStringLiteral("PATH"), emptyPath.path());

    const Run result
        = run(m_script, {QStringLiteral("-t"), QStringLiteral("rtf"), QStringLiteral("doc.md")},
              m_dir.path(), env);
    // Status 127 is the one shells give for a command they cannot find, and the converter reports
    // a missing pandoc with it.
    QCOMPARE(result.exitCode, 127);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(isOneMessageLine(result.err), result.err.constData());
    QVERIFY2(result.err.contains("pandoc is not installed"), result.err.constData());
}

// The program copied into a hostile folder and called by absolute or relative path converts a
// document elsewhere: it needs nothing beside itself for HTML.
void TestMultiMarkdown::runsFromAnyFolder()
{
    // The folder name contains a quote, a $( ) substitution, backquotes and a newline. Any script
    // that built a shell command from its own location without quoting would break or run
    // something else here.
    const QString install = QStringLiteral("it's $(x) `y`\nhere");
    QVERIFY(QDir(m_dir.path()).mkpath(install));
    const QString copy = m_dir.filePath(install + QStringLiteral("/multimarkdown"));
    // QFile::copy does not overwrite, so an earlier copy is removed first to let the copy succeed.
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_script, copy));
    const QString docFolder = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(docFolder));
    QVERIFY(writeFile(docFolder + QStringLiteral("/moved.md"), "# Moved\n"));

    // First call: an absolute path, with the working folder set to the root, so nothing near the
    // working folder can help the converter find its parts.
    Run result = run(copy, {docFolder + QStringLiteral("/moved.md")}, QDir::rootPath());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // With no Title metadata, the page title falls back to the input file's name.
    QVERIFY(result.out.contains("<title>moved.md</title>"));
    QVERIFY(result.out.contains("<h1 id=\"moved\">Moved</h1>"));

    // Second call: sh receives the folder-relative script path as $0 and the document as $1, and
    // runs "./$0" from m_dir. This is a relative call through the same hostile folder name.
    result = run(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("./\"$0\" \"$1\""),
                  install + QStringLiteral("/multimarkdown"), QStringLiteral("elsewhere/moved.md")},
                 m_dir.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(result.out.contains("<h1 id=\"moved\">Moved</h1>"));
}

// Writes the text as page.md, converts it in m_dir, and returns only what lies between "<body>\n"
// and the last "</body>".
QByteArray TestMultiMarkdown::body(const QByteArray &text)
{
    writeDoc(QStringLiteral("page.md"), text);
    const Run result = run(m_script, {QStringLiteral("page.md")}, m_dir.path());
    if (result.exitCode != 0)
        return "exit " + QByteArray::number(result.exitCode) + ": " + result.err;
    const int start = result.out.indexOf("<body>\n");
    const int end = result.out.lastIndexOf("</body>");
    // A page without a body, or with </body> before <body>, comes back whole, after a marker, for
    // the failure message.
    if (start < 0 || end < start)
        return "no body: " + result.out;
    // 7 is the length of "<body>\n". With "<body>\n<p>x</p>\n</body>" and start at 0, the slice
    // begins at 7 and takes everything up to the closing tag, giving "<p>x</p>\n".
    return result.out.mid(start + 7, end - start - 7);
}

// Rows of the construct tables: the text, fragments the body must hold, and fragments it must
// not (the construct left as text, or written wrong).
static void fragmentColumns()
{
    // The Markdown text of the row, converted as page.md.
    QTest::addColumn<QByteArray>("text");
    // Fragments that must each appear in the body, compared byte for byte, so the line ends and
    // attribute order in them matter.
    QTest::addColumn<QByteArrayList>("wanted");
    // Fragments that must not appear: the construct left as written, or written the wrong way.
    QTest::addColumn<QByteArrayList>("unwanted");
}

void TestMultiMarkdown::checkFragments()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, wanted);
    QFETCH(QByteArrayList, unwanted);

    // Every row converts on its own as page.md in m_dir, overwriting the row before it.
    const QByteArray html = body(text);
    for (const QByteArray &needle : wanted)
        QVERIFY2(html.contains(needle), (needle + "\n--- in ---\n" + html).constData());
    for (const QByteArray &needle : unwanted)
        QVERIFY2(!html.contains(needle), (needle + "\n--- in ---\n" + html).constData());
}

void TestMultiMarkdown::blocks_data()
{
    fragmentColumns();
    // A list straight after a paragraph line, with no blank line between them, still starts a
    // list.
    QTest::newRow("list right after a paragraph")
        << QByteArray("Shopping:\n- bread\n- milk\n")
        << QByteArrayList {"<p>Shopping:</p>\n<ul>\n<li>bread</li>\n<li>milk</li>\n</ul>"}
        << QByteArrayList {"- bread"};
    // Ids drop spaces, markup and most punctuation, and lower-case ASCII letters. "It's *done*,
    // 100%!" becomes "itsdone100". "Ü-Bahn: Linie.2" keeps its hyphen, colon and period and its
    // capital non-ASCII letter, giving "Ü-bahn:linie.2".
    QTest::newRow("heading ids as MultiMarkdown derives them")
        << QByteArray("# Heading One\n\n## It's *done*, 100%!\n\n### Ü-Bahn: Linie.2\n")
        << QByteArrayList {"<h1 id=\"headingone\">Heading One</h1>",
                           "<h2 id=\"itsdone100\">It’s <em>done</em>, 100%!</h2>",
                           "<h3 id=\"Ü-bahn:linie.2\">Ü-Bahn: Linie.2</h3>"}
        << QByteArrayList {};
    // A bracketed label after the heading text becomes its id and is removed from the text. "[Next
    // Part][]" resolves to the automatic id "nextpart", and "[back][intro]" to the label.
    QTest::newRow("explicit heading label and cross-references")
        << QByteArray(
               "# The Start [intro]\n\n## Next Part\n\nSee [Next Part][] and [back][intro].\n")
        << QByteArrayList {"<h1 id=\"intro\">The Start</h1>", "<a href=\"#nextpart\">Next Part</a>",
                           "<a href=\"#intro\">back</a>"}
        << QByteArrayList {"[intro]</h1>"};
    // The id of a two-line setext heading joins the lines: "A long\nheading" gives "alongheading".
    // The newline stays inside the h1 text.
    QTest::newRow("setext headings over two lines")
        << QByteArray("A long\nheading\n=======\n\nSub\n---\n")
        << QByteArrayList {"<h1 id=\"alongheading\">A long\nheading</h1>",
                           "<h2 id=\"sub\">Sub</h2>"}
        << QByteArrayList {};
    // {{TOC}} becomes a nested list of links to every heading, with the level-2 heading inside the
    // list item of the level-1 heading above it.
    QTest::newRow("toc with all levels")
        << QByteArray("{{TOC}}\n\n# One\n\n## One A\n\n# Two\n")
        << QByteArrayList {"<div class=\"TOC\">\n\n<ul>\n<li><a href=\"#one\">One</a>\n<ul>\n"
                           "<li><a href=\"#onea\">One A</a></li>\n</ul>\n</li>\n"
                           "<li><a href=\"#two\">Two</a></li>\n</ul>\n</div>"}
        << QByteArrayList {"{{TOC}}"};
    // "2-2" keeps only level-2 headings, so the h1 and h3 links must both be absent.
    QTest::newRow("toc with a level range")
        << QByteArray("{{TOC:2-2}}\n\n# One\n\n## One A\n\n### Deep\n")
        << QByteArrayList {"<li><a href=\"#onea\">One A</a></li>"}
        << QByteArrayList {"href=\"#one\"", "href=\"#deep\"", "{{TOC"};
    // "1 ||" leaves an empty cell after 1, which merges into it as colspan 2; the merged cell
    // keeps its first column's left alignment. "[Prices][prices]" becomes a bottom caption and the
    // table id "prices".
    QTest::newRow("table with alignment, span and caption")
        << QByteArray("| a | b | c |\n|:--|:-:|--:|\n| 1 || 3 |\n[Prices][prices]\n")
        << QByteArrayList {"<table id=\"prices\">\n<caption style=\"caption-side: "
                           "bottom;\">Prices</caption>",
                           "<th style=\"text-align:left;\">a</th>",
                           "<th style=\"text-align:center;\">b</th>",
                           "<td style=\"text-align:left;\" colspan=\"2\">1</td>\n"
                           "<td style=\"text-align:right;\">3</td>"}
        << QByteArrayList {"[Prices]", "<td style=\"text-align:center;\"></td>"};
    // A table whose rows have no leading or trailing pipes; a "<p>" anywhere would mean it was
    // read as a paragraph.
    QTest::newRow("table without leading pipes")
        << QByteArray("a | b\n--|--\n1 | 2\n") << QByteArrayList {"<th>a</th>", "<td>2</td>"}
        << QByteArrayList {"<p>"};
    // Two term lines share the two definitions that follow them, and the apostrophe in the
    // definition is curled.
    QTest::newRow("definition list with two terms and two definitions")
        << QByteArray("Apple\nPomme\n:   A fruit\n:   A tree's yield\n")
        << QByteArrayList {"<dl>\n<dt>Apple</dt>\n<dt>Pomme</dt>\n<dd>A fruit</dd>\n"
                           "<dd>A tree’s yield</dd>\n</dl>"}
        << QByteArrayList {"<p>Apple"};
    // The "px" unit is removed from width and height, and the attributes follow src, alt and title
    // in the order they are written.
    QTest::newRow("image attributes")
        << QByteArray("An ![Cat](cat.png \"Puss\" width=40px height=30px class=pet) here.\n")
        << QByteArrayList {"<img src=\"cat.png\" alt=\"Cat\" title=\"Puss\" width=\"40\" "
                           "height=\"30\" class=\"pet\" />"}
        << QByteArrayList {"width=40px"};
    // Attributes on a reference definition are applied both to an image and to a link that use the
    // same reference.
    QTest::newRow("attributes on a reference definition")
        << QByteArray("A ![Cat][cat] and a [link][cat].\n\n[cat]: cat.png \"Puss\" width=40px "
                      "id=\"c1\"\n")
        << QByteArrayList {"<img src=\"cat.png\" alt=\"Cat\" title=\"Puss\" width=\"40\" "
                           "id=\"c1\" />",
                           "<a href=\"cat.png\" title=\"Puss\" width=\"40\" id=\"c1\">link</a>"}
        << QByteArrayList {"[cat]", "width=40px"};
    // Attributes may follow tabs and may continue on an indented next line. A percentage width is
    // not a pixel count, so it becomes a style declaration, width:50%.
    QTest::newRow("reference attributes after tabs and on indented lines, in a list and a table")
        << QByteArray("- See [home].\n\n| ![pic] | ![wide] |\n|---|---|\n\n"
                      "[home]: https://ex.org/ class=nav\n    style=\"color:blue\"\n"
                      "[pic]: pic.png\t\"Title\"\twidth=40px height=20px\n"
                      "[wide]:\twide.png\n\twidth=50%\n")
        << QByteArrayList {"<li>See <a href=\"https://ex.org/\" class=\"nav\" "
                           "style=\"color:blue\">home</a>.</li>",
                           "<th><img src=\"pic.png\" alt=\"pic\" title=\"Title\" width=\"40\" "
                           "height=\"20\" /></th>",
                           "<th><img src=\"wide.png\" alt=\"wide\" style=\"width:50%;\" /></th>"}
        << QByteArrayList {"[pic]", "width=40px", "class=nav", "<p>"};
    // An image alone in a paragraph becomes a figure, with its alt text as the caption.
    QTest::newRow("image alone is a figure")
        << QByteArray("![The mill](mill.png)\n")
        << QByteArrayList {"<figure>\n<img src=\"mill.png\" alt=\"The mill\" />\n"
                           "<figcaption>The mill</figcaption>\n</figure>"}
        << QByteArrayList {"<p><img"};
    QTest::newRow("link attributes")
        << QByteArray("[site](http://example.org class=ext)\n")
        << QByteArrayList {"<a href=\"http://example.org\" class=\"ext\">site</a>"}
        << QByteArrayList {};
    // Inside fenced code, math, notes and critic marks stay literal; only the quotes are escaped
    // as HTML entities.
    QTest::newRow("fenced code keeps its language as class and its text")
        << QByteArray("```python\nx = \"$a$\" [^n] {++x++}\n```\n")
        << QByteArrayList {"<pre><code class=\"python\">x = &quot;$a$&quot; [^n] {++x++}\n"
                           "</code></pre>"}
        << QByteArrayList {"<ins>", "math"};
    // A raw block marked {=html} is passed through as written; one for another format is dropped,
    // not shown as code.
    QTest::newRow("raw source block for html only")
        << QByteArray("```{=html}\n<b>raw</b>\n```\n\n```{=latex}\n\\LaTeX\n```\n")
        << QByteArrayList {"<b>raw</b>"} << QByteArrayList {"LaTeX", "<pre>"};
    // A dropped raw span leaves both of its neighbouring spaces, hence "b  c". {=*} keeps the span
    // for every format.
    QTest::newRow("raw source spans: html kept, other formats left out; in a list, table, note")
        << QByteArray("a `<b>x</b>`{=html} b `\\LaTeX`{=latex} c `<i>y</i>`{=*} d `z`{=odt} e\n\n"
                      "- `<b>li</b>`{=html}\n\n| `<u>t</u>`{=html} |\n|---|\n\n"
                      "A[^n]\n\n[^n]: `<s>n</s>`{=html}\n")
        << QByteArrayList {"<p>a <b>x</b> b  c <i>y</i> d  e</p>", "<li><b>li</b></li>",
                           "<th><u>t</u></th>", "<p><s>n</s> <a href=\"#fnref:1\""}
        << QByteArrayList {"LaTeX", "{=", "&lt;", "<code>"};
    // A raw block marked {=*} is kept as raw HTML, not shown as code.
    QTest::newRow("a raw block for every format")
        << QByteArray("```{=*}\n<hr class=\"all\" />\n```\n")
        << QByteArrayList {"<hr class=\"all\" />"} << QByteArrayList {"<pre>", "{=*}"};
    QTest::newRow("html with markdown inside")
        << QByteArray("<div markdown=\"1\">\n*inside*\n</div>\n")
        << QByteArrayList {"<div>", "<em>inside</em>", "</div>"}
        << QByteArrayList {"markdown=", "*inside*"};
    // Two trailing spaces make a line break, and the backslash escapes stop the asterisks from
    // opening emphasis.
    QTest::newRow("hard break and escapes")
        << QByteArray("one  \ntwo \\*not em\\*\n") << QByteArrayList {"one<br />\ntwo *not em*"}
        << QByteArrayList {"<em>"};
    // In the C++ literal, "\\\\(" is the two characters \\( in the Markdown text. Each of the four
    // delimiter forms becomes a math span holding \( \) or \[ \], while "$5 and $6." stays text.
    QTest::newRow("math in all four forms")
        << QByteArray("$a_1*b_2$ and $$x^2$$ and \\\\(y\\\\) and \\\\[z\\\\], $5 and $6.\n")
        << QByteArrayList {"<span class=\"math\">\\(a_1*b_2\\)</span>",
                           "<span class=\"math\">\\[x^2\\]</span>",
                           "<span class=\"math\">\\(y\\)</span>",
                           "<span class=\"math\">\\[z\\]</span>", "$5 and $6."}
        << QByteArrayList {"<em>"};
    // In indented code, brackets, {{TOC}} and critic marks stay as written, also when the code
    // sits inside a list item.
    QTest::newRow("indented code shows MultiMarkdown syntax as written, in a list too")
        << QByteArray("Before:\n\n    [?(term) a definition] and [#key] {{TOC}}\n\n"
                      "- item\n\n      [#key] {++x++}\n\n# Head\n")
        << QByteArrayList {"<pre><code>[?(term) a definition] and [#key] {{TOC}}\n</code></pre>",
                           "<pre><code>[#key] {++x++}\n</code></pre>"}
        << QByteArrayList {"[^", "class=\"TOC\"", "<ins>"};
    // An indented line after a blank line inside a footnote continues the note as a paragraph, and
    // its glossary link still resolves.
    QTest::newRow("indented lines of a footnote are its paragraphs, not code")
        << QByteArray("A[^n].\n\n[^n]: First.\n\n    Second [?T].\n\n[?T]: Term.\n")
        << QByteArrayList {"<p>Second <a href=\"#gn:1\""} << QByteArrayList {"<pre>"};
    // Inside a raw HTML block, neither headings, emphasis nor notes are parsed; Markdown resumes
    // after the blank line.
    QTest::newRow("raw html block passed through untouched")
        << QByteArray("<div class=\"box\">\n## x ##\n*y* [^n]\n</div>\n\nAfter *z*.\n")
        << QByteArrayList {"<div class=\"box\">\n## x ##\n*y* [^n]\n</div>",
                           "<p>After <em>z</em>.</p>"}
        << QByteArrayList {"<h2", "<em>y</em>"};
    // "Note:" with nothing after the colon, followed by a blank line, is not read as a metadata
    // key.
    QTest::newRow("a first line with nothing after its colon, then a blank line, is text")
        << QByteArray("Note:\n\nThe rest.\n") << QByteArrayList {"<p>Note:</p>\n<p>The rest.</p>"}
        << QByteArrayList {"<meta name=\"note\""};
    // The label may touch the heading text. A bare [label] or [automatic id] in a table cell links
    // to it, with the label as the link text.
    QTest::newRow("heading label without a space; label and automatic id as links, in a table")
        << QByteArray("# Install[setup]\n\n## Install Notes\n\n| [setup] | [installnotes] |\n"
                      "|---|---|\n")
        << QByteArrayList {"<h1 id=\"setup\">Install</h1>", "<h2 id=\"installnotes\">",
                           "<th><a href=\"#setup\">setup</a></th>",
                           "<th><a href=\"#installnotes\">installnotes</a></th>"}
        << QByteArrayList {"[setup]", "[installnotes]"};
    // A level-2 heading before the first level-1 heading sits at the top of the table of contents,
    // not nested. {{TOC}} inside code spans or indented code stays as written.
    QTest::newRow("toc nests after a lower heading first; in code it is left as written")
        << QByteArray("{{TOC}}\n\n## Pre\n\n# One\n\n## One A\n\n`{{TOC}}`\n\n    {{TOC}}\n")
        << QByteArrayList {"<li><a href=\"#pre\">Pre</a></li>\n<li><a href=\"#one\">One</a>\n"
                           "<ul>\n<li><a href=\"#onea\">One A</a></li>\n</ul>\n</li>\n</ul>",
                           "<code>{{TOC}}</code>", "<pre><code>{{TOC}}\n</code></pre>"}
        << QByteArrayList {};
    // One-line definitions separated by blank lines stay tight (no <p>). A blank line between a
    // term and its definition makes that definition a paragraph.
    QTest::newRow(
        "one-line definitions stay tight across a blank line; set off, they are paragraphs")
        << QByteArray("Apple\n:   A fruit[^n]\n\nPear\n:   Another\n\nPlum\n\n:   Loose\n\n"
                      "[^n]: Note.\n")
        << QByteArrayList {"<dt>Apple</dt>\n<dd>A fruit<a href=\"#fn:1\"",
                           "<dt>Pear</dt>\n<dd>Another</dd>",
                           "<dt>Plum</dt>\n<dd>\n<p>Loose</p>\n</dd>"}
        << QByteArrayList {"<dd>\n<p>A fruit", "<dd>\n<p>Another"};
}

void TestMultiMarkdown::blocks()
{
    checkFragments();
}

void TestMultiMarkdown::tables_data()
{
    fragmentColumns();
    // The first header row's empty leading cell is kept, and "Grouping ||" spans two columns. The
    // caption "Prototype table" gives the id "prototypetable".
    QTest::newRow("two header rows, a spanned group and a caption after")
        << QByteArray("|   | Grouping ||\nFirst | Second | Third |\n----- | :----: | ----: |\n"
                      "Content | *Long Cell* ||\n[Prototype table]\n")
        << QByteArrayList {"<table id=\"prototypetable\">\n"
                           "<caption style=\"caption-side: bottom;\">Prototype table</caption>\n"
                           "<thead>\n<tr>\n<th></th>\n"
                           "<th style=\"text-align:center;\" colspan=\"2\">Grouping</th>\n</tr>\n"
                           "<tr>\n<th>First</th>\n<th style=\"text-align:center;\">Second</th>\n"
                           "<th style=\"text-align:right;\">Third</th>\n</tr>\n</thead>\n"
                           "<tbody>\n<tr>\n<td>Content</td>\n"
                           "<td style=\"text-align:center;\" colspan=\"2\"><em>Long Cell</em>"
                           "</td>\n</tr>\n</tbody>\n</table>"}
        << QByteArrayList {"<td>First</td>", "Grouping ||", "[Prototype"};
    // Every line above the separator is a header row, here three of them.
    QTest::newRow("three header rows without leading pipes")
        << QByteArray("a | b\nc | d\ne | f\n--|--\n1 | 2\n")
        << QByteArrayList {"<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n<tr>\n<th>c</th>\n"
                           "<th>d</th>\n</tr>\n<tr>\n<th>e</th>\n<th>f</th>\n</tr>\n</thead>\n"
                           "<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>"}
        << QByteArrayList {"<p>"};
    // A separator on the first line opens a table with no thead; "c ||" spans both columns.
    QTest::newRow("headerless: the separator opens the table")
        << QByteArray("|---|--:|\n| a | b |\n| c || \n")
        << QByteArrayList {"<table>\n<tbody>\n<tr>\n<td>a</td>\n"
                           "<td style=\"text-align:right;\">b</td>\n</tr>\n"
                           "<tr>\n<td colspan=\"2\">c</td>\n</tr>\n</tbody>\n</table>"}
        << QByteArrayList {"<thead>", "<th", "|---"};
    // A caption line directly above a headerless table, with an explicit label. Both [sz] and
    // [Sizes] link to that label.
    QTest::newRow("headerless without leading pipes, caption with a label before")
        << QByteArray("[Sizes][sz]\n---|---\nS | 1\nM | 2\n\nSee [sz] or [Sizes].\n")
        << QByteArrayList {"<table id=\"sz\">\n<caption>Sizes</caption>\n<tbody>\n<tr>\n"
                           "<td>S</td>\n<td>1</td>\n</tr>\n<tr>\n<td>M</td>\n<td>2</td>",
                           "See <a href=\"#sz\">sz</a> or <a href=\"#sz\">Sizes</a>."}
        << QByteArrayList {"<thead>", "[Sizes]"};
    // Equals signs and plus signs can make the separator; ":" on the left gives left alignment and
    // a plain run gives none.
    QTest::newRow("separator of equals signs, dots and plus signs")
        << QByteArray("| a | b |\n|:===|===+|\n| 1 | 2 |\n")
        << QByteArrayList {"<th style=\"text-align:left;\">a</th>\n<th>b</th>",
                           "<td style=\"text-align:left;\">1</td>\n<td>2</td>"}
        << QByteArrayList {"===", "<p>"};
    // The separator has three columns and the header two, so the header gets an empty third cell.
    QTest::newRow("header with fewer cells than the separator is filled")
        << QByteArray("x | y\n|--|--|--|\n1 | 2 | 3\n")
        << QByteArrayList {"<th>x</th>\n<th>y</th>\n<th></th>", "<td>3</td>"}
        << QByteArrayList {"<p>"};
    // A headerless separator right under a paragraph line does not start a table.
    QTest::newRow("a headerless separator after a paragraph line is no table")
        << QByteArray("Some text\n|---|---|\n| a | b |\n") << QByteArrayList {"<p>Some text"}
        << QByteArrayList {"<table>"};
    // A caption line above a table needs a blank line before it; otherwise it is not taken as the
    // caption.
    QTest::newRow("caption before needs a blank line above it")
        << QByteArray("Text\n[Not a caption]\n| a |\n|---|\n| 1 |\n") << QByteArrayList {"<table>"}
        << QByteArrayList {"<caption"};
    // One blank line between rows starts a second tbody inside the same table, and the caption may
    // hold emphasis.
    QTest::newRow("one blank line between rows opens another body; caption with markup")
        << QByteArray("| h | i |\n| ---: | :--- |\n| a | b |\n\n| c | d |\n[*Two* parts][tp]\n\n"
                      "See [tp].\n")
        << QByteArrayList {"<table id=\"tp\">\n<caption style=\"caption-side: bottom;\"><em>Two"
                           "</em> parts</caption>",
                           "<td style=\"text-align:left;\">b</td>\n</tr>\n</tbody>\n\n<tbody>\n"
                           "<tr>\n<td style=\"text-align:right;\">c</td>",
                           "</tbody>\n</table>\n<p>See <a href=\"#tp\">tp</a>.</p>"}
        << QByteArrayList {"<p>| c", "[*Two*"};
    // A blank line followed by a new header and separator ends the first table and starts another.
    QTest::newRow("a blank line and another header start another table")
        << QByteArray("| a |\n|---|\n| 1 |\n\n| b |\n|---|\n| 2 |\n")
        << QByteArrayList {"<td>1</td>\n</tr>\n</tbody>\n</table>\n<table>\n<thead>\n<tr>\n"
                           "<th>b</th>"}
        << QByteArrayList {"<td>b</td>"};
    // Two blank lines end the table, so the pipe line after them is a plain paragraph.
    QTest::newRow("two blank lines end the table")
        << QByteArray("| a |\n|---|\n| 1 |\n\n\n| 2 |\n")
        << QByteArrayList {"</table>\n<p>| 2 |</p>"} << QByteArrayList {"<td>2</td>"};
    // Pipe lines need a separator line to become a table.
    QTest::newRow("pipe lines without a separator stay a paragraph")
        << QByteArray("a | b\nc | d\n") << QByteArrayList {"<p>a | b\nc | d</p>"}
        << QByteArrayList {"<table>"};
}

void TestMultiMarkdown::tables()
{
    checkFragments();
}

void TestMultiMarkdown::crossReferences_data()
{
    fragmentColumns();
    // A dashed setext heading is level 2, and references to its text match in any case.
    QTest::newRow("setext heading of dashes, referred to by its text in any case")
        << QByteArray("Intro Part\n----------\n\nSee [Intro Part][] and [intro part].\n")
        << QByteArrayList {"<h2 id=\"intropart\">Intro Part</h2>",
                           "See <a href=\"#intropart\">Intro Part</a> and "
                           "<a href=\"#intropart\">intro part</a>."}
        << QByteArrayList {"[Intro Part]"};
    // A reference may come before the heading it names; the two-line heading resolves by its words
    // joined with a space.
    QTest::newRow("setext heading over two lines, referred to before it")
        << QByteArray("Go to [A long heading][].\n\nA long\nheading\n=====\n")
        << QByteArrayList {"Go to <a href=\"#alongheading\">A long heading</a>.",
                           "<h1 id=\"alongheading\">A long\nheading</h1>"}
        << QByteArrayList {"[A long"};
    // An explicit label on a setext heading replaces the automatic id, and the heading text still
    // resolves to that label.
    QTest::newRow("setext heading with an explicit label")
        << QByteArray("Labelled one [lab]\n---\n\nGo [lab] or [Labelled one][].\n")
        << QByteArrayList {"<h2 id=\"lab\">Labelled one</h2>",
                           "Go <a href=\"#lab\">lab</a> or <a href=\"#lab\">Labelled one</a>."}
        << QByteArrayList {"[lab]"};
    // A reference uses the heading's words without their markup.
    QTest::newRow("heading with emphasis, referred to by the words alone")
        << QByteArray("*Big* deal\n===\n\nSee [Big deal][].\n")
        << QByteArrayList {"<h1 id=\"bigdeal\"><em>Big</em> deal</h1>",
                           "See <a href=\"#bigdeal\">Big deal</a>."}
        << QByteArrayList {};
    // Repeated ids get -1, -2 suffixes in document order: "Notes" becomes notes, notes-1, notes-2.
    // The heading "Notes-1" would clash with the second one, so it becomes notes-1-1. The TOC
    // links each heading by its own id, while [Notes] goes to the first.
    QTest::newRow("repeated headings get unique ids; references go to the first")
        << QByteArray("{{TOC}}\n\n# Notes\n\nNotes\n=====\n\n## Notes\n\n## Notes-1\n\n"
                      "See [Notes].\n")
        << QByteArrayList {"<h1 id=\"notes\">Notes</h1>",
                           "<h1 id=\"notes-1\">Notes</h1>",
                           "<h2 id=\"notes-2\">Notes</h2>",
                           "<h2 id=\"notes-1-1\">Notes-1</h2>",
                           "<li><a href=\"#notes-2\">Notes</a></li>",
                           "See <a href=\"#notes\">Notes</a>."}
        << QByteArrayList {};
    // An explicit label used twice gets the same suffix as a repeated automatic id would.
    QTest::newRow("a repeated explicit label is made unique too")
        << QByteArray("# One [x]\n\n# Two [x]\n") << QByteArrayList {"id=\"x\"", "id=\"x-1\""}
        << QByteArrayList {};
    // Captions and headings share one set of ids: the table captioned "Results" becomes results-1,
    // and [Results] goes to the heading.
    QTest::newRow("a table caption and a heading of the same text")
        << QByteArray("# Results\n\n| a |\n|---|\n| 1 |\n[Results]\n\nSee [Results].\n")
        << QByteArrayList {"<h1 id=\"results\">", "<table id=\"results-1\">",
                           "See <a href=\"#results\">Results</a>."}
        << QByteArrayList {};
    // A setext heading indented inside a list item stays in that item, and can still be referred
    // to from outside the list.
    QTest::newRow("setext heading inside a list item keeps its place")
        << QByteArray("- item\n\n    Inner Head\n    ---\n\n  text\n\nSee [Inner Head].\n")
        << QByteArrayList {"<li>\n<p>item</p>\n<h2 id=\"innerhead\">Inner Head</h2>\n<p>text</p>\n"
                           "</li>",
                           "See <a href=\"#innerhead\">Inner Head</a>."}
        << QByteArrayList {};
    // Dashes indented four spaces under a paragraph line continue the paragraph instead of
    // underlining it.
    QTest::newRow("dashes indented past the line above continue its paragraph")
        << QByteArray("Para\n    ---\n\nSee [Para].\n") << QByteArrayList {"<p>Para\n"}
        << QByteArrayList {"<h2", "href=\"#para\""};
    // Dashes straight under a list item are a horizontal rule, so "[Item][]" has nothing to
    // resolve to and stays as written.
    QTest::newRow("dashes under a list are a rule, not a heading")
        << QByteArray("- Item\n---\n\nSee [Item][].\n") << QByteArrayList {"<hr />", "[Item][]"}
        << QByteArrayList {"<h2", "href=\"#item\""};
}

void TestMultiMarkdown::crossReferences()
{
    checkFragments();
}

void TestMultiMarkdown::notes_data()
{
    fragmentColumns();
    // The fixed shape of a footnote: a numbered superscript link in the text, and an ordered list
    // at the end with a return link on each note.
    QTest::newRow("footnote")
        << QByteArray("Text[^a].\n\n[^a]: The note.\n")
        << QByteArrayList {"Text<a href=\"#fn:1\" id=\"fnref:1\" title=\"see footnote\" "
                           "class=\"footnote\"><sup>1</sup></a>.",
                           "<div class=\"footnotes\">\n<hr />\n<ol>\n\n<li id=\"fn:1\">\n"
                           "<p>The note. <a href=\"#fnref:1\" title=\"return to body\" "
                           "class=\"reversefootnote\">&#160;&#8617;&#xfe0e;</a></p>\n</li>"}
        << QByteArrayList {"[^a]"};
    // Notes are numbered in the order they are used: [^x] is 1 and the inline note 2. The inline
    // note's emphasis is kept.
    QTest::newRow("inline footnote numbered in order with the others")
        << QByteArray("One[^x] two[^a note written *in place*].\n\n[^x]: First.\n")
        << QByteArrayList {"<sup>1</sup>", "<sup>2</sup>",
                           "<li id=\"fn:2\">\n<p>a note written "
                           "<em>in place</em> <a href=\"#fnref:2\""}
        << QByteArrayList {"[<sup>", "[^a note"};
    // Only the first use of a citation carries the cnref id. A locator is printed before the
    // number, as in "(p. 23, 1)".
    QTest::newRow("citation with and without locator")
        << QByteArray("As said[p. 23][#Doe:2006], again [#Doe:2006].\n\n"
                      "[#Doe:2006]: John Doe. *Big Book*.\n")
        << QByteArrayList {"<a href=\"#cn:1\" id=\"cnref:1\" title=\"see citation\" "
                           "class=\"citation\">(p. 23, 1)</a>",
                           "<a href=\"#cn:1\" title=\"see citation\" class=\"citation\">(1)</a>",
                           "<div class=\"citations\">",
                           "<li id=\"cn:1\">\n<p>John Doe. <em>Big Book</em>."}
        << QByteArrayList {"[#Doe", "href=\"John"};
    // A glossary use shows the term as its link text, and the entry shows the term's name in a
    // span before the definition.
    QTest::newRow("glossary")
        << QByteArray("A [?PDF] file.\n\n[?PDF]: Portable Document Format.\n")
        << QByteArrayList {"<a href=\"#gn:1\" id=\"gnref:1\" title=\"see glossary\" "
                           "class=\"glossary\">PDF</a>",
                           "<div class=\"glossary\">",
                           "<span class=\"glossary name\">PDF</span>: Portable Document Format."}
        << QByteArrayList {"[?PDF]"};
    // The first use of an abbreviation is written out in full with the short form in parentheses.
    // Later bare uses of "MMD" get only an abbr element.
    QTest::newRow("abbreviations: reference, inline and bare")
        << QByteArray(
               "[>MMD] is one. So is [>(MD) Markdown]. MMD again.\n\n[>MMD]: MultiMarkdown\n")
        << QByteArrayList {"<p>MultiMarkdown (<abbr title=\"MultiMarkdown\">MMD</abbr>) is one.",
                           "So is Markdown (<abbr title=\"Markdown\">MD</abbr>).",
                           ". <abbr title=\"MultiMarkdown\">MMD</abbr> again."}
        << QByteArrayList {"[>", "]: MultiMarkdown"};
    // A citation with no definition is left as written, brackets included.
    QTest::newRow("citation without definition stays as written")
        << QByteArray("See [#nobody].\n") << QByteArrayList {"See [#nobody]."}
        << QByteArrayList {"class=\"citation\""};
    // Each definition line ends the one before it, so the link, citation and note definitions are
    // not swallowed into the glossary entry.
    QTest::newRow("a link definition right after a glossary definition is its own")
        << QByteArray("A [?gizmo] on [the site][home].\n\n[?gizmo]: A device.\n"
                      "[home]: https://ex.org/\n[#doe]: Doe, *Book*.\n[^n]: Note.\n")
        << QByteArrayList {"<a href=\"https://ex.org/\">the site</a>",
                           "<span class=\"glossary name\">gizmo</span>: A device. <a"}
        << QByteArrayList {"[home]", "[the site]", "Doe"};
    // The citation definition stops at the next footnote definition line, even when both are used
    // inside a list.
    QTest::newRow("a citation definition ends at the next footnote definition, in a list")
        << QByteArray("- See [#doe] and[^n].\n\n[#doe]: Doe, 2001.\n[^n]: The note.\n")
        << QByteArrayList {"<p>Doe, 2001. <a href=\"#cnref:1\"",
                           "<p>The note. <a href=\"#fnref:1\""}
        << QByteArrayList {"[^n]"};
    // A defined glossary term is linked wherever it appears in running text, tables and lists, but
    // not inside link text or code. Only its first link carries the gnref id.
    QTest::newRow("glossary term in running text, in a table and a list; not in links or code")
        << QByteArray("A gizmo [here](http://gizmo.org/) and `gizmo`.\n\n- one gizmo\n\n"
                      "| a |\n|---|\n| gizmo |\n\n[?gizmo]: A device.\n")
        << QByteArrayList {"<p>A <a href=\"#gn:1\" id=\"gnref:1\" title=\"see glossary\" "
                           "class=\"glossary\">gizmo</a> <a href=\"http://gizmo.org/\">here</a>",
                           "<code>gizmo</code>", "<li>one <a href=\"#gn:1\" title=\"see glossary\"",
                           "<td><a href=\"#gn:1\" title=\"see glossary\"",
                           "<span class=\"glossary name\">gizmo</span>: A device."}
        << QByteArrayList {"gizmos", "[?gizmo]"};
    // A multi-word abbreviation matches only as whole words, so "Wi Fied" is left alone; a use
    // inside a footnote also gets the abbr.
    QTest::newRow("abbreviation of several words, first in full, then bare, in a footnote too")
        << QByteArray("Wi Fi here[^n], and Wi Fied is not one.\n\n[^n]: Wi Fi again.\n\n"
                      "[>Wi Fi]: Wireless Fidelity\n")
        << QByteArrayList {"<p>Wireless Fidelity (<abbr title=\"Wireless Fidelity\">Wi "
                           "Fi</abbr>) here",
                           "and Wi Fied is not one.",
                           "<p><abbr title=\"Wireless Fidelity\">Wi Fi</abbr> again."}
        << QByteArrayList {"[>Wi"};
    // An undefined one-word note becomes a note whose text is that word. Each use makes its own
    // note: [^a][^a] gives notes 2 and 3, and the table cell's note is 4.
    QTest::newRow("a one-word note without a definition is a note in place, in a table too")
        << QByteArray("It rained.[^wet] Twice[^a][^a].\n\n| x |\n|---|\n| c[^cell] |\n")
        << QByteArrayList {"<li id=\"fn:1\">\n<p>wet <a", "<li id=\"fn:3\">\n<p>a <a",
                           "<td>c<a href=\"#fn:4\"", "<li id=\"fn:4\">\n<p>cell <a"}
        << QByteArrayList {"[^", "<sup>a", "</sup>a"};
    // A semicolon before the closing bracket marks a textual citation. The key and the semicolon
    // are removed, and the locator is kept.
    QTest::newRow("textual citations keep the key and the locator, in a list")
        << QByteArray("- As [#jones;] showed, and [p. 4][#jones;].\n\n[#jones]: Jones, *Book*.\n")
        << QByteArrayList {"As <a href=\"#cn:1\" id=\"cnref:1\" title=\"see citation\" "
                           "class=\"citation\">(1)</a> showed",
                           "class=\"citation\">(p. 4, 1)</a>", "<p>Jones, <em>Book</em>."}
        << QByteArrayList {"[#jones", ";]"};
}

void TestMultiMarkdown::notes()
{
    checkFragments();
}

void TestMultiMarkdown::notesInAllForms_data()
{
    fragmentColumns();
    // An empty locator adds nothing before the number, so neither "[]" nor "(, 1)" appears.
    QTest::newRow("citation with an empty locator")
        << QByteArray("Said[][#doe].\n\n[#doe]: Doe.\n")
        << QByteArrayList {"Said<a href=\"#cn:1\" id=\"cnref:1\" title=\"see citation\" "
                           "class=\"citation\">(1)</a>."}
        << QByteArrayList {"[]", "(, 1)"};
    // A citation whose text is written in place, locator included, is listed like a defined one.
    QTest::newRow("citation written in place, with a locator")
        << QByteArray("Cite a source.[p. 42][#John Doe. *A Fake Book*. Vanity Press, 2006.]\n")
        << QByteArrayList {"Cite a source.<a href=\"#cn:1\" id=\"cnref:1\" title=\"see citation\" "
                           "class=\"citation\">(p. 42, 1)</a>",
                           "<li id=\"cn:1\">\n<p>John Doe. <em>A Fake Book</em>. Vanity Press, "
                           "2006. <a href=\"#cnref:1\""}
        << QByteArrayList {"[#John"};
    // When a key with spaces has a definition, it is looked up as a key and not taken as citation
    // text written in place.
    QTest::newRow("a key with blanks that has a definition is no citation in place")
        << QByteArray("See [#Doe 2006].\n\n[#Doe 2006]: The book.\n")
        << QByteArrayList {"(1)</a>", "<p>The book. <a href=\"#cnref:1\""}
        << QByteArrayList {"<p>Doe 2006"};
    // A "Not Cited" locator lists the entry without a mark in the text. Numbers follow first
    // mention, counting that unmarked one: b is 1 and a is 2.
    QTest::newRow("not cited: listed without a mark, numbered in order")
        << QByteArray("Text[Not Cited][#b]. Then [#a], then [#b].\n\n[#a]: A.\n\n[#b]: B.\n")
        << QByteArrayList {"<p>Text. Then <a href=\"#cn:2\" id=\"cnref:2\"",
                           "then <a href=\"#cn:1\" id=\"cnref:1\" title=\"see citation\" "
                           "class=\"citation\">(1)</a>.",
                           "<li id=\"cn:1\">\n<p>B. <a href=\"#cnref:1\"",
                           "<li id=\"cn:2\">\n<p>A. <a href=\"#cnref:2\""}
        << QByteArrayList {"Not Cited", "[#b]"};
    // An entry only marked not cited is listed with no return link.
    QTest::newRow("not cited alone: listed, with no link back")
        << QByteArray("Only[not cited][#x].\n\n[#x]: X.\n")
        << QByteArrayList {"<p>Only.</p>", "<li id=\"cn:1\">\n<p>X.</p>\n</li>"}
        << QByteArrayList {"cnref:1", "not cited"};
    // Two citations written side by side become two separate links.
    QTest::newRow("two citations side by side")
        << QByteArray("See [#a][#b].\n\n[#a]: A.\n\n[#b]: B.\n")
        << QByteArrayList {"class=\"citation\">(1)</a><a href=\"#cn:2\" id=\"cnref:2\" "
                           "title=\"see citation\" class=\"citation\">(2)</a>."}
        << QByteArrayList {"[#"};
    // The glossary term in parentheses is the link text. The definition may run over a line end,
    // which stays in the entry.
    QTest::newRow("glossary written in place")
        << QByteArray("[?(Glossary) The glossary collects information\nabout terms]\nis a term.\n")
        << QByteArrayList {"<p><a href=\"#gn:1\" id=\"gnref:1\" title=\"see glossary\" "
                           "class=\"glossary\">Glossary</a>\nis a term.</p>",
                           "<span class=\"glossary name\">Glossary</span>: The glossary collects "
                           "information\nabout terms <a href=\"#gnref:1\""}
        << QByteArrayList {"[?("};
    // Entries are listed in alphabetical order of their terms, regardless of case: Alpha 1, mu 2,
    // zeta 3. The numbers follow that list, not the order of use.
    QTest::newRow("glossary listed in the order of its terms")
        << QByteArray("[?zeta], [?Alpha] and [?(mu) a letter].\n\n[?zeta]: Last.\n\n"
                      "[?Alpha]: First.\n")
        << QByteArrayList {"<a href=\"#gn:3\" id=\"gnref:3\" title=\"see glossary\" "
                           "class=\"glossary\">zeta</a>, <a href=\"#gn:1\" id=\"gnref:1\"",
                           "<li id=\"gn:1\">\n<p><span class=\"glossary name\">Alpha</span>",
                           "<li id=\"gn:2\">\n<p><span class=\"glossary name\">mu</span>",
                           "<li id=\"gn:3\">\n<p><span class=\"glossary name\">zeta</span>"}
        << QByteArrayList {};
    // Only the first use is written out in full; later bare and marked uses alike get just the
    // abbr element.
    QTest::newRow("abbreviation in full at its first use only, bare or marked")
        << QByteArray("HTML and HTML, [>HTML] too.\n\n[>HTML]: Hypertext Markup Language\n")
        << QByteArrayList {"<p>Hypertext Markup Language (<abbr title=\"Hypertext Markup "
                           "Language\">HTML</abbr>) and <abbr title=\"Hypertext Markup "
                           "Language\">HTML</abbr>, <abbr title=\"Hypertext Markup "
                           "Language\">HTML</abbr> too.</p>"}
        << QByteArrayList {"[>"};
    // A marked first use is expanded, and a later bare use is recognised from the definition.
    QTest::newRow("marked first use of an abbreviation is written in full")
        << QByteArray("[>MMD] first, then MMD.\n\n[>MMD]: MultiMarkdown\n")
        << QByteArrayList {"<p>MultiMarkdown (<abbr title=\"MultiMarkdown\">MMD</abbr>) first, "
                           "then <abbr title=\"MultiMarkdown\">MMD</abbr>.</p>"}
        << QByteArrayList {};
    // An abbreviation written in place expands only there; the later bare "HTML" stays plain text.
    QTest::newRow("abbreviation written in place defines nothing")
        << QByteArray("[>(HTML) Hypertext Markup Language] and HTML\n")
        << QByteArrayList {"<p>Hypertext Markup Language (<abbr title=\"Hypertext Markup "
                           "Language\">HTML</abbr>) and HTML</p>"}
        << QByteArrayList {};
}

void TestMultiMarkdown::notesInAllForms()
{
    checkFragments();
}

void TestMultiMarkdown::markdownInHtml_data()
{
    fragmentColumns();
    // A markdown="1" attribute makes the content Markdown, on one line too, and the attribute
    // itself is removed.
    QTest::newRow("element on one line")
        << QByteArray("<div markdown=\"1\">*a*</div>\n")
        << QByteArrayList {"<div>\n<p><em>a</em></p>\n</div>"} << QByteArrayList {"markdown="};
    // An unquoted markdown=1 is recognised too, and other attributes on the element are kept.
    QTest::newRow("unquoted attribute with others kept")
        << QByteArray("<section markdown=1 class=\"x\">\n*b*\n</section>\n")
        << QByteArrayList {"<section class=\"x\">\n<p><em>b</em></p>\n</section>"}
        << QByteArrayList {"markdown="};
    // An inner element with the same name but no attribute stays raw. The outer element ends at
    // its own closing tag, not at the inner one.
    QTest::newRow("raw element of the same name inside")
        << QByteArray("<div markdown=\"1\">\n<div>\n*raw*\n</div>\n*md*\n</div>\n\nAfter.\n")
        << QByteArrayList {"<div>\n<div>\n*raw*\n</div>\n<p><em>md</em></p>\n</div>\n"
                           "<p>After.</p>"}
        << QByteArrayList {"<em>raw</em>"};
    // HTML right after the opening tag stays raw, while the lines after it are parsed as Markdown.
    QTest::newRow("raw html right after the opening tag")
        << QByteArray("<div markdown=\"1\"><p>*raw*</p>\n*md*\n</div>\n")
        << QByteArrayList {"<p>*raw*</p>", "<p><em>md</em></p>\n</div>"}
        << QByteArrayList {"markdown="};
    // An inline element with the attribute gets inline Markdown inside, and keeps its other
    // attributes.
    QTest::newRow("inline element: Markdown inside, attribute dropped")
        << QByteArray("Text <span markdown=\"1\" class=\"k\">*b*</span> end.\n")
        << QByteArrayList {"<p>Text <span class=\"k\"><em>b</em></span> end.</p>"}
        << QByteArrayList {"markdown="};
    // Without the attribute, an HTML block is passed through as written.
    QTest::newRow("without the attribute the element stays raw")
        << QByteArray("<div>\n*raw*\n</div>\n") << QByteArrayList {"<div>\n*raw*\n</div>"}
        << QByteArrayList {"<em>"};
}

void TestMultiMarkdown::markdownInHtml()
{
    checkFragments();
}

void TestMultiMarkdown::criticMarkup_data()
{
    fragmentColumns();
    QTest::newRow("addition") << QByteArray("a {++new *bold*++} b\n")
                              << QByteArrayList {"a <ins>new <em>bold</em></ins> b"}
                              << QByteArrayList {"{++"};
    // The en dash in the unwanted fragments shows that "--" inside the markers was not turned into
    // punctuation before the deletion was found.
    QTest::newRow("deletion") << QByteArray("a {--old--} b\n")
                              << QByteArrayList {"a <del>old</del> b"}
                              << QByteArrayList {"{–", "–}"};
    QTest::newRow("substitution") << QByteArray("a {~~this~>that~~} b\n")
                                  << QByteArrayList {"a <del>this</del><ins>that</ins> b"}
                                  << QByteArrayList {"~>"};
    // Highlight and comment written back to back become two separate elements.
    QTest::newRow("highlight and comment")
        << QByteArray("{==key==}{>>check this<<}\n")
        << QByteArrayList {"<mark>key</mark><span class=\"critic comment\">check this</span>"}
        << QByteArrayList {"{=="};
    // An opening marker with no closing one is left as typed.
    QTest::newRow("unclosed marker stays text")
        << QByteArray("a {++ never closed\n") << QByteArrayList {"a {++ never closed"}
        << QByteArrayList {"<ins>"};
    // Critic marks inside a code span are code, not markup.
    QTest::newRow("in a code span it is code")
        << QByteArray("`{--x--}`\n") << QByteArrayList {"<code>{--x--}</code>"}
        << QByteArrayList {"<del>"};
    // Critic spans are found before emphasis, so "**" marks on either side of a span edge do not
    // pair up.
    QTest::newRow("binds before emphasis: the marks across its edge stay text")
        << QByteArray("**a {--b**--} c\n") << QByteArrayList {"<p>**a <del>b**</del> c</p>"}
        << QByteArrayList {"<strong>"};
    // A critic span may hold another critic span and emphasis.
    QTest::newRow("one span inside another")
        << QByteArray("{++a {--b--} *c*++}\n")
        << QByteArrayList {"<ins>a <del>b</del> <em>c</em></ins>"} << QByteArrayList {"{", "}"};
    // The emphasis "*a {++b* c++}" crosses the span's edge, so both asterisks stay text.
    QTest::newRow("all five kinds in a list item, emphasis outside kept apart")
        << QByteArray("- *a {++b* c++} {--d--} {~~e~>f~~} {==g==}{>>h<<}\n")
        << QByteArrayList {"<li>*a <ins>b* c</ins> <del>d</del> <del>e</del><ins>f</ins> "
                           "<mark>g</mark><span class=\"critic comment\">h</span></li>"}
        << QByteArrayList {"<em>"};
    // Inside a table cell, strong marks crossing the span's edge also stay text.
    QTest::newRow("in a table cell, strong marks across its edge")
        << QByteArray("| a | b |\n|---|---|\n| {++c**++}** | d |\n")
        << QByteArrayList {"<td><ins>c**</ins>**</td>"} << QByteArrayList {"<strong>"};
    // A pipe inside a critic span does not split the table cell.
    QTest::newRow("a pipe inside, in a table row: the span stays in its cell")
        << QByteArray("| a | b |\n|---|---|\n| {++x|y++} | z |\n")
        << QByteArrayList {"<td><ins>x|y</ins></td>\n<td>z</td>"} << QByteArrayList {"!["};
    // Inside a substitution, strong marks on either side of the arrow do not pair up.
    QTest::newRow("substitution in a footnote, strong marks across the arrow")
        << QByteArray("A[^n].\n\n[^n]: {~~**a~>b**~~} note.\n")
        << QByteArrayList {"<p><del>**a</del><ins>b**</ins> note."} << QByteArrayList {"<strong>"};
    // A lone closing bracket inside a span does not end it. A paragraph made of one critic span is
    // not mistaken for an image figure.
    QTest::newRow("a lone bracket inside; a paragraph of one span is no figure")
        << QByteArray("x {++a ]b++} y *z*\n\n{++whole++}\n")
        << QByteArrayList {"<p>x <ins>a ]b</ins> y <em>z</em></p>", "<p><ins>whole</ins></p>"}
        << QByteArrayList {"<figure>", "<img"};
}

void TestMultiMarkdown::criticMarkup()
{
    checkFragments();
}

void TestMultiMarkdown::typography_data()
{
    fragmentColumns();
    // "--" becomes an en dash, "---" an em dash and "..." an ellipsis; quotes and apostrophes
    // curl.
    QTest::newRow("english") << QByteArray("\"Hi\" 'you' -- it's --- so...\n")
                             << QByteArrayList {"“Hi” ‘you’ – it’s — so…"} << QByteArrayList {};
    // With Language: de, the quote pairs change to the German forms.
    QTest::newRow("german by language")
        << QByteArray("Language: de\n\n\"Hallo\" 'du'\n") << QByteArrayList {"„Hallo“ ‚du‘"}
        << QByteArrayList {"“Hallo”"};
    // Quotes Language overrides Language for the quote style, here French, whose marks take a
    // special space inside.
    QTest::newRow("quotes language wins over language")
        << QByteArray("Language: en\nQuotes Language: french\n\n\"Salut\"\n")
        << QByteArrayList {"«\xc2\xa0Salut\xc2\xa0»"} << QByteArrayList {"“"};
    // Quotes around emphasis are still paired across the tags.
    QTest::newRow("quote across emphasis")
        << QByteArray("\"*word*\"\n") << QByteArrayList {"“<em>word</em>”"} << QByteArrayList {};
    // Superscript and subscript need their marks to touch text on both sides; "a ~ b ^ c" with
    // spaces stays as typed.
    QTest::newRow("super and subscript")
        << QByteArray("H~2~O and x^2^, a ~ b ^ c\n")
        << QByteArrayList {"H<sub>2</sub>O and x<sup>2</sup>, a ~ b ^ c"} << QByteArrayList {};
    // Two tildes on each side make a deletion, unlike the single-tilde subscript.
    QTest::newRow("strikethrough with two tildes")
        << QByteArray("~~gone~~\n") << QByteArrayList {"<del>gone</del>"} << QByteArrayList {};
    // A bare https address in running text becomes a link to itself.
    QTest::newRow("autolink")
        << QByteArray("Go to https://example.org now.\n")
        << QByteArrayList {"<a href=\"https://example.org\">https://example.org</a>"}
        << QByteArrayList {};
    // One-sided superscript and subscript end at the next space: "cm^3" and "x~n".
    QTest::newRow("super and subscript on one side, in a footnote")
        << QByteArray("5 cm^3 and x~n, H~2~O[^n].\n\n[^n]: e^x here.\n")
        << QByteArrayList {"5 cm<sup>3</sup> and x<sub>n</sub>, H<sub>2</sub>O",
                           "<p>e<sup>x</sup> here."}
        << QByteArrayList {"^", "~"};
    // Escaped quotes stay straight as &quot;. A backslash before a space gives a non-breaking
    // space (&#160;), and ``so'' becomes curled quotes.
    QTest::newRow("escaped quotes stay straight, backslash space binds, TeX quotes curl, in a list")
        << QByteArray("- He said \\\"no\\\" and ``so'' in 5\\ km.\n")
        << QByteArrayList {"<li>He said &quot;no&quot; and “so” in 5&#160;km.</li>"}
        << QByteArrayList {"``", "''", "\\"};
}

void TestMultiMarkdown::typography()
{
    checkFragments();
}

void TestMultiMarkdown::awkward_data()
{
    fragmentColumns();
    // A footnote and a critic span inside table cells both resolve.
    QTest::newRow("footnote inside a table cell")
        << QByteArray("| a | b |\n|---|---|\n| x[^n] | {++y++} |\n\n[^n]: In a cell.\n")
        << QByteArrayList {"<td>x<a href=\"#fn:1\"", "<td><ins>y</ins></td>",
                           "<p>In a cell. <a href=\"#fnref:1\""}
        << QByteArrayList {};
    // Critic marks, math and a glossary reference all resolve inside a footnote.
    QTest::newRow("critic and math inside a footnote")
        << QByteArray("A[^n].\n\n[^n]: {--old--} $x$ [?T].\n\n[?T]: Term.\n")
        << QByteArrayList {"<del>old</del> <span class=\"math\">\\(x\\)</span> "
                           "<a href=\"#gn:1\""}
        << QByteArrayList {};
    // An inline note inside another inline note gets the next number, 2.
    QTest::newRow("inline footnote inside inline footnote")
        << QByteArray("A[^outer with [^inner note here] inside].\n")
        << QByteArrayList {"<li id=\"fn:1\">\n<p>outer with <a href=\"#fn:2\"",
                           "<li id=\"fn:2\">\n<p>inner note here"}
        << QByteArrayList {"[^"};
    // Quotes and lists nest inside each other to three levels.
    QTest::newRow("nested lists and quotes")
        << QByteArray("> - a\n>   - b\n>     > deep *em*\n")
        << QByteArrayList {"<blockquote>\n<ul>\n<li>a\n<ul>\n<li>b\n<blockquote>\n<p>deep "
                           "<em>em</em></p>"}
        << QByteArrayList {};
    // Unclosed note, citation, glossary and abbreviation openers stay text; only ">" is escaped as
    // an entity.
    QTest::newRow("unmatched brackets stay text")
        << QByteArray("[^ open [# and [? and [> and ]] end\n")
        << QByteArrayList {"[^ open [# and [? and [&gt; and ]] end"} << QByteArrayList {};
    // A metadata line with no colon continues the value above it; none of the metadata shows in
    // the body.
    QTest::newRow("metadata continuation lines")
        << QByteArray("Title: A long\ntitle\nAuthor: Ann\n\nBody.\n")
        << QByteArrayList {"<p>Body.</p>"} << QByteArrayList {"title", "Author"};
    // A variable's key is the metadata name lower-cased with spaces removed: "Version Number"
    // becomes versionnumber. An unknown variable, [%none], stays as written.
    QTest::newRow("variables from metadata")
        << QByteArray("Title: My Doc\nVersion Number: 1.2\n\n[%title] v[%versionnumber] [%none]\n")
        << QByteArrayList {"<p>My Doc v1.2 [%none]</p>"} << QByteArrayList {};
    // The sentence is repeated 100 times with no line break, making one long paragraph; any
    // "</p>\n<p>" would mean it was split.
    QTest::newRow("a long paragraph of prose stays one paragraph")
        << QByteArray("Some *quiet* words, and a [link](u) here, then a good many plain words "
                      "follow, as they do in the long paragraphs of legal or academic prose that "
                      "run on for pages. ")
                .repeated(100)
            + "End.\n"
        << QByteArrayList {"for pages. End.</p>"} << QByteArrayList {"</p>\n<p>"};
    // The HTML Footer value goes raw into the body, after the content.
    QTest::newRow("html footer") << QByteArray("HTML Footer: <p class=\"f\">end</p>\n\nBody.\n")
                                 << QByteArrayList {"<p>Body.</p>\n<p class=\"f\">end</p>\n"}
                                 << QByteArrayList {};
    // The test name calls these byte sequences marker characters. Each one is replaced by the same
    // fixed sequence, so text typed by the user cannot pose as one.
    QTest::newRow("marker characters in the text are not markers")
        << QByteArray("a \xee\x80\x80"
                      "0\xee\x80\x81 b $x$\n")
        << QByteArrayList {"a \xef\xbf\xbd"
                           "0\xef\xbf\xbd b"}
        << QByteArrayList {};
}

void TestMultiMarkdown::awkward()
{
    checkFragments();
}

// A large document is parsed in pieces cut before top-level headings; QW_MMD_PIECE_BYTES=1
// makes every such heading but one at the very start a cut, so that these small documents go
// through the cuts. The pieces' page must be the whole's, byte for byte; `pieces` is how many the
// document may be cut into (1: it must be parsed whole, since a piece alone would read it
// differently).
void TestMultiMarkdown::piecesReadAsTheWhole_data()
{
    // The document; it is converted whole and then in pieces.
    QTest::addColumn<QByteArray>("text");
    // How many pieces the cut run must report.
    QTest::addColumn<int>("pieces");
    // Three top-level headings give three pieces. The second note refers to a third one defined
    // under it in the same piece.
    QTest::newRow("footnotes in several pieces, one referring to another")
        << QByteArray("# A\n\nRain[^a] and[^a].\n\n[^a]: Wet.\n\n# B\n\nSnow[^b].\n\n"
                      "[^b]: Cold, see[^c].\n[^c]: Ice.\n\n# C\n\nSun[^d].\n\n[^d]: Dry.\n")
        << 3;
    // Duplicate ids across pieces must get the same suffixes as when the document is read whole.
    QTest::newRow("duplicate heading names in different pieces")
        << QByteArray("# Same\n\nx\n\n# Same\n\ny\n\n## Same\n\n# Same\n") << 4;
    QTest::newRow("a table of contents before the headings it lists")
        << QByteArray("{{TOC}}\n\n# One\n\n## One a\n\n# Two\n\n### Deep\n\n# Three\n") << 6;
    // "# not a heading" sits inside a fence, so it is no cut: only A and B start pieces.
    QTest::newRow("a fence with a heading-like line after a blank line")
        << QByteArray("# A\n\n```\ncode\n\n# not a heading\n```\n\n# B\n\ntext\n") << 2;
    // A fence of four tildes is closed only by a run at least as long, so "~~~" and "# inside"
    // belong to the code.
    QTest::newRow("a longer fence closed only by its own length")
        << QByteArray("# A\n\n~~~~\n~~~\n\n# inside\n~~~~~\n\n# B\n") << 2;
    // A heading-like line inside an HTML comment is no cut, even across blank lines.
    QTest::newRow("an HTML comment over blank lines")
        << QByteArray("# A\n\n<!-- begin\n\n# hidden\n-->\n\n# B\n") << 2;
    // A heading-like line inside a pre element is no cut either.
    QTest::newRow("a pre block over blank lines")
        << QByteArray("# A\n\n<pre>\n\n# kept\n</pre>\n\n# B\n") << 2;
    // An unclosed fence inside a list item stops all further cutting, so the document is read as
    // one piece.
    QTest::newRow("a fence in a list item: no cut after it")
        << QByteArray("# A\n\n- item\n\n  ```\n  code\n\n# B\n\n```\nx\n\n# C\n```\n\n# D\n") << 1;
    // "x" is the first piece and "# A" starts the second. Nothing after the fence-like line inside
    // the HTML block is cut.
    QTest::newRow("a fence-like line in an HTML block: no cut after it")
        << QByteArray("x\n\n# A\n\n<div>\n```\n\n# B\n\n```\ncode\n\n# C\n```\n\n# D\n") << 2;
    // A CDATA opener inside an HTML block also stops cutting for the rest of the document.
    QTest::newRow("a raw-block-like line in an HTML block: no cut after it")
        << QByteArray("x\n\n# A\n\n</div>\n<![CDATA[\n\n# B\n\n```\n\n# C\n\n]]>\n```\n") << 2;
    QTest::newRow("loose and tight lists at a cut")
        << QByteArray("# A\n\n- a\n\n- b\n\n# B\n\n- c\n- d\n\n# C\n\n1. e\n2. f\n") << 3;
    QTest::newRow("a quote and a setext heading before a cut")
        << QByteArray("# A\n\n> quoted\nlazy\n\nTitle\n=====\n\n# B\n") << 2;
    // The abbreviation is expanded in full once over the whole document, not once per piece.
    QTest::newRow("an abbreviation expanded once over the pieces")
        << QByteArray("[>MMD]: MultiMarkdown\n\n# A\n\nMMD here.\n\n# B\n\nMMD again.\n") << 3;
    // A link defined in a later piece still resolves in an earlier one.
    QTest::newRow("a link definition after its use, in a later piece")
        << QByteArray("# A\n\nThe [home] page.\n\n# B\n\n[home]: http://example.org/\n") << 2;
    // Labels match regardless of case, and the first definition wins for every reference, across
    // pieces.
    QTest::newRow("a label defined twice in different case: the first wins everywhere")
        << QByteArray(
               "# A\n\n[a]: /first \"One\"\n\n# B\n\n[A]: /second\n\n[a], [A][] and [x][a].\n")
        << 2;
    // Definition-like lines inside fenced or indented code must not define anything for other
    // pieces.
    QTest::newRow("definitions in a fence or indented code are not definitions")
        << QByteArray("# A\n\n[one] ![img][]\n\n# B\n\n```\n[one]: /fenced\n```\n\n"
                      "    [img]: /indented.png\n\n# C\n\n[one]: /one\n[img]: /img.png \"Pic\"\n")
        << 3;
    // Definitions inside a list item or a quote count for other pieces; the labels match with case
    // and inner spaces folded.
    QTest::newRow("definitions in a list item and a quote, used in another piece")
        << QByteArray("# A\n\n- item\n\n  [in list]: /l\n\n> [In  Quote]: <a b> (t)\n\n"
                      "# B\n\n[IN LIST] [in quote]\n")
        << 2;
    // A definition whose attributes continue on the next line still applies in an earlier piece.
    QTest::newRow("a definition's attributes over two lines, used in an earlier piece")
        << QByteArray("# A\n\n![w] [w]\n\n# B\n\n[w]: /w.png \"T\" width=40px\n  class=wide\n")
        << 2;
    // A definition's title may run over two lines.
    QTest::newRow("a title over two lines")
        << QByteArray("# A\n\nSee [c].\n\n# B\n\n[c]: /c \"a title\nover lines\"\n") << 2;
    // Escapes and entities in the label, address and title must be read the same in pieces as in
    // the whole.
    QTest::newRow("escapes and entities in a label, address and title")
        << QByteArray("# A\n\n[a&amp;\\\\*]: <http://x.org/a\\\\b&amp;c> \"q\\\"&amp;\"\n\n"
                      "# B\n\n[A&amp;\\\\*]\n")
        << 2;
    // Labels whose letters differ only in case, or in a form that case folding makes alike, must
    // match the same way in every piece.
    QTest::newRow("non-ASCII labels that fold alike, in different pieces")
        << QByteArray("# A\n\n[\xc3\xa4]: /ae\n\n# B\n\n[\xc3\x84]: /AE\n[stra\xc3\x9f"
                      "e]: /sz\n\n"
                      "[\xc3\x84] [STRASSE]\n\n# C\n\n[\xc3\xa4] [strasse]\n")
        << 3;
    // A fence opened under a definition runs past the blank line, so the fake definition inside it
    // does not count.
    QTest::newRow("a fence opened under a definition goes on past the blank line")
        << QByteArray("# A\n\n[u] [v]\n\n# B\n\n[u]: /u\n```\n[v]: /fake\n\ntext\n```\n\n"
                      "[v]: /v\n")
        << 2;
    // Definitions on consecutive lines, with a list item among them; a later definition with a
    // different case does not override.
    QTest::newRow("definitions one under another, a list item among them")
        << QByteArray("# A\n\n[u] [v] [w]\n\n# B\n\n[u]: /u\n[v]: /v \"V\"\n- [w]: /w\n\n[W]: /W\n")
        << 2;
    // A plain ASCII reference matches a non-ASCII label defined in an earlier piece, as it would
    // in the whole.
    QTest::newRow("an ASCII reference to a non-ASCII label defined in an earlier piece")
        << QByteArray("# A\n\n[stra\xc3\x9f"
                      "e]: /sz\n\n# B\n\n[strasse]\n\n[STRASSE]: /own\n")
        << 2;
    // A label that runs over a line end forces the document to be read whole.
    QTest::newRow("a label over two lines: the whole at once")
        << QByteArray("# A\n\n[c d]\n\n# B\n\n[c\nd]: /c\n") << 1;
    // A footnote defined in a later piece than its use forces a single piece.
    QTest::newRow("a footnote defined in a later piece")
        << QByteArray("# A\n\nRain[^a].\n\n# B\n\n[^a]: Wet.\n") << 1;
    // A footnote label defined twice, in different case, also forces a single piece.
    QTest::newRow("a footnote label defined twice")
        << QByteArray("# A\n\nRain[^a].\n\n[^a]: Wet.\n\n# B\n\nSnow[^A].\n\n[^A]: Cold.\n") << 1;
    // A cross-reference to a later heading still allows the cut into two pieces.
    QTest::newRow("a cross-reference to a later heading")
        << QByteArray("# Start\n\nSee [Later].\n\n# Later\n") << 2;
    // An inline note's text goes after the document, so the document is read whole.
    QTest::newRow("an inline note, whose text follows the document")
        << QByteArray("# A\n\nRain[^that fell all day].\n\n# B\n\nx\n") << 1;
    // A citation defined in the same piece as its use allows the cut.
    QTest::newRow("a citation defined in its piece")
        << QByteArray("# A\n\nAs shown [p. 4][#doe].\n\n[#doe]: Doe, 1999.\n\n# B\n\nx\n") << 2;
    // A glossary entry forces a single piece.
    QTest::newRow("a glossary entry")
        << QByteArray("# A\n\nA gizmo[?gizmo].\n\n[?gizmo]: A device.\n\n# B\n\nx\n") << 1;
    // The headings' cross-references end the text; the last piece is read without them when
    // they are plain, with those it refers to before it.
    QTest::newRow("cross-references to headings before, in and after the last piece")
        << QByteArray("# One\n\nSee [Two] and [three][].\n\n# Two\n\nBack to [One].\n\n"
                      "# Three\n\n[two][], [THREE] and [one][One].\n")
        << 3;
    QTest::newRow("a heading's name defined in the text as well: the text's definition wins")
        << QByteArray("# Home\n\n[home] and [Away]\n\n# Away\n\n[Home]: /mine\n\n"
                      "[HOME], [away]\n")
        << 2;
    // Its cross-reference stays text at the end, brackets and all: the last piece is read
    // again with every definition, as the whole is.
    QTest::newRow("a heading whose cross-reference is no definition (a closing backslash)")
        << QByteArray("# Back\\\n\ntext\n\n# Forth\n\n[forth]\n") << 2;
    // A piece with brackets left as text is read again with every definition of the document.
    QTest::newRow("a bracket left open as it is typed, a reference to a later piece after it")
        << QByteArray("# A\n\nAn open [ and [home].\n\n# B\n\n[home]: /h\n\n# C\n\nx\n") << 3;
    // A reference nothing defines stays text in both readings; the cut still holds at two pieces.
    QTest::newRow("a reference nothing defines, next to one defined in another piece")
        << QByteArray("# A\n\n[nowhere], [there] and [sic][].\n\n# B\n\n[there]: /t\n") << 2;
    // An open bracket together with a footnote defined in a later piece forces a single piece.
    QTest::newRow("a bracket left open, and a footnote defined in a later piece")
        << QByteArray("# A\n\n[ open, Rain[^a].\n\n# B\n\n[^a]: Wet.\n") << 1;
    {
        // Read again, every piece would cost more than the whole read at once.
        QByteArray text = "[x]: /x\n\n";
        // Twenty headings, each followed by a reference that is never defined, so every piece has
        // brackets left as text.
        for (int i = 0; i < 20; ++i)
            text += "# Heading " + QByteArray::number(i) + "\n\n[sic] and [x].\n\n";
        QTest::newRow("brackets left as text in every piece: the whole at once") << text << 1;
    }
    // A heading with non-ASCII letters and an ampersand: its cross-reference must match in every
    // piece.
    QTest::newRow("a heading with other letters than ASCII and an ampersand") << QByteArray(
        "# Caf\xc3\xa9 & Co\n\n[caf\xc3\xa9 & co]\n\n# Next\n\n[Caf\xc3\xa9 & Co][]\n")
                                                                              << 2;
    // An unclosed fence at the end takes the cross-references into its code, in both readings.
    QTest::newRow("an open fence at the end takes the cross-references into its code")
        << QByteArray("# A\n\ntext\n\n# B\n\n```\ncode\n") << 2;
    // An unclosed comment at the end takes the cross-references too.
    QTest::newRow("an open comment at the end takes the cross-references")
        << QByteArray("# A\n\ntext\n\n# B\n\n<!-- open\n") << 2;
    {
        // Thousands of cross-references, and links to one long address in the last piece. Newer
        // versions of the library let the links a parser resolves make no more text than it was
        // given (at least 100000 bytes): the 60 links here would need the cross-references'
        // 250 KB, so the last piece is then read with them.
        QByteArray text = "# Start\n\n[x]: /" + QByteArray(2000, 'a') + "\n\n";
        // Including "# Start", there are 2001 top-level headings. Only the first sits at the very
        // start, so each of the other 2000 is a cut, giving 2001 pieces.
        for (int i = 0; i < 2000; ++i)
            text += "# Heading number " + QByteArray::number(i) + " of a long list\n\n";
        // Sixty uses of the 2000-byte address are placed at the end, after all the headings.
        for (int i = 0; i < 60; ++i)
            text += "[x] ";
        text += "\n";
        QTest::newRow("links in the last piece that need the cross-references' allowance")
            << text << 2001;
    }
}

// Converts the same file twice, once whole and once with QW_MMD_PIECE_BYTES=1, and requires both
// pages to be identical byte for byte.
void TestMultiMarkdown::piecesReadAsTheWhole()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pieces);
    const QString path = writeDoc(QStringLiteral("pieces.md"), text);
    const Run whole = run(m_script, {path}, m_dir.path());
    QCOMPARE(whole.exitCode, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QW_MMD_PIECE_BYTES"), QStringLiteral("1"));
    const Run cut = run(m_script, {path}, m_dir.path(), env);
    QCOMPARE(cut.exitCode, 0);
    QCOMPARE(cut.out, whole.out);
    // The cut run's standard error must equal the whole run's plus one line. For pieces = 3 that
    // line is "multimarkdown: pieces: 3\n".
    QCOMPARE(cut.err, whole.err + "multimarkdown: pieces: " + QByteArray::number(pieces) + "\n");
}

void TestMultiMarkdown::transclusion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("parts")));
    // The file lies in another temporary folder, outside the document's, so transcluding it must
    // be refused.
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.md")), "SECRET\n"));
    // a.md's own metadata is dropped when it is transcluded, and its {{b.md}} is resolved relative
    // to parts/, the folder a.md is in.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("parts/a.md")),
                      "Title: ignored\n\nPart *A* and {{b.md}}\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("parts/b.md")), "part B\n"));
    // Found by the {{parts/w.*}} pattern. Its HTML is inserted raw into the HTML output.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("parts/w.html")), "<i>html one</i>\n"));
    // A file that transcludes itself; it is reported, not followed.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("loop.md")), "{{loop.md}}\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("head.md")), "Header *text*\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("foot.md")), "Footer[^f]\n\n[^f]: Foot.\n"));
    // The MMD Header and MMD Footer files are converted around the body, and the footer's footnote
    // is numbered as part of the document.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("framed.md")),
                      "Title: Framed\nMMD Header: head.md\nMMD Footer: foot.md\n\n- Body\n"));
    const Run framed = run(m_script, {QStringLiteral("framed.md")}, dir.path());
    QCOMPARE(framed.exitCode, 0);
    // The header paragraph, the body's list and the footer paragraph come in that order, directly
    // after <body>.
    QVERIFY2(framed.out.contains("<body>\n<p>Header <em>text</em></p>\n<ul>\n<li>Body</li>\n"
                                 "</ul>\n<p>Footer<a href=\"#fn:1\""),
             framed.out.constData());
    // In one document: a nested part, a wildcard, an absolute path outside, a "../" path, a
    // self-include, and a transclusion inside fenced code.
    const QByteArray text = "{{parts/a.md}}\n\n{{parts/w.*}}\n\n{{"
        + outside.filePath(QStringLiteral("secret.md")).toUtf8()
        + "}}\n\n{{../x.md}}\n\n{{loop.md}}\n\n```\n{{parts/b.md}}\n```\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));

    const Run result = run(m_script, {QStringLiteral("doc.md")}, dir.path());
    // Refused transclusions are warnings; the conversion still succeeds.
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains("<p>Part <em>A</em> and part B</p>"), result.out.constData());
    QVERIFY(result.out.contains("<i>html one</i>"));
    QVERIFY(!result.out.contains("SECRET"));
    QVERIFY(!result.out.contains("ignored"));
    // Inside fenced code, the transclusion marker stays as written.
    QVERIFY(result.out.contains("<code>{{parts/b.md}}\n</code>"));
    QVERIFY2(result.err.contains("secret.md': it is outside the document's folder"),
             result.err.constData());
    QVERIFY(result.err.contains("cannot transclude '../x.md'"));
    QVERIFY(result.err.contains("'loop.md': it includes itself"));
    // Every warning line, however many there are, carries the converter's prefix.
    for (const QByteArray &line : result.err.trimmed().split('\n'))
        QVERIFY2(line.startsWith("multimarkdown: "), line.constData());
}

// A copy of a document's text kept elsewhere converts as the document would: what it names
// comes from the folder given, and only from inside it.
void TestMultiMarkdown::transclusionFromTheDocumentFolderGiven()
{
    QTemporaryDir documents;
    QTemporaryDir elsewhere;
    QVERIFY(documents.isValid() && elsewhere.isValid());
    // Two files with the same name in two folders. Which one's text appears shows which folder
    // transclusion used.
    QVERIFY(writeFile(documents.filePath(QStringLiteral("part.md")), "part from the folder\n"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("part.md")), "part from elsewhere\n"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("secret.md")), "SECRET\n"));
    // The absolute path is converted with QFile::encodeName, the bytes the file system uses for
    // it.
    const QByteArray text
        = "{{part.md}}\n\n{{" + QFile::encodeName(elsewhere.filePath("secret.md")) + "}}\n";
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("text.md")), text));

    // The document sits elsewhere, but --folder names the folder its transclusions must come from
    // and stay within.
    const Run result = run(m_script,
                           {QStringLiteral("--folder"), documents.path(),
                            elsewhere.filePath(QStringLiteral("text.md"))},
                           m_dir.path());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains("part from the folder"), result.out.constData());
    QVERIFY(!result.out.contains("part from elsewhere"));
    QVERIFY(!result.out.contains("SECRET"));
    // The absolute path, although it points into the folder where the document itself is, lies
    // outside the given folder and is refused.
    QVERIFY2(result.err.contains("it is outside the document's folder"), result.err.constData());
}

// What a document makes of itself is bounded: past the budget the converter stops including
// or substituting, says so in one line, and still writes the whole page.
void TestMultiMarkdown::budgetsHold_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fanOut"); // fan*.md each include the next this many times
    QTest::addColumn<QByteArray>("warning"); // in the one line on standard error; "" for none
    QTest::addColumn<QByteArray>("wanted");
    // fan1 to fan7 each include the next file six times and fan8 is the leaf, so a full expansion
    // would hold 6^7 = 279936 copies of "Leaf.".
    QTest::newRow("files that include the next six times, eight deep")
        << QByteArray("Start.\n\n{{fan1.md}}\n\nEnd.\n") << 6 << QByteArray("transclusion stopped")
        << QByteArray("<p>End.</p>");
    // A 9000-byte value used 1000 times would make about 9 MB, more than the 8 MiB cap below. The
    // expected fragment shows later uses left as written.
    QTest::newRow("a long variable used thousands of times, in a list")
        << "V: " + QByteArray(9000, 'x') + "\n\n" + QByteArray("- [%V]\n").repeated(1000)
            + "\nEnd.\n"
        << 0 << QByteArray("metadata variables stopped") << QByteArray("<li>[%V]</li>");
    // With two includes per level, the same eight files give 2^7 = 128 leaves, inside the budget,
    // so standard error must stay empty.
    QTest::newRow("one fan-out within the budget says nothing")
        << QByteArray("{{fan1.md}}\n") << 2 << QByteArray() << QByteArray("<p>Leaf.");
    // 100 "H" headings get the ids h, h-1 up to h-99. Two hundred tables of contents of 200
    // entries each still fit.
    QTest::newRow("two hundred tables of contents over two hundred headings fit")
        << QByteArray("{{TOC}}\n\n").repeated(200) + QByteArray("# H\n\n## I\n\n").repeated(100)
        << 0 << QByteArray() << QByteArray("<li><a href=\"#h-99\">H</a>");
    // Ten times as many tables of contents pass the budget: they are left out, while the headings
    // are still written.
    QTest::newRow("two thousand tables of contents over two hundred headings")
        << QByteArray("{{TOC}}\n\n").repeated(2000) + QByteArray("# H\n\n## I\n\n").repeated(100)
        << 0 << QByteArray("tables of contents left out")
        << QByteArray("<li><a href=\"#h-99\">H</a>");
}

void TestMultiMarkdown::budgetsHold()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fanOut);
    QFETCH(QByteArray, warning);
    QFETCH(QByteArray, wanted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes fan1.md to fan8.md only for rows that use them. Each include ends in a space so
    // repeated markers stay apart.
    for (int level = 1; fanOut > 0 && level <= 8; ++level) {
        const QByteArray next = "{{fan" + QByteArray::number(level + 1) + ".md}} ";
        QVERIFY(writeFile(dir.filePath(QStringLiteral("fan%1.md").arg(level)),
                          level == 8 ? QByteArray("Leaf. ") : next.repeated(fanOut) + "\n"));
    }
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));
    const Run result = run(m_script, {QStringLiteral("doc.md")}, dir.path());
    QCOMPARE(result.exitCode, 0);
    // Even when a budget stops expansion, the page is written to its end.
    QVERIFY(result.out.endsWith("</body>\n</html>\n"));
    QVERIFY2(result.out.contains(wanted), wanted.constData());
    // The page must stay under 8 MiB, which a runaway expansion would exceed.
    QVERIFY2(result.out.size() < 8 * 1024 * 1024,
             QByteArray::number(result.out.size()).constData());
    if (warning.isEmpty()) {
        QVERIFY2(result.err.isEmpty(), result.err.constData());
    } else {
        QVERIFY2(isOneMessageLine(result.err), result.err.constData());
        QVERIFY2(result.err.contains(warning), result.err.constData());
    }
}

void TestMultiMarkdown::pathologicalInputEnds_data()
{
    QTest::addColumn<QByteArray>("text");
    // Ten thousand "[" characters and no closing bracket.
    QTest::newRow("10 000 unclosed brackets") << QByteArray(10000, '[');
    QTest::newRow("10 000 unclosed inline notes") << QByteArray("[^a ").repeated(10000);
    QTest::newRow("deep quotes") << QByteArray(20000, '>') + " x\n";
    QTest::newRow("deep lists") << [] {
        QByteArray t;
        // Level i is indented 2i spaces, so 3000 levels add up to about nine million spaces.
        for (int i = 0; i < 3000; ++i)
            t += QByteArray(i * 2, ' ') + "- x\n";
        return t;
    }();
    // Unclosed critic, math and substitution openers repeated 20000 times.
    QTest::newRow("unclosed critic and math")
        << QByteArray("{++ {-- $a {~~ \\\\( ").repeated(20000);
    QTest::newRow("binary noise") << [] {
        QByteArray t;
        // A fixed seed and a linear congruential step make the same 200000 bytes on every run;
        // each byte is the state's top eight bits.
        quint32 x = 12345;
        for (int i = 0; i < 200000; ++i) {
            x = x * 1103515245u + 12345u;
            t.append(static_cast<char>(x >> 24));
        }
        return t;
    }();
    // 22 bytes repeated 200000 times: one line of 4.4 million bytes with no line break.
    QTest::newRow("one long line") << QByteArray("word *em* $x$ {++a++} ").repeated(200000);
    // 12 bytes repeated: 100000 inline notes on a single line of 1.2 million bytes.
    QTest::newRow("a long line of inline notes") << QByteArray("word [^a b] ").repeated(100000);
    QTest::newRow("emphasis and links on one line")
        << QByteArray("word *em* [l](u) ").repeated(100000);
    // The same constructs as the row before, but one per line, so the text spans 100000 lines.
    QTest::newRow("emphasis and links over many lines")
        << QByteArray("word *em* [l](u)\n").repeated(100000);
}

// Each ends with a whole page; the time they take is measured in the benchmark.
void TestMultiMarkdown::pathologicalInputEnds()
{
    QFETCH(QByteArray, text);
    writeDoc(QStringLiteral("hostile.md"), text);
    const Run result = run(m_script, {QStringLiteral("hostile.md")}, m_dir.path());
    // Hostile input still converts with status 0.
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.endsWith("</body>\n</html>\n"));
}

namespace {

// A 1x1 PNG.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// Every script the exports must carry, and the constructs whose structure they keep.
const QByteArray kEveryConstruct
    = "Title: Ünïcödé Report\nAuthor: Ann\n\n# Greek Ελληνικά [greek]\n\n"
      "Cyrillic: Кириллица. CJK: 中文 日本語 한국어. Emoji: 🙂.\n\n"
      "A note[^n], an inline one[^written in place], a citation [#doe], a {++change++}.\n\n"
      "| Left | Right |\n|:-----|------:|\n| a    | 1     |\n[Numbers]\n\n"
      "Term\n: Its definition\n\n- one\n- two\n\n> quoted *text*\n\nMath: $a<b$ and $$x^2$$.\n\n"
      "```python\nprint(1)\n```\n\n"
      "[^n]: The footnote text.\n[#doe]: Doe, *A Book*.\n";

// Returns an empty string when the program is not on the search path; callers skip on that.
QString which(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}

} // namespace

// An export reads only images inside the document's folder: an absolute path elsewhere and a
// network address are neither embedded nor fetched, and each is named on standard error.
void TestMultiMarkdown::exportImagesStayInTheFolder()
{
    // The ODF export needs pandoc.
    if (which(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    // unzip is needed to read back what the ODF package holds.
    if (which(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed (scripts/install-deps.sh installs it)");
    QTemporaryDir dir, outside;
    QVERIFY(dir.isValid() && outside.isValid());
    // A local listener that nothing should reach. Any attempt to fetch the network images would
    // connect to it and fail the check below.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());

    // Text is appended after the image bytes so that its presence in the package shows whether
    // this file was embedded.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("inside.png")), kPng + "INSIDE-IMAGE"));
    const QString secret = outside.filePath(QStringLiteral("secret.png"));
    QVERIFY(writeFile(secret, kPng + "SECRET-IMAGE"));
    // A link inside the folder that points outside it; it must be refused like the absolute path.
    QVERIFY(QFile::link(secret, dir.filePath(QStringLiteral("link.png"))));
    // Images by relative, absolute, "../", link and network paths, plus a raw img and an iframe
    // pointing at the listener.
    const QByteArray text = "# Images\n\n![in](inside.png) ![abs](" + secret.toUtf8()
        + ") ![up](../" + QFileInfo(outside.path()).fileName().toUtf8() + "/secret.png)"
        + " ![link](link.png) ![net](" + url + "/a.png)\n\n<img src=\"" + url
        + "/raw.png\"> <iframe src=\"" + url + "/frame\"></iframe>\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));

    const Run result
        = run(m_script, {QStringLiteral("-t"), QStringLiteral("odf"), QStringLiteral("doc.md")},
              dir.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // The ODF package is written to standard output.
    QVERIFY(result.out.startsWith("PK"));
    const QString odt = dir.filePath(QStringLiteral("doc.odt"));
    QVERIFY(writeFile(odt, result.out));

    QProcess unzip;
    // With -p, unzip writes every member's contents, one after another, to standard output, so one
    // search covers the whole package.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), odt});
    QVERIFY(unzip.waitForFinished(-1));
    const QByteArray everything = unzip.readAllStandardOutput();
    QVERIFY2(everything.contains("INSIDE-IMAGE"), "the image inside the folder is embedded");
    QVERIFY(!everything.contains("SECRET-IMAGE"));
    // The listener's address must not appear anywhere in the package.
    QVERIFY(!everything.contains(url));

    // A zero timeout only looks for a connection already waiting; none should have been made
    // during the export.
    QVERIFY(!server.waitForNewConnection(0));
    QVERIFY(!server.hasPendingConnections());
    const QList<QByteArray> errLines = result.err.split('\n');
    const QByteArray prefix(kLeftOutImagePrefix.data(), qsizetype(kLeftOutImagePrefix.size()));
    // Each left-out image must be named on its own standard error line, exactly as the document
    // wrote it after the prefix.
    for (const QByteArray &name :
         {secret.toUtf8(), QByteArray("link.png"), url + "/a.png", url + "/raw.png"}) {
        QVERIFY2(errLines.contains(prefix + name), (name + " in: " + result.err).constData());
    }
}

// An image left out is named on a line of its own, after the fixed prefix, with nothing else on
// it: a reader takes the rest of the line, whatever words or ": " the name holds.
void TestMultiMarkdown::leftOutImagesAreNamedWhole_data()
{
    // Written inside "(...)" in the document's image markup.
    QTest::addColumn<QByteArray>("reference"); // as the document writes it
    QTest::addColumn<QByteArray>("name"); // as the converter names it

    // Angle brackets let the path hold spaces and ": ", which must not cut the reported name
    // short.
    QTest::newRow("absolute path with \": \" in it")
        << QByteArray("</nowhere/notes: old/a b.png>") << QByteArray("/nowhere/notes: old/a b.png");
    QTest::newRow("the words of a sentence and quotes")
        << QByteArray("</nowhere/left out the image 'x': y.png>")
        << QByteArray("/nowhere/left out the image 'x': y.png");
    // A name that starts with the prefix itself must still be reported whole after one copy of the
    // prefix.
    QTest::newRow("the prefix itself, read as a scheme")
        << QByteArray("<")
            + QByteArray(kLeftOutImagePrefix.data(), qsizetype(kLeftOutImagePrefix.size()))
            + "z.png>"
        << QByteArray(kLeftOutImagePrefix.data(), qsizetype(kLeftOutImagePrefix.size())) + "z.png";
    // Percent escapes are undone in the reported name: %3A becomes ":" and %20 a space.
    QTest::newRow("percent escapes undone")
        << QByteArray("/nowhere/caf%C3%A9%3A%20menu.png") << QByteArray("/nowhere/café: menu.png");
    // A network address is reported exactly as written, query string included.
    QTest::newRow("network address") << QByteArray("http://127.0.0.1:9/a.png?x=1:2")
                                     << QByteArray("http://127.0.0.1:9/a.png?x=1:2");
}

void TestMultiMarkdown::leftOutImagesAreNamedWhole()
{
    QFETCH(QByteArray, reference);
    QFETCH(QByteArray, name);
    if (which(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A second image, relative but not present, must be named after the first, so the order of the
    // lines is checked too.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")),
                      "# Images\n\n![first](" + reference + ") and ![second](missing.png)\n"));

    const Run result
        = run(m_script, {QStringLiteral("-t"), QStringLiteral("rtf"), QStringLiteral("doc.md")},
              dir.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QByteArray prefix(kLeftOutImagePrefix.data(), qsizetype(kLeftOutImagePrefix.size()));
    QList<QByteArray> named;
    // Only lines starting with the prefix count, and whatever follows the prefix on them is taken
    // as the name.
    for (const QByteArray &line : result.err.split('\n')) {
        if (line.startsWith(prefix))
            named << line.mid(prefix.size());
    }
    // Exactly two names, in the order the document uses the images.
    QCOMPARE(named, (QList<QByteArray> {name, "missing.png"}));
}

void TestMultiMarkdown::exportsCarryTheStructure_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArrayList>("wanted");
    // The heading label is removed from \section. The table becomes a longtable and the definition
    // list a description, and a CJK font is set; the math delimiters are kept.
    QTest::newRow("latex") << QStringLiteral("latex")
                           << QByteArrayList {"\\documentclass",
                                              "\\section{Greek Ελληνικά}",
                                              "\\footnote{The footnote text.}",
                                              "\\footnote{written in",
                                              "Кириллица",
                                              "中文",
                                              "\\begin{longtable}",
                                              "\\begin{description}",
                                              "\\begin{quote}",
                                              "CJKmainfont",
                                              "\\(a<b\\)",
                                              "\\[x^2\\]",
                                              "\\end{document}"};
    // RTF carries notes as footnote groups and tables as \trowd rows, and writes non-ASCII letters
    // as escaped code points.
    QTest::newRow("rtf") << QStringLiteral("rtf")
                         << QByteArrayList {"{\\rtf", "The footnote text.", "{\\*\\footnote",
                                            "\\u917?\\u955?", "\\trowd"};
}

void TestMultiMarkdown::exportsCarryTheStructure()
{
    if (which(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    QFETCH(QString, format);
    QFETCH(QByteArrayList, wanted);
    // The shared m_dir is used, so every.md is rewritten for each row.
    writeDoc(QStringLiteral("every.md"), kEveryConstruct);
    const Run result
        = run(m_script, {QStringLiteral("-t"), format, QStringLiteral("every.md")}, m_dir.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    for (const QByteArray &needle : wanted)
        QVERIFY2(result.out.contains(needle), needle.constData());
}

void TestMultiMarkdown::latexCompiles_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("words"); // read back from the PDF
    // Each script in its own font: Greek and Cyrillic set as letters of a word, not spread out
    // as CJK characters are.
    const QByteArrayList everyScript {"Ελληνικά", "Кириллица", "日本語", "The footnote text."};
    QTest::newRow("lualatex, every construct and script")
        << QStringLiteral("lualatex") << kEveryConstruct << everyScript;
    QTest::newRow("xelatex, every construct and script")
        << QStringLiteral("xelatex") << kEveryConstruct << everyScript;
    // pdflatex gets Latin text only, with a note, math, a critic addition, a table with a caption,
    // and a cross-reference.
    QTest::newRow("pdflatex, Latin text")
        << QStringLiteral("pdflatex")
        << QByteArray("Title: Plain\n\n# Latin only [latin]\n\nSome *text*, a note[^a], "
                      "$x^2$ and a {++change++}.\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n[Table]"
                      "\n\nSee [latin].\n\n[^a]: The note.\n")
        << QByteArrayList {"Latin only", "The note."};
}

void TestMultiMarkdown::latexCompiles()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, words);
    const QString program = which(engine);
    if (program.isEmpty())
        QSKIP(qPrintable(engine
                         + QStringLiteral(" is not installed (TeX Live is too large for the "
                                          "package script)")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));
    const Run tex
        = run(m_script, {QStringLiteral("-t"), QStringLiteral("latex"), QStringLiteral("doc.md")},
              dir.path());
    QCOMPARE(tex.exitCode, 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.tex")), tex.out));
    // nonstopmode keeps the engine from stopping to wait for input on an error.
    const Run pdf
        = run(program, {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("doc.tex")},
              dir.path());
    // On failure, the last 2000 bytes of the engine's output are shown, where its error messages
    // are.
    QVERIFY2(pdf.exitCode == 0, pdf.out.right(2000).constData());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("doc.pdf"))).size() > 0);
    const QString pdftotext = which(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed: the page's text is not read back");
    // The "-" argument makes pdftotext write the text to standard output.
    const Run page = run(pdftotext, {QStringLiteral("doc.pdf"), QStringLiteral("-")}, dir.path());
    for (const QByteArray &word : words)
        QVERIFY2(page.out.contains(word), page.out.constData());
}

void TestMultiMarkdown::exportOpensInLibreOffice_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    // The format word "odf" gives a file ending in .odt; the row keeps the two apart.
    QTest::newRow("OpenDocument") << QStringLiteral("odf") << QStringLiteral("odt");
    QTest::newRow("RTF") << QStringLiteral("rtf") << QStringLiteral("rtf");
}

void TestMultiMarkdown::exportOpensInLibreOffice()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    const QString soffice = which(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (too large for the package script)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("every.md")), kEveryConstruct));
    const Run exported
        = run(m_script, {QStringLiteral("-t"), format, QStringLiteral("every.md")}, dir.path());
    QCOMPARE(exported.exitCode, 0);
    const QString file = QStringLiteral("every.") + extension;
    QVERIFY(writeFile(dir.filePath(file), exported.out));
    // LibreOffice reads the file and writes it again as flat XML: whatever it could not take
    // (a section inside a list item, say) is missing from what it writes.
    const Run flat = run(soffice,
                         {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("fodt"), file},
                         dir.path());
    QCOMPARE(flat.exitCode, 0);
    QFile written(dir.filePath(QStringLiteral("every.fodt")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // Script text, a real note element, an inline note, a citation, a definition and code must
    // each survive the round trip.
    for (const char *text : {"Кириллица", "中文", "<text:note ", "The footnote text.",
                             "written in place", "Doe, ", "Its definition", "print(1)"})
        QVERIFY2(content.contains(text), text);
}

void TestMultiMarkdown::html_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("wanted");
    QTest::addColumn<QByteArrayList>("unwanted");
    QTest::addColumn<QByteArray>("warning"); // empty: none expected

    // Without a Title, the file name is used as the page title and appears nowhere else in the
    // page.
    QTest::newRow("no title: the file name, shown nowhere else")
        << QByteArray("# Hi\n")
        << QByteArrayList {"<meta charset=\"utf-8\" />", "<title>page.md</title>",
                           "<h1 id=\"hi\">Hi</h1>"}
        << QByteArrayList {"title-block-header", "<script"} << QByteArray();
    // A Title value is escaped for HTML and replaces the file-name title.
    QTest::newRow("MultiMarkdown title")
        << QByteArray("Title: A \"Real\" Title\nAuthor: Ann\n\n# Hi\n")
        << QByteArrayList {"<title>A &quot;Real&quot; Title</title>",
                           "<meta name=\"author\" content=\"Ann\" />"}
        << QByteArrayList {"title-block-header", "<title>page.md"} << QByteArray();
    // Base Header Level 3 shifts every heading down two levels: # becomes h3, ## h4, and #####
    // would be h7 but becomes h6.
    QTest::newRow("base header level")
        << QByteArray("Base Header Level: 3\n\n# Top\n\n## Next\n\n##### Deep\n")
        << QByteArrayList {"<h3 id=\"top\">Top</h3>", "<h4 id=\"next\">Next</h4>",
                           "<h6 id=\"deep\">Deep</h6>"}
        << QByteArrayList {"<h1", "<h2"} << QByteArray();
    // CSS metadata becomes a stylesheet link, not body text.
    QTest::newRow("css") << QByteArray("CSS: css/light.css\n\n# Hi\n")
                         << QByteArrayList {"<link rel=\"stylesheet\" href=\"css/light.css\" />\n"}
                         << QByteArrayList {"<p>CSS:"} << QByteArray();
    // The HTML Header value goes raw into the head, just before </head>.
    QTest::newRow("html header") << QByteArray(
        "HTML Header: <script src=\"local.js\"></script>\n\n# Hi\n")
                                 << QByteArrayList {"<script src=\"local.js\"></script>\n</head>"}
                                 << QByteArrayList {"&lt;script"} << QByteArray();
    QTest::newRow("language") << QByteArray("Language: de\n\n# Hallo\n")
                              << QByteArrayList {"<html lang=\"de\">"}
                              << QByteArrayList {"lang=\"en\""} << QByteArray();
    // A YAML block at the top is read as metadata, and a list value for CSS gives one link per
    // entry.
    QTest::newRow("yaml block")
        << QByteArray("---\ntitle: From YAML\nBase Header Level: 2\nCSS: [a.css, b.css]\n---\n\n"
                      "# Top\n")
        << QByteArrayList {"<title>From YAML</title>", "<h2 id=\"top\">Top</h2>",
                           "href=\"a.css\" />\n<link rel=\"stylesheet\" href=\"b.css\" />"}
        << QByteArrayList {"title-block-header"} << QByteArray();
    // Math is left as TeX between delimiters, and no script is added to render it.
    QTest::newRow("math stays TeX, no script")
        << QByteArray("# Maths\n\nEuler says $e^{i\\pi}+1=0$ and \\\\(x\\\\).\n")
        << QByteArrayList {"\\(e^{i\\pi}+1=0\\)", "\\(x\\)"} << QByteArrayList {"<script"}
        << QByteArray();
    // Citation, inline note and abbreviation syntax from other Markdown dialects stays as text.
    QTest::newRow("other syntaxes left as text")
        << QByteArray("# Refs\n\nSee [@doe99] and ^[inline].\n\n*[HTML]: Hyper Text\n")
        << QByteArrayList {"[@doe99]", "^[inline]", "*[HTML]: Hyper Text"}
        << QByteArrayList {"class=\"citation\"", "footnote-ref", "<abbr"} << QByteArray();
    QTest::newRow("smart punctuation")
        << QByteArray("# Typography\n\n\"Quoted\" -- and so on... it's\n")
        << QByteArrayList {"“Quoted” – and so on… it’s"} << QByteArrayList {} << QByteArray();
    QTest::newRow("fenced code with attributes")
        << QByteArray("# Code\n\n```{.python}\nx = 1\n```\n")
        << QByteArrayList {"<pre><code class=\"python\">x = 1\n</code></pre>"}
        << QByteArrayList {"{.python}"} << QByteArray();
    // The byte order mark and the carriage returns are removed before parsing.
    QTest::newRow("byte order mark and CRLF")
        << QByteArray("\xef\xbb\xbf# Windows\r\n\r\nA line.\r\n")
        << QByteArrayList {"<h1 id=\"windows\">Windows</h1>", "<p>A line.</p>"}
        << QByteArrayList {"\r"} << QByteArray();
    // The row's name says the text is Latin-1; it is still converted, and a warning naming it as
    // not UTF-8 is printed.
    QTest::newRow("Latin-1 text is read, with a warning")
        << QByteArray("# Caf\xe9\n") << QByteArrayList {"<h1 id=\"café\">Café</h1>"}
        << QByteArrayList {} << QByteArray("not UTF-8 encoded");
}

void TestMultiMarkdown::html()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, wanted);
    QFETCH(QByteArrayList, unwanted);
    QFETCH(QByteArray, warning);

    writeDoc(QStringLiteral("page.md"), text);
    const Run result = run(m_script, {QStringLiteral("page.md")}, m_dir.path());
    // Every row converts with status 0, warnings or not.
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(result.out.startsWith("<!DOCTYPE html>"));
    // A row without an expected warning requires standard error to be empty.
    if (warning.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else
        QVERIFY2(result.err.contains(warning), result.err.constData());
    for (const QByteArray &needle : wanted)
        QVERIFY2(result.out.contains(needle), needle.constData());
    for (const QByteArray &needle : unwanted)
        QVERIFY2(!result.out.contains(needle), needle.constData());
}

// Builds a main function that runs the tests without a GUI application object. The moc include
// supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMultiMarkdown)
#include "tst_multimarkdown.moc"
