/*
 * Runs Markdown through the mmd conversion and then through a real pandoc process, and checks what
 * pandoc makes of it: its native document tree, the fonts its LaTeX names, and the formulas in an
 * HTML page and in an ODT file. throughPandoc builds the HTML with mmd::convert, mmd::htmlPage and
 * mmd::htmlForPandoc, takes the arguments from mmd::pandocArguments, swaps their latex target for
 * the wanted format and pipes the HTML in on standard input. initTestCase skips the whole class
 * without pandoc and places mill.png in the shared folder; the font and ODT tests also skip
 * without fc-list or unzip.
 */
#include "converter.h"
#include "exporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The exports' route: our HTML, made safe and with math for pandoc, read by pandoc's HTML
// reader with our notes filter, exactly as `multimarkdown -t latex|rtf|odf` hands it over.
// Each construct must reach pandoc's document tree as the structure it is (a note, a table
// with its spans and header rows, math, ids), not as flattened text: that tree is what every
// pandoc writer then sets. And the LaTeX names only fonts that are installed.
class TestMmdExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void constructsReachPandocsTree_data();
    void constructsReachPandocsTree();
    void latexNamesInstalledFonts();
    void exportedPageCarriesMathml_data();
    void exportedPageCarriesMathml();
    void odtCarriesFormulas();

private:
    // pandoc's output for `text` through the export route, with "-t latex" made `to`.
    QByteArray throughPandoc(const QByteArray &text, const QString &to);

    // Shared by all functions: pandoc runs in it, mill.png lives in it, and the ODT file is
    // written to it.
    QTemporaryDir m_dir;
    // The notes Lua filter from the staged program, handed to pandocArguments.
    QString m_filter;
};

namespace {

// A 1x1 PNG.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

} // namespace

void TestMmdExports::initTestCase()
{
    // A skip in initTestCase skips every test function of the class.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    QVERIFY(m_dir.isValid());
    m_filter = QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown-notes.lua");
    QVERIFY2(QFile::exists(m_filter), qPrintable(m_filter));
    // Gives the figure row an image that exists in the document folder.
    QFile png(m_dir.filePath(QStringLiteral("mill.png")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    QCOMPARE(png.write(kPng), kPng.size());
}

// The page is always converted for Format::Latex, so even native output shows the tree the LaTeX
// export hands to pandoc. Returns an empty array when the arguments hold no "-t latex" pair or
// pandoc fails, so callers treat empty as failure.
QByteArray TestMmdExports::throughPandoc(const QByteArray &text, const QString &to)
{
    const std::string folder = QDir(m_dir.path()).absolutePath().toStdString();
    const mmd::Converted converted
        = mmd::convert(std::string_view(text.constData(), static_cast<size_t>(text.size())), folder,
                       mmd::Format::Latex);
    // Filled by htmlForPandoc and not looked at here.
    std::vector<std::string> leftOut;
    const std::string html
        = mmd::htmlForPandoc(mmd::htmlPage(converted, "doc.md"), folder, leftOut);
    QStringList args;
    for (const std::string &a :
         mmd::pandocArguments(mmd::Format::Latex, converted, m_filter.toStdString()))
        args << QString::fromStdString(a);
    // The target is the word latex directly after -t; at < 1 also covers indexOf's -1 and a latex
    // with nothing before it.
    const qsizetype at = args.indexOf(QStringLiteral("latex"));
    if (at < 1 || args.at(at - 1) != QStringLiteral("-t"))
        return {};
    args[at] = to;
    args << QStringLiteral("--columns=100000"); // the native tree on one line
    QProcess pandoc;
    pandoc.setWorkingDirectory(m_dir.path());
    pandoc.start(QStringLiteral("pandoc"), args);
    // The HTML goes in on standard input; closing the write channel marks its end so pandoc can
    // finish.
    pandoc.write(html.data(), static_cast<qint64>(html.size()));
    pandoc.closeWriteChannel();
    // -1 waits with no time limit; on failure pandoc's standard error is logged and an empty array
    // returned.
    if (!pandoc.waitForFinished(-1) || pandoc.exitCode() != 0) {
        qWarning() << pandoc.readAllStandardError();
        return {};
    }
    return pandoc.readAllStandardOutput();
}

// Each row pairs Markdown with fragments that must appear verbatim in pandoc's native output, in
// pandoc's own spacing, such as Str "x" , Space.
void TestMmdExports::constructsReachPandocsTree_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("wanted");
    QTest::newRow("metadata title")
        << QByteArray("Title: Field Notes\n\nText.\n")
        << QByteArrayList {"( \"title\" , MetaString \"Field Notes\" )"};
    // A reference note and a note written in place must both become Note blocks holding a
    // paragraph.
    QTest::newRow("footnotes, also written in place")
        << QByteArray("A note[^n] and one[^written in place].\n\n[^n]: The footnote.\n")
        << QByteArrayList {"Str \"note\" , Note [ Para [ Str \"The\" , Space , Str \"footnote.\"",
                           "Str \"one\" , Note [ Para [ Str \"written\" , Space , Str \"in\""};
    // Three forms: single dollars, double dollars and MultiMarkdown's \\( \\) delimiters, which
    // the C++ literal writes with doubled backslashes.
    QTest::newRow("math inline and displayed")
        << QByteArray("$a<b$ and $$x^2$$ and \\\\(y\\\\).\n")
        << QByteArrayList {"Math InlineMath \"a<b\"", "Math DisplayMath \"x^2\"",
                           "Math InlineMath \"y\""};
    // The first header row has an empty cell and Group spanning two columns; the separator sets
    // default, centre and right alignment; 1 spans two body columns; [Cap] gives the caption and,
    // lower-cased, the id cap.
    QTest::newRow("table: two header rows, spans, alignment, caption")
        << QByteArray("|   | Group ||\n| a | b | c |\n|---|:-:|--:|\n| 1 || 3 |\n[Cap]\n")
        << QByteArrayList {
               "Table ( \"cap\" , [] , [] ) (Caption Nothing [ Plain [ Str \"Cap\" ] ])",
               "(TableHead ( \"\" , [] , [] ) [ Row ( \"\" , [] , [] ) [ Cell ( \"\" "
               ", [] , [] ) AlignDefault (RowSpan 1) (ColSpan 1) [] , Cell ( \"\" , "
               "[] , [] ) AlignCenter (RowSpan 1) (ColSpan 2) [ Plain [ Str "
               "\"Group\" ] ] ] , Row ( \"\" , [] , [] ) [ Cell ( \"\" , [] , [] ) "
               "AlignDefault (RowSpan 1) (ColSpan 1) [ Plain [ Str \"a\" ] ]",
               "(ColSpan 2) [ Plain [ Str \"1\" ] ] , Cell ( \"\" , [] , [] ) "
               "AlignRight (RowSpan 1) (ColSpan 1) [ Plain [ Str \"3\" ] ]"};
    // A separator as the first line means no header: TableHead is empty and x and y are body
    // cells.
    QTest::newRow("table without a header")
        << QByteArray("|---|---|\n| x | y |\n")
        << QByteArrayList {"(TableHead ( \"\" , [] , [] ) []) [ TableBody ( \"\" , [] , [] ) "
                           "(RowHeadColumns 0) [] [ Row ( \"\" , [] , [] ) [ Cell ( \"\" , [] , "
                           "[] ) AlignDefault (RowSpan 1) (ColSpan 1) [ Plain [ Str \"x\" ] ]"};
    // Ids come from an explicit [intro], from the title lower-cased without spaces (setextpart),
    // and notes-1 for the repeated Notes; references point at #setextpart and #intro.
    QTest::newRow("headings with their ids, and cross-references to them")
        << QByteArray("# Intro [intro]\n\nSetext Part\n---\n\n# Notes\n\n# Notes\n\n"
                      "See [Setext Part][] and [intro].\n")
        << QByteArrayList {"Header 1 ( \"intro\" , [] , [] ) [ Str \"Intro\" ]",
                           "Header 2 ( \"setextpart\" , [] , [] )",
                           "Header 1 ( \"notes-1\" , [] , [] )", "( \"#setextpart\" , \"\" )",
                           "( \"#intro\" , \"\" )"};
    // {{TOC}} must become a Div of class TOC with nested bullet lists of links to the headings.
    QTest::newRow("table of contents")
        << QByteArray("{{TOC}}\n\n# One\n\n## Two\n")
        << QByteArrayList {"Div ( \"\" , [ \"TOC\" ] , [] ) [ BulletList [ [ Plain [ Link ( \"\" "
                           ", [] , [] ) [ Str \"One\" ] ( \"#one\" , \"\" ) ] , BulletList"};
    QTest::newRow("definition list")
        << QByteArray("Term\n: Definition\n")
        << QByteArrayList {
               "DefinitionList [ ( [ Str \"Term\" ] , [ [ Plain [ Str \"Definition\" ] ] ] ) ]"};
    // An image alone in its paragraph becomes a figure, marked by the title fig:.
    QTest::newRow("figure from an image alone")
        << QByteArray("![Mill](mill.png)\n")
        << QByteArrayList {"Image ( \"\" , [] , [] ) [ Str \"Mill\" ] ( \"mill.png\" , \"fig:\" )"};
    // Insertion becomes Underline, deletion Strikeout, substitution both in order, highlight a
    // mark span and comment a critic comment span; ~~, ~ and ^ give strikeout, subscript and
    // superscript.
    QTest::newRow("criticmarkup, strikethrough, scripts")
        << QByteArray("{++ins++} {--del--} {~~a~>b~~} {==mark==} {>>note<<} ~~gone~~ H~2~O "
                      "x^2^\n")
        << QByteArrayList {"Underline [ Str \"ins\" ]",
                           "Strikeout [ Str \"del\" ]",
                           "Strikeout [ Str \"a\" ] , Underline [ Str \"b\" ]",
                           "Span ( \"\" , [ \"mark\" ] , [] ) [ Str \"mark\" ]",
                           "Span ( \"\" , [ \"critic\" , \"comment\" ] , [] ) [ Str \"note\" ]",
                           "Strikeout [ Str \"gone\" ]",
                           "Subscript [ Str \"2\" ]",
                           "Superscript [ Str \"2\" ]"};
    // The link text carries the locator and the source number, (p. 4, 1), and points at #cn:1; the
    // source list paragraph opens with an empty span of id cn:1.
    QTest::newRow("citation with its locator, and the list of sources")
        << QByteArray("Said[p. 4][#doe].\n\n[#doe]: Doe, *Book*.\n")
        << QByteArrayList {"Link ( \"cnref:1\" , [ \"citation\" ] , [] ) [ Str \"(p.\" , Space , "
                           "Str \"4,\" , Space , Str \"1)\" ] ( \"#cn:1\" , \"see citation\" )",
                           "Para [ Span ( \"cn:1\" , [] , [] ) [] , Str \"Doe,\" , Space , "
                           "Emph [ Str \"Book\" ]"};
    // The glossary works like citations: a link to #gn:1 and an entry opening with an empty span
    // of id gn:1, then the term in a glossary name span.
    QTest::newRow("glossary entry with its term")
        << QByteArray("A [?PDF].\n\n[?PDF]: Portable Document Format.\n")
        << QByteArrayList {"( \"#gn:1\" , \"see glossary\" )",
                           "Para [ Span ( \"gn:1\" , [] , [] ) [] , Span ( \"\" , [ \"glossary\" "
                           ", \"name\" ] , [] ) [ Str \"PDF\" ] , Str \":\""};
    // The first HTML is written out in full with the abbreviation in parentheses; the second stays
    // HTML.
    QTest::newRow("abbreviation in full at its first use")
        << QByteArray("HTML and HTML.\n\n[>HTML]: Hypertext Markup Language\n")
        << QByteArrayList {"Str \"Hypertext\" , Space , Str \"Markup\" , Space , Str "
                           "\"Language\" , Space , Str \"(HTML)\" , Space , Str \"and\" , Space "
                           ", Str \"HTML.\""};
    // Inline and fenced raw LaTeX both arrive as Code and CodeBlock with classes raw and latex,
    // while the raw HTML is parsed, so <b> becomes Strong.
    QTest::newRow("raw latex shown as code, never as commands; raw html kept")
        << QByteArray("a `\\textbf{x}`{=latex} b `<b>y</b>`{=html}\n\n"
                      "```{=latex}\n\\input{/etc/passwd}\n```\n")
        << QByteArrayList {"Code ( \"\" , [ \"raw\" , \"latex\" ] , [] ) \"\\\\textbf{x}\"",
                           "Strong [ Str \"y\" ]",
                           "CodeBlock ( \"\" , [ \"raw\" , \"latex\" ] , [] ) "
                           "\"\\\\input{/etc/passwd}\""};
    // A div with markdown="1" has its content read as Markdown; the fence's language becomes the
    // code block's class.
    QTest::newRow("markdown inside html, code with its language")
        << QByteArray("<div markdown=\"1\">*md*</div>\n\n```python\nprint(1)\n```\n")
        << QByteArrayList {"Div ( \"\" , [] , [] ) [ Para [ Emph [ Str \"md\" ] ] ]",
                           "CodeBlock ( \"\" , [ \"python\" ] , [] ) \"print(1)\""};
}

// Native output is pandoc's tree as text; each fragment is searched as a plain substring, and a
// failure prints the fragment with the whole tree.
void TestMmdExports::constructsReachPandocsTree()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, wanted);
    const QByteArray tree = throughPandoc(text, QStringLiteral("native"));
    // Empty output means throughPandoc failed.
    QVERIFY(!tree.isEmpty());
    for (const QByteArray &needle : wanted)
        QVERIFY2(tree.contains(needle), (needle + "\n--- in ---\n" + tree).constData());
}

void TestMmdExports::latexNamesInstalledFonts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty())
        QSKIP("fc-list (fontconfig) is not installed");
    // Greek, Cyrillic, Chinese, Japanese and Korean text plus italic, bold and code; the checks
    // below require DejaVu Serif and WenQuanYi Micro Hei among the named fonts.
    const QByteArray latex
        = throughPandoc("# Ελληνικά\n\nКириллица, 中文 日本語 한국어, *italic* **bold** `mono`.\n",
                        QStringLiteral("latex"));
    QVERIFY(latex.contains("\\documentclass"));
    // \setmainfont[...]{Name}, \setsansfont, \setmonofont, \setCJKmainfont, \setmainjfont
    static const QRegularExpression font(QStringLiteral(
        "\\\\set(?:main|sans|mono|CJKmain|mainj)font(?:\\[[^\\]]*\\])?\\{([^}]+)\\}"));
    QStringList names;
    // Group 1 is the name in braces, after an optional [options] block:
    // \setmainfont[Ligatures=TeX]{DejaVu Serif} gives DejaVu Serif.
    for (auto it = font.globalMatch(QString::fromUtf8(latex)); it.hasNext();)
        names << it.next().captured(1);
    // A font named by several commands is checked once.
    names.removeDuplicates();
    QVERIFY2(names.contains(QStringLiteral("DejaVu Serif")),
             qPrintable(names.join(QStringLiteral(", "))));
    QVERIFY2(names.contains(QStringLiteral("WenQuanYi Micro Hei")),
             qPrintable(names.join(QStringLiteral(", "))));
    for (const QString &name : names) {
        QProcess fc;
        // fc-list :family=NAME style prints the styles of every installed face of that family;
        // empty output means no such family is installed.
        fc.start(QStringLiteral("fc-list"),
                 {QStringLiteral(":family=%1").arg(name), QStringLiteral("style")});
        QVERIFY(fc.waitForFinished(-1));
        const QString styles = QString::fromUtf8(fc.readAllStandardOutput());
        QVERIFY2(!styles.trimmed().isEmpty(),
                 qPrintable(name + QStringLiteral(" is not installed")));
        // Emphasis needs a real italic face (the CJK face has none: fontspec slants it).
        if (name != QStringLiteral("WenQuanYi Micro Hei")) {
            QVERIFY2(styles.contains(u"Italic") || styles.contains(u"Oblique"),
                     qPrintable(name + QStringLiteral(" has no italic installed: ") + styles));
        }
    }
}

namespace {

// What a <math> element says: how it is displayed, the TeX of its annotation, the text of its
// <mtext> elements (what a refused command is shown as) and the names of its elements.
struct ReadMath
{
    // Set when the input is not a MathML math element or the XML is malformed; the other fields
    // may then be partial.
    QString error;
    // The display attribute of the math element, inline or block in these tests.
    QString display;
    // Text of the last annotation element read.
    QString annotation;
    QString annotationEncoding;
    // Texts of the mtext elements, in document order.
    QStringList mtexts;
    // Names of every start element after the math element, annotation and mtext included.
    QStringList elements;
};

// The first start element must be math in the MathML namespace. The loop then records each start
// element's name; for annotation and mtext, readElementText also takes their text and moves past
// their end tag.
ReadMath readMath(const QByteArray &xml)
{
    ReadMath math;
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("math")
        || reader.namespaceUri() != QLatin1String("http://www.w3.org/1998/Math/MathML")) {
        math.error = QStringLiteral("not a MathML <math> element");
        return math;
    }
    math.display = reader.attributes().value(QLatin1String("display")).toString();
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        math.elements << reader.name().toString();
        if (reader.name() == QLatin1String("annotation")) {
            math.annotationEncoding
                = reader.attributes().value(QLatin1String("encoding")).toString();
            math.annotation = reader.readElementText();
        } else if (reader.name() == QLatin1String("mtext")) {
            math.mtexts << reader.readElementText();
        }
    }
    // Checked after the loop, so a malformed or cut-off slice is reported even though fields were
    // filled.
    if (reader.hasError())
        math.error = reader.errorString();
    return math;
}

} // namespace

void TestMmdExports::exportedPageCarriesMathml_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("display");
    // The value the annotation must equal after the XML reader has decoded entities.
    QTest::addColumn<QString>("annotation"); // the TeX as it may reach a reader
    QTest::addColumn<QString>("element"); // one element the typeset formula must hold
    QTest::addColumn<QString>("shownCommand"); // a refused command, as visible text ("" none)

    QTest::newRow("inline, with a Greek letter")
        << QByteArray("Area \\\\(x^2 + \\alpha\\\\) here.\n") << "inline"
        << "x^2 + \\alpha"
        << "msup"
        << "";
    QTest::newRow("displayed fraction") << QByteArray("$$\\frac{a}{b}$$\n") << "block"
                                        << "\\frac{a}{b}"
                                        << "mfrac"
                                        << "";
    // The page holds the < as an entity; the reader turns it back, so the annotation compares as
    // a<b.
    QTest::newRow("a less-than sign, escaped in the page") << QByteArray("$a<b$\n") << "inline"
                                                           << "a<b"
                                                           << "mo"
                                                           << "";
    QTest::newRow("matrix with ampersands")
        << QByteArray("$$\\begin{matrix}a & b\\\\ c & d\\end{matrix}$$\n") << "block"
        << "\\begin{matrix}a & b\\\\ c & d\\end{matrix}"
        << "mtable"
        << "";
    // A refused command appears in the annotation as \text{\textbackslash{}input} before its
    // argument, and as the text \input in an mtext.
    QTest::newRow("file-reading command")
        << QByteArray("\\\\(\\input{/etc/passwd}\\\\)\n") << "inline"
        << "\\text{\\textbackslash{}input}{/etc/passwd}"
        << "mtext"
        << "\\input";
    QTest::newRow("lua through lualatex")
        << QByteArray("\\\\(\\directlua{os.remove('x')}\\\\)\n") << "inline"
        << "\\text{\\textbackslash{}directlua}{os.remove('x')}"
        << "mtext"
        << "\\directlua";
}

// An exported page is read in a browser without scripts: its math is MathML, written from the
// TeX the LaTeX export would also keep, that TeX riding along as the annotation.
void TestMmdExports::exportedPageCarriesMathml()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, display);
    QFETCH(QString, annotation);
    QFETCH(QString, element);
    QFETCH(QString, shownCommand);

    const std::string folder = QDir(m_dir.path()).absolutePath().toStdString();
    // Converted for HTML this time; mathAsMathml turns the page's formulas into MathML and reports
    // failure in error.
    const mmd::Converted converted
        = mmd::convert(std::string_view(text.constData(), static_cast<size_t>(text.size())), folder,
                       mmd::Format::Html);
    std::string error;
    const QByteArray page = QByteArray::fromStdString(
        mmd::mathAsMathml(mmd::htmlPage(converted, "doc.md"), folder, error));
    QVERIFY2(error.empty(), error.c_str());
    const qsizetype open = page.indexOf("<math");
    const qsizetype close = page.indexOf("</math>");
    QVERIFY2(open >= 0 && close > open, page.constData());
    // The formula must sit directly inside a span of class math.
    QVERIFY2(page.left(open).endsWith("<span class=\"math\">"), page.constData());
    QCOMPARE(page.indexOf("<math", open + 1), -1); // one formula, one element
    // close + 7 adds the seven characters of </math>, so the slice is one complete element.
    const ReadMath math = readMath(page.mid(open, close + 7 - open));
    QVERIFY2(math.error.isEmpty(), qPrintable(math.error));
    QCOMPARE(math.display, display);
    QCOMPARE(math.annotationEncoding, QStringLiteral("application/x-tex"));
    QCOMPARE(math.annotation, annotation);
    QVERIFY2(math.elements.contains(element), qPrintable(math.elements.join(QLatin1Char(' '))));
    // A refused command is text to read, in the formula and in its TeX alike, never a command.
    static const QRegularExpression command(
        QStringLiteral("\\\\(input|directlua|def|openin|read|write|catcode)(?![A-Za-z])"));
    QVERIFY2(!command.match(math.annotation).hasMatch(), qPrintable(math.annotation));
    if (!shownCommand.isEmpty())
        QVERIFY2(math.mtexts.contains(shownCommand),
                 qPrintable(math.mtexts.join(QLatin1Char('|'))));
    // The TeX is nowhere else in the page: no delimiters are left for a script to find.
    QVERIFY2(!page.contains("\\(") && !page.contains("\\["), page.constData());
}

// An OpenDocument export holds each formula as a formula object (MathML inside, which pandoc
// writes without the TeX annotation), not as text; a refused command is text in the formula.
void TestMmdExports::odtCarriesFormulas()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    const QString odt = m_dir.filePath(QStringLiteral("math.odt"));
    // Three formulas: a root inline, a displayed sum with limits, and a file-reading command.
    const QByteArray text = "Inline \\\\(\\sqrt{x}\\\\) and $$\\sum_{i=1}^n i$$ and "
                            "\\\\(\\input{/etc/passwd}\\\\).\n";
    const std::string folder = QDir(m_dir.path()).absolutePath().toStdString();
    const mmd::Converted converted
        = mmd::convert(std::string_view(text.constData(), static_cast<size_t>(text.size())), folder,
                       mmd::Format::OpenDocument);
    std::vector<std::string> leftOut;
    const std::string html
        = mmd::htmlForPandoc(mmd::htmlPage(converted, "doc.md"), folder, leftOut);
    QStringList args;
    for (const std::string &a :
         mmd::pandocArguments(mmd::Format::OpenDocument, converted, m_filter.toStdString()))
        args << QString::fromStdString(a);
    // The - in the argument list is replaced by the ODT path, so pandoc writes the file there.
    args.replace(args.indexOf(QStringLiteral("-")), odt);
    QProcess pandoc;
    pandoc.setWorkingDirectory(m_dir.path());
    pandoc.start(QStringLiteral("pandoc"), args);
    pandoc.write(html.data(), static_cast<qint64>(html.size()));
    pandoc.closeWriteChannel();
    QVERIFY(pandoc.waitForFinished(-1));
    QVERIFY2(pandoc.exitCode() == 0, pandoc.readAllStandardError().constData());

    QProcess unzip;
    // unzip -p prints one member of the archive to standard output; content.xml holds the body.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
    QVERIFY(unzip.waitForFinished(-1));
    const QByteArray content = unzip.readAllStandardOutput();
    // Captures each Formula-N object name, with or without a leading ./ and a trailing slash.
    static const QRegularExpression object(
        QStringLiteral("<draw:object [^>]*xlink:href=\"(?:\\./)?(Formula-\\d+)/?\""));
    QStringList formulas;
    for (auto it = object.globalMatch(QString::fromUtf8(content)); it.hasNext();)
        formulas << it.next().captured(1);
    // One object for each of the three formulas in the text.
    QCOMPARE(formulas.size(), 3);
    QStringList elements;
    QStringList mtexts;
    for (const QString &formula : formulas) {
        // The same QProcess is reused; each start follows the previous one's end.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), odt, formula + QStringLiteral("/content.xml")});
        QVERIFY(unzip.waitForFinished(-1));
        const QByteArray xml = unzip.readAllStandardOutput();
        // Reading starts at the math element, skipping the XML declaration and anything else
        // before it, because readMath requires math as the first start element.
        const qsizetype at = xml.indexOf("<math");
        QVERIFY2(at >= 0, xml.constData());
        const ReadMath math = readMath(xml.mid(at));
        QVERIFY2(math.error.isEmpty(), qPrintable(math.error));
        elements << math.elements;
        mtexts << math.mtexts;
    }
    // Typeset structure, not TeX: a root, a sum with its limits; the refused command is text.
    QVERIFY2(elements.contains(QStringLiteral("msqrt")), qPrintable(elements.join(' ')));
    QVERIFY2(elements.contains(QStringLiteral("munderover")), qPrintable(elements.join(' ')));
    QVERIFY2(mtexts.contains(QStringLiteral("\\input")), qPrintable(mtexts.join('|')));
    // The formulas are objects, not text of the body.
    QVERIFY(!content.contains("\\sqrt"));
}

QTEST_GUILESS_MAIN(TestMmdExports)
#include "tst_mmdexports.moc"
