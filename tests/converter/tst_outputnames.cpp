/*
 * Table-driven Qt tests for the converter's pure naming and command-building functions: the
 * preview and export file names derived from a document name, the shell command line that runs the
 * converter, and the lookup from a -t word back to an output format. Each test is a _data function
 * that declares columns and adds rows, plus a body that fetches the same columns by name and
 * compares. QTest runs the _data function first, then the body once per row, tagging failures with
 * the row name. Nothing touches the file system; every expected string is a literal.
 */
#include "converter/convertercommand.h"
#include "converter/outputnames.h"
#include "files/fileitem.h"
#include "formats/outputformats.h"

#include <QTest>

// Registers TargetFormat with QMetaType so that commandLine_data can declare a TargetFormat column
// and commandLine can QFETCH it. Without this, addColumn<TargetFormat> does not compile.
Q_DECLARE_METATYPE(TargetFormat)

// The names of the files the converter writes, and the command lines that write them.
// Every expected value here is written out by hand from the naming rules.
class TestOutputNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesFromDocName_data();
    void namesFromDocName();
    void exportSuffixes_data();
    void exportSuffixes();
    void commandLine_data();
    void commandLine();
    void formatForFlag_data();
    void formatForFlag();
};

// Each row gives one document name and the four names derived from it. A tick preview keeps ".md",
// names its file by appending ".html", and carries the CurrentPlace fragment. A save preview drops
// ".md". A name containing ".txt", in any case, loses it in all three names and gets an empty tick
// fragment.
void TestOutputNames::namesFromDocName_data()
{
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("tickName");
    QTest::addColumn<QString>("tickFragment");
    QTest::addColumn<QString>("saveName");
    QTest::addColumn<QString>("exportName"); // for ".rtf"

    // The fragment the tick preview carries. Rows whose name contains ".txt" expect an empty
    // QString instead.
    const QString place = QStringLiteral("CurrentPlace");
    QTest::newRow("no extension") << "notes"
                                  << "notes.html" << place << "notes.html"
                                  << "notes.rtf";
    // The save name drops ".md" to give notes.html, while the tick and export names keep it and
    // only append their own suffix.
    QTest::newRow(".md: the tick has no .md case") << "notes.md"
                                                   << "notes.md.html" << place << "notes.html"
                                                   << "notes.md.rtf";
    QTest::newRow(".txt") << "notes.txt"
                          << "notes.html" << QString() << "notes.html"
                          << "notes.rtf";
    // ".markdown" is not treated as ".md", so the save name appends ".html" to the whole name.
    QTest::newRow(".markdown holds no .md")
        << "notes.markdown"
        << "notes.markdown.html" << place << "notes.markdown.html"
        << "notes.markdown.rtf";
    // With 12 characters, "draft.txt.md" expects "draft.tx", which is its first 8. The ".txt"
    // check runs before the ".md" check, and the expected names are the document name less its
    // last 4 characters, not the name less ".txt".
    QTest::newRow(".txt wins over .md") << "draft.txt.md"
                                        << "draft.tx.html" << QString() << "draft.tx.html"
                                        << "draft.tx.rtf";
    // "a.txt b" has 7 characters and expects "a.t", its first 3: again the last 4 characters go
    // wherever ".txt" sits.
    QTest::newRow(".txt in the middle cuts the end") << "a.txt b"
                                                     << "a.t.html" << QString() << "a.t.html"
                                                     << "a.t.rtf";
    QTest::newRow("upper-case .TXT") << "NOTES.TXT"
                                     << "NOTES.html" << QString() << "NOTES.html"
                                     << "NOTES.rtf";
    QTest::newRow("upper-case .MD") << "Notes.MD"
                                    << "Notes.MD.html" << place << "Notes.html"
                                    << "Notes.MD.rtf";
    // The save name of this 11-character name expects "my.md.no", its first 8, so the ".md" case
    // drops the last 3 characters. The tick and export names keep the whole name.
    QTest::newRow(".md in the middle cuts the end")
        << "my.md.notes"
        << "my.md.notes.html" << place << "my.md.no.html"
        << "my.md.notes.rtf";
    // Blanks and non-ASCII letters pass through unchanged; only the ".md" handling differs between
    // the three names.
    QTest::newRow("blanks and non-ASCII kept")
        << "Brief an Jürgen.md"
        << "Brief an Jürgen.md.html" << place << "Brief an Jürgen.html"
        << "Brief an Jürgen.md.rtf";
}

// Calls all three naming functions on the same document name, so one row pins how tickPreviewName,
// savePreviewName and exportSuggestedName agree and differ.
void TestOutputNames::namesFromDocName()
{
    QFETCH(QString, docName);
    QFETCH(QString, tickName);
    QFETCH(QString, tickFragment);
    QFETCH(QString, saveName);
    QFETCH(QString, exportName);

    const PreviewName tick = tickPreviewName(docName);
    QCOMPARE(tick.fileName, tickName);
    QCOMPARE(tick.fragment, tickFragment);

    const PreviewName save = savePreviewName(docName);
    QCOMPARE(save.fileName, saveName);
    // No row expects a fragment on a save preview, whatever the document name.
    QCOMPARE(save.fragment, QString());

    QCOMPARE(exportSuggestedName(docName, QStringLiteral(".rtf")), exportName);
}

// The suffix is appended exactly as given, dot included. These rows show that ".txt" is dropped
// and ".md" kept for each export suffix, just as for ".rtf" above.
void TestOutputNames::exportSuffixes_data()
{
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("html from .txt") << "notes.txt"
                                    << ".html"
                                    << "notes.html";
    QTest::newRow("tex from .txt") << "notes.txt"
                                   << ".tex"
                                   << "notes.tex";
    QTest::newRow("odt from .txt") << "notes.txt"
                                   << ".odt"
                                   << "notes.odt";
    QTest::newRow("html from .md") << "notes.md"
                                   << ".html"
                                   << "notes.md.html";
    QTest::newRow("odt from draft.txt.md") << "draft.txt.md"
                                           << ".odt"
                                           << "draft.tx.odt";
}

void TestOutputNames::exportSuffixes()
{
    QFETCH(QString, docName);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(exportSuggestedName(docName, suffix), expected);
}

// Each expected line is the converter path under the base folder, then options, then the quoted
// input, then a shell '>' redirection to the quoted output. Every path is wrapped in single
// quotes, and each single quote inside a path becomes '\'', which closes the quote, adds an
// escaped quote and reopens.
void TestOutputNames::commandLine_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<TargetFormat>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("stylesheet"); // empty for none
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("math"); // PageMath

    // The base contains a blank, so it must be quoted. The expected line quotes only the base and
    // appends /libexec/quillweave/multimarkdown unquoted after the closing quote.
    const QString base = QStringLiteral("/opt/Quill weave");
    const QString input = QStringLiteral("/home/ann/My Documents/field notes.md");
    // HTML is the converter's default, so this row expects no -t option.
    QTest::newRow("html") << base << TargetFormat::Html << input
                          << "/home/ann/My Documents/field notes.html" << QString()
                          << "'/opt/Quill weave'/libexec/quillweave/multimarkdown "
                             "'/home/ann/My Documents/field notes.md' > "
                             "'/home/ann/My Documents/field notes.html'"
                          << int(PageMath::Tex);
    QTest::newRow("rtf") << base << TargetFormat::Rtf << input << "/tmp/out put/field notes.rtf"
                         << QString()
                         << "'/opt/Quill weave'/libexec/quillweave/multimarkdown -t rtf "
                            "'/home/ann/My Documents/field notes.md' > "
                            "'/tmp/out put/field notes.rtf'"
                         << int(PageMath::Tex);
    QTest::newRow("latex") << base << TargetFormat::Latex << input
                           << "/home/ann/My Documents/field notes.tex" << QString()
                           << "'/opt/Quill weave'/libexec/quillweave/multimarkdown -t latex "
                              "'/home/ann/My Documents/field notes.md' > "
                              "'/home/ann/My Documents/field notes.tex'"
                           << int(PageMath::Tex);
    QTest::newRow("odf") << base << TargetFormat::OpenDocument << input
                         << "/home/ann/My Documents/field notes.odt" << QString()
                         << "'/opt/Quill weave'/libexec/quillweave/multimarkdown -t odf "
                            "'/home/ann/My Documents/field notes.md' > "
                            "'/home/ann/My Documents/field notes.odt'"
                         << int(PageMath::Tex);
    // "/opt/it's" becomes '/opt/it'\''s'. The double quotes in the document name stay literal,
    // because nothing inside single quotes is special to the shell.
    QTest::newRow("quotes in every path")
        << "/opt/it's" << TargetFormat::Html << "/home/o'neil/a \"b\".md"
        << "/home/o'neil/a \"b\".html" << QString()
        << "'/opt/it'\\''s'/libexec/quillweave/multimarkdown '/home/o'\\''neil/a \"b\".md' > "
           "'/home/o'\\''neil/a \"b\".html'"
        << int(PageMath::Tex);
    // An HTML export asks for its math as MathML; the other formats have no such option.
    QTest::newRow("html with MathML")
        << base << TargetFormat::Html << input << "/tmp/out put/field notes.html" << QString()
        << "'/opt/Quill weave'/libexec/quillweave/multimarkdown --mathml "
           "'/home/ann/My Documents/field notes.md' > '/tmp/out put/field notes.html'"
        << int(PageMath::Mathml);
    // With MathML asked for, a non-HTML format still gets no --mathml option.
    QTest::newRow("rtf ignores MathML")
        << base << TargetFormat::Rtf << input << "/tmp/out put/field notes.rtf" << QString()
        << "'/opt/Quill weave'/libexec/quillweave/multimarkdown -t rtf "
           "'/home/ann/My Documents/field notes.md' > '/tmp/out put/field notes.rtf'"
        << int(PageMath::Mathml);
    QTest::newRow("html with a stylesheet")
        << base << TargetFormat::Html << input << "/home/ann/My Documents/field notes.html"
        << "/home/ann/it's mine.css"
        << "'/opt/Quill weave'/libexec/quillweave/multimarkdown --style '/home/ann/it'\\''s "
           "mine.css' '/home/ann/My Documents/field notes.md' > '/home/ann/My Documents/field "
           "notes.html'"
        << int(PageMath::Tex);
    // When both options are present, --mathml comes before --style, and both come before the input
    // path.
    QTest::newRow("MathML and a stylesheet")
        << base << TargetFormat::Html << input << "/tmp/out put/field notes.html"
        << "/home/ann/a.css"
        << "'/opt/Quill weave'/libexec/quillweave/multimarkdown --mathml --style '/home/ann/a.css' "
           "'/home/ann/My Documents/field notes.md' > '/tmp/out put/field notes.html'"
        << int(PageMath::Mathml);
    // A stylesheet given with a non-HTML format adds no --style option.
    QTest::newRow("a stylesheet means nothing to an export")
        << base << TargetFormat::Rtf << input << "/home/ann/My Documents/field notes.rtf"
        << "/home/ann/a.css"
        << "'/opt/Quill weave'/libexec/quillweave/multimarkdown -t rtf "
           "'/home/ann/My Documents/field notes.md' > '/home/ann/My Documents/field notes.rtf'"
        << int(PageMath::Tex);
}

void TestOutputNames::commandLine()
{
    QFETCH(QString, base);
    QFETCH(TargetFormat, format);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, stylesheet);
    QFETCH(QString, expected);
    // The math mode travels through the table as an int and is turned back into PageMath at the
    // call.
    QFETCH(int, math);
    // An empty stylesheet column becomes a default FileItem, which the expected lines treat as no
    // stylesheet.
    QCOMPARE(converterCommandLine(FileItem(base), format, FileItem(input), FileItem(output), {},
                                  PageMath(math),
                                  stylesheet.isEmpty() ? FileItem() : FileItem(stylesheet)),
             expected);
}

// The converter's -t words as the table reads them back; -1: no format.
void TestOutputNames::formatForFlag_data()
{
    // Only the exact words rtf, latex and odf map to a format. Every other string, including html
    // and the file extensions, expects -1, meaning the lookup returned null.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("format");
    QTest::newRow("rtf") << "rtf" << int(TargetFormat::Rtf);
    QTest::newRow("latex") << "latex" << int(TargetFormat::Latex);
    QTest::newRow("odf") << "odf" << int(TargetFormat::OpenDocument);
    // HTML has no -t word, so an empty word finds nothing rather than HTML.
    QTest::newRow("empty word: HTML is asked for by giving no -t") << "" << -1;
    QTest::newRow("html is the default, not a word") << "html" << -1;
    QTest::newRow("an extension is not a word") << "odt" << -1;
    QTest::newRow("tex is the extension, latex the word") << "tex" << -1;
    QTest::newRow("no case folding") << "RTF" << -1;
    QTest::newRow("no trimming") << "latex " << -1;
}

void TestOutputNames::formatForFlag()
{
    QFETCH(QString, flag);
    QFETCH(int, format);
    // outputFormatForFlag takes a std::string, so the QString is converted first.
    const std::string word = flag.toStdString();
    const OutputFormat *found = outputFormatForFlag(word);
    // A null result maps to -1, so the not-found rows compare against the same int column as the
    // found rows.
    QCOMPARE(found ? int(found->id) : -1, format);
    // The result must be the very table entry that outputFormat returns for that id, compared by
    // address, not a separate object with equal contents.
    if (found)
        QCOMPARE(found, &outputFormat(found->id));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOutputNames)
#include "tst_outputnames.moc"
