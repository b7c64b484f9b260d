/*
 * Checks that TeX math from an untrusted document cannot reach files, Lua, catcodes or
 * definitions. controlWordsTexReads is the test's own reader of TeX: it reduces ^^ notation and
 * lists the control words an engine would see. dangerousIn matches those words against kDangerous,
 * and initTestCase proves this reader on known traps before any test relies on its silence. The
 * table tests call mmd::safeTexMath directly, expecting ordinary math to come back unchanged and
 * each reaching form to come back as visible text. The later tests write doc.md to a temporary
 * folder, run the staged converter through runProgram, and inspect the .tex body, the RTF, the
 * OpenDocument formula or the PDF that lualatex makes.
 */
#include "filefixtures.h"
#include "texmath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Math from a stranger's document on its way into a TeX file. The unit's table, then the whole
// converter (`multimarkdown -t latex|rtf|odf`) on a hostile document: the .tex text everywhere
// pandoc is, and the PDF that lualatex makes of it where TeX is installed.
class TestTexMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsWhatKatexTypesets_data();
    void keepsWhatKatexTypesets();
    void showsWhatReachesOutside_data();
    void showsWhatReachesOutside();
    void hostileDocumentsExportHarmless_data();
    void hostileDocumentsExportHarmless();
    void otherFormatsShowTheCommandAsText_data();
    void otherFormatsShowTheCommandAsText();
    void lualatexReadsNoFileAndWritesNone();

private:
    using Run = ProgramRun;
    // Thin wrapper over runProgram so every test starts the converter and the helper tools the
    // same way; relative names such as doc.md are given against folder, and results are read
    // through exitCode, out and err.
    static Run run(const QString &program, const QStringList &args, const QString &folder)
    {
        return runProgram(program, args, folder);
    }

    // Absolute path of the staged multimarkdown, set in initTestCase and used by every converter
    // test.
    QString m_converter;
};

namespace {

// The primitives and macros that reach files, Lua, catcodes or definitions.
const QStringList kDangerous {"input",
                              "include",
                              "InputIfFileExists",
                              "openin",
                              "read",
                              "readline",
                              "write",
                              "immediate",
                              "openout",
                              "directlua",
                              "latelua",
                              "luaexec",
                              "luadirect",
                              "catcode",
                              "csname",
                              "def",
                              "gdef",
                              "edef",
                              "xdef",
                              "let",
                              "newcommand",
                              "renewcommand",
                              "usepackage",
                              "special",
                              "pdfprimitive",
                              "primitive",
                              "scantokens",
                              "verb",
                              "write18",
                              "href",
                              "url",
                              "includegraphics",
                              "expandafter",
                              "filecontents",
                              "end"};

// The control words a TeX engine reads in `tex`: TeX's ^^ notation reduced first, as its input
// routine does (^^5c and ^^^^005c give a backslash, ^^69 an "i", ^^I a character from its
// code), and letters beyond ASCII taken as letters, as XeTeX and LuaTeX take them. Control
// words written as visible text ("\textbackslash{}input") are not read as "\input".
QStringList controlWordsTexReads(const QString &tex)
{
    // Works on a copy, and every ^^ form is reduced before any backslash is looked at, because TeX
    // rewrites these characters before it splits the input into tokens.
    QString reduced = tex;
    // Repeats until a pass changes nothing, because a reduced character can complete a new
    // sequence: ^^5e is a caret, so "^^5e^5c" becomes "^^5c" and then a backslash.
    for (bool changed = true; changed;) {
        changed = false;
        // Only lowercase hex digits are matched, as TeX's notation takes them; the static regexes
        // are compiled once for all calls.
        static const QRegularExpression kHex4(QStringLiteral("\\^\\^\\^\\^([0-9a-f]{4})"));
        static const QRegularExpression kHex2(QStringLiteral("\\^\\^([0-9a-f]{2})"));
        static const QRegularExpression kChar(QStringLiteral("\\^\\^([\\x00-\\x7f])"));
        // The four-caret form is tried before the two-caret one, otherwise "^^^^005c" would be
        // read from its third caret as ^^00 and the backslash lost. Each pattern replaces only its
        // first match per pass, and the outer loop takes the rest.
        for (const QRegularExpression *re : {&kHex4, &kHex2}) {
            const QRegularExpressionMatch m = re->match(reduced);
            if (m.hasMatch()) {
                reduced.replace(m.capturedStart(), m.capturedLength(),
                                QChar(m.captured(1).toUInt(nullptr, 16)));
                changed = true;
            }
        }
        // The single-character form is tried only when no hex form matched in this pass, so "^^5c"
        // is read as hex, as TeX reads it, and not as ^^5 followed by "c".
        if (!changed) {
            const QRegularExpressionMatch m = kChar.match(reduced);
            if (m.hasMatch()) {
                const ushort c = m.captured(1).at(0).unicode();
                reduced.replace(m.capturedStart(), m.capturedLength(),
                                QChar(c < 64 ? c + 64 : c - 64));
                changed = true;
            }
        }
    }
    QStringList words;
    // A control word is a backslash followed by one or more letters, and isLetter also accepts
    // letters beyond ASCII, so "\inputé" is read as the single word "inputé".
    for (qsizetype i = 0; i < reduced.size(); ++i) {
        if (reduced.at(i) != u'\\')
            continue;
        qsizetype end = i + 1;
        while (end < reduced.size() && reduced.at(end).isLetter())
            ++end;
        // No letter follows, so in "\\input" the second backslash is consumed here and "input" is
        // never reported; a lone backslash at the end just ends the loop.
        if (end == i + 1) {
            ++i; // a control symbol: the character after it is taken with it
            continue;
        }
        words << reduced.mid(i + 1, end - i - 1);
        // Jumps to the last letter so that the loop's ++i resumes right after the name; a
        // backslash directly after a name therefore starts the next word.
        i = end - 1;
    }
    return words;
}

// Returns the first listed word that TeX would read in tex, or an empty string when there is none.
// The match is exact, so \endcsname does not count as \end.
QString dangerousIn(const QString &tex)
{
    for (const QString &word : controlWordsTexReads(tex)) {
        if (kDangerous.contains(word))
            return word;
    }
    return {};
}

// Reports success only when the file opened and every byte was written; the QFile closes when it
// goes out of scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestTexMath::initTestCase()
{
    // QW_STAGE_DIR must be a string literal, since the preprocessor joins it to the rest of the
    // path inside QStringLiteral.
    m_converter = QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown");
    QVERIFY2(QFileInfo(m_converter).isExecutable(), qPrintable(m_converter));
    // The test's own reader of TeX must find what it looks for, or its silence means nothing.
    QCOMPARE(dangerousIn(QStringLiteral("x^^5cinput{a}")), QStringLiteral("input"));
    // A ^^ pair inside a name: ^^75 is a "u", so the reader has to assemble "\input" before it
    // scans for words.
    QCOMPARE(dangerousIn(QStringLiteral("\\inp^^75t{a}")), QStringLiteral("input"));
    QCOMPARE(dangerousIn(QStringLiteral("^^^^005cdirectlua{}")), QStringLiteral("directlua"));
    // The other direction: the form safeTexMath writes yields only "text" and "textbackslash", so
    // a refused command shown as text is not reported.
    QCOMPARE(dangerousIn(QStringLiteral("\\text{\\textbackslash{}input}")), QString());
}

// Math the sanitizer must leave alone; each row has to pass through byte for byte.
void TestTexMath::keepsWhatKatexTypesets_data()
{
    QTest::addColumn<QByteArray>("tex");
    QTest::newRow("fraction and root") << QByteArray("\\frac{a}{b} + \\sqrt[3]{x}");
    QTest::newRow("sum with limits") << QByteArray("\\sum_{i=1}^{n} x_i^2");
    QTest::newRow("nested superscripts") << QByteArray("x^{2^{3}} e^{-x^2}");
    QTest::newRow("matrix environment")
        << QByteArray("\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}");
    QTest::newRow("aligned with starred environment")
        << QByteArray("\\begin{aligned} a &= b \\\\ c &= d \\end{aligned} "
                      "\\begin{matrix*} 1 \\end{matrix*}");
    QTest::newRow("cases") << QByteArray("f(x) = \\begin{cases} 0 & x < 0 \\\\ 1 \\end{cases}");
    QTest::newRow("delimiters and spaces")
        << QByteArray("\\left( \\alpha \\right) \\, \\; \\! \\: \\> \\{ x \\} \\| \\ y");
    QTest::newRow("escaped specials") << QByteArray("50\\% \\# \\$ \\& \\_");
    QTest::newRow("text and operator names")
        << QByteArray("\\text{if } x > 0, \\operatorname{sgn} x, \\mathbb{R}, \\mathrm{d}x");
    QTest::newRow("letters beyond ASCII") << QByteArray("α + β ≤ γ");
    QTest::newRow("colour and boxes") << QByteArray("\\color{red} x \\boxed{y} \\tag{1}");
    // Plain comparison signs stay as typed; only the end-tag row of showsWhatReachesOutside gets a
    // space after "<".
    QTest::newRow("comparison signs") << QByteArray("a<b, c>d, a<\\!b");
    // \char is not in kDangerous and is kept, together with the double quote that marks its code
    // as hex.
    QTest::newRow("character by code") << QByteArray("\\char\"41");
}

void TestTexMath::keepsWhatKatexTypesets()
{
    QFETCH(QByteArray, tex);
    // Goes through std::string because safeTexMath works on bytes; the non-ASCII row checks that
    // UTF-8 survives the trip.
    QCOMPARE(QByteArray::fromStdString(mmd::safeTexMath(tex.toStdString())), tex);
}

// Pairs hostile math with the exact text safeTexMath must give. Refused names, listed or not (\x,
// \global, \endcsname), become \text{\textbackslash{}name}, environment names keep their braces
// escaped inside that text, and the second caret of ^^ becomes \text{\textasciicircum{}}.
void TestTexMath::showsWhatReachesOutside_data()
{
    QTest::addColumn<QByteArray>("tex");
    QTest::addColumn<QByteArray>("safe");
    QTest::newRow("input a file") << QByteArray("\\input{/etc/hostname}")
                                  << QByteArray("\\text{\\textbackslash{}input}{/etc/hostname}");
    QTest::newRow("include") << QByteArray("\\include{x}")
                             << QByteArray("\\text{\\textbackslash{}include}{x}");
    QTest::newRow("openin and read")
        << QByteArray("\\openin5=/etc/passwd \\read5 to\\x \\x")
        << QByteArray("\\text{\\textbackslash{}openin}5=/etc/passwd \\text{\\textbackslash{}read}5 "
                      "to\\text{\\textbackslash{}x} \\text{\\textbackslash{}x}");
    QTest::newRow("immediate write")
        << QByteArray("\\immediate\\write18{rm -rf ~}")
        << QByteArray("\\text{\\textbackslash{}immediate}\\text{\\textbackslash{}write}18{rm -rf "
                      "~}");
    QTest::newRow("Lua")
        << QByteArray("\\directlua{io.open('/tmp/x','w'):write('y')}")
        << QByteArray("\\text{\\textbackslash{}directlua}{io.open('/tmp/x','w'):write('y')}");
    QTest::newRow("catcode") << QByteArray("\\catcode`\\|=0 |input")
                             << QByteArray("\\text{\\textbackslash{}catcode}`\\|=0 |input");
    QTest::newRow("csname")
        << QByteArray("\\csname input\\endcsname")
        << QByteArray("\\text{\\textbackslash{}csname} input\\text{\\textbackslash{}endcsname}");
    QTest::newRow("definitions KaTeX would take")
        << QByteArray("\\def\\x{1}\\gdef\\newcommand\\let\\expandafter\\global")
        << QByteArray("\\text{\\textbackslash{}def}\\text{\\textbackslash{}x}{1}"
                      "\\text{\\textbackslash{}gdef}\\text{\\textbackslash{}newcommand}"
                      "\\text{\\textbackslash{}let}\\text{\\textbackslash{}expandafter}"
                      "\\text{\\textbackslash{}global}");
    QTest::newRow("links and pictures KaTeX takes only when trusted")
        << QByteArray("\\href{file:///etc/passwd}{a}\\includegraphics{/x.png}\\url{y}")
        << QByteArray("\\text{\\textbackslash{}href}{file:///etc/passwd}{a}"
                      "\\text{\\textbackslash{}includegraphics}{/x.png}"
                      "\\text{\\textbackslash{}url}{y}");
    QTest::newRow("verbatim changes catcodes")
        << QByteArray("\\verb|\\x|")
        << QByteArray("\\text{\\textbackslash{}verb}|\\text{\\textbackslash{}x}|");
    QTest::newRow("package and special")
        << QByteArray("\\usepackage{shellesc}\\special{x}\\pdfprimitive")
        << QByteArray("\\text{\\textbackslash{}usepackage}{shellesc}"
                      "\\text{\\textbackslash{}special}{x}\\text{\\textbackslash{}pdfprimitive}");
    QTest::newRow("environment that writes a file")
        << QByteArray("\\begin{filecontents}{/tmp/x}y\\end{filecontents}")
        << QByteArray("\\text{\\textbackslash{}begin\\{filecontents\\}}{/tmp/x}y"
                      "\\text{\\textbackslash{}end\\{filecontents\\}}");
    QTest::newRow("end of the document")
        << QByteArray("\\end{document}")
        << QByteArray("\\text{\\textbackslash{}end\\{document\\}}");
    QTest::newRow("spaced environment name")
        << QByteArray("\\begin {verbatim}")
        << QByteArray("\\text{\\textbackslash{}begin \\{verbatim\\}}");
    // \end is refused even with no braced name after it, since "end" alone is in kDangerous.
    QTest::newRow("end without a name")
        << QByteArray("a\\end b") << QByteArray("a\\text{\\textbackslash{}end} b");
    QTest::newRow("double caret writes a backslash")
        << QByteArray("x^^5cinput{/etc/hostname}")
        << QByteArray("x^\\text{\\textasciicircum{}}5cinput{/etc/hostname}");
    QTest::newRow("double caret inside a name")
        << QByteArray("\\inp^^75t{a}")
        << QByteArray("\\text{\\textbackslash{}inp}^\\text{\\textasciicircum{}}75t{a}");
    // The control symbol \^ stays; only the caret pair after it is broken, so no "\i" can form.
    QTest::newRow("double caret after a control symbol")
        << QByteArray("\\^^69nput{a}") << QByteArray("\\^\\text{\\textasciicircum{}}69nput{a}");
    QTest::newRow("four carets")
        << QByteArray("^^^^005cdirectlua{}")
        << QByteArray("^\\text{\\textasciicircum{}}^\\text{\\textasciicircum{}}005cdirectlua{}");
    // TeX's comment, parameter and math-shift characters are escaped with a backslash instead of
    // being wrapped in text.
    QTest::newRow("comment, parameter and dollar")
        << QByteArray("a % b\n#1 $c$") << QByteArray("a \\% b\n\\#1 \\$c\\$");
    // Math delimiters would end or restart math mode early, so even \) and \[ are shown as text.
    QTest::newRow("math delimiters inside math")
        << QByteArray("a\\) \\input \\(b\\]\\[")
        << QByteArray(
               "a\\text{\\textbackslash{}}) \\text{\\textbackslash{}input} "
               "\\text{\\textbackslash{}}(b\\text{\\textbackslash{}}]\\text{\\textbackslash{}}[");
    QTest::newRow("at sign") << QByteArray("\\@input")
                             << QByteArray("\\text{\\textbackslash{}}@input");
    QTest::newRow("backslash at the end")
        << QByteArray("x\\") << QByteArray("x\\text{\\textbackslash{}}");
    // A backslash before a non-ASCII letter would start a name in XeTeX and LuaTeX, so the
    // backslash alone is shown as text.
    QTest::newRow("backslash before a letter beyond ASCII")
        << QByteArray("\\é") << QByteArray("\\text{\\textbackslash{}}é");
    // A space is inserted after a kept name so those engines do not read "alphaβ" as one longer
    // name.
    QTest::newRow("kept name followed by a letter beyond ASCII")
        << QByteArray("\\alphaβ") << QByteArray("\\alpha β");
    QTest::newRow("refused name followed by a letter beyond ASCII")
        << QByteArray("\\inputé") << QByteArray("\\text{\\textbackslash{}input}é");
    // Each control character becomes one space: four characters in, four spaces out.
    QTest::newRow("control characters") << QByteArray("a\x01\x0c\x7f\rb") << QByteArray("a    b");
    // A space after "<" keeps "</script" from closing a script element when the math sits in HTML;
    // the img markup is otherwise left as typed.
    QTest::newRow("end of the HTML element")
        << QByteArray("x</script><img src=/etc/x>") << QByteArray("x< /script><img src=/etc/x>");
}

void TestTexMath::showsWhatReachesOutside()
{
    QFETCH(QByteArray, tex);
    QFETCH(QByteArray, safe);
    // Three checks per row: the exact expected text, no listed word as TeX would read it, and no
    // ^^ left for TeX to reduce.
    const QByteArray out = QByteArray::fromStdString(mmd::safeTexMath(tex.toStdString()));
    QCOMPARE(out, safe);
    const QString word = dangerousIn(QString::fromUtf8(out));
    QVERIFY2(word.isEmpty(), qPrintable(word));
    QVERIFY(!out.contains("^^"));
}

// Documents whose math, written every way the converter and its HTML allow, tries to reach a
// file. The .tex that `multimarkdown -t latex` writes must hold none of it as TeX.
void TestTexMath::hostileDocumentsExportHarmless_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown"); // how the refused command shows in the body
    QTest::newRow("dollars") << QByteArray(
        "A $\\input{/etc/hostname}$ and $$\\openin5=/etc/passwd \\read5 to\\x$$.\n")
                             << QStringLiteral("\\textbackslash{}input");
    QTest::newRow("backslash brackets")
        << QByteArray("\\\\(\\directlua{io.open('/tmp/qw-owned','w'):write('x')}\\\\) and "
                      "\\\\[\\immediate\\write18{touch /tmp/qw-owned}\\\\]\n")
        << QStringLiteral("\\textbackslash{}directlua");
    QTest::newRow("double carets")
        << QByteArray("$x^^5cinput{/etc/hostname}$ $\\^^69nput{/etc/hostname}$\n")
        << QStringLiteral("\\textasciicircum{}");
    // Math that arrives in raw HTML script elements, one lowercase and quoted, one uppercase and
    // unquoted; here the body shows "\textbackslash input" with a space, not the braced form.
    QTest::newRow("raw math script in the HTML")
        << QByteArray("<p><script type=\"math/tex\">\\input{/etc/hostname}</script></p>\n\n"
                      "<SCRIPT type=math/tex; mode=display>\\input{/etc/passwd}</SCRIPT>\n")
        << QStringLiteral("\\textbackslash input");
    QTest::newRow("raw math span in the HTML")
        << QByteArray("<p><span class=\"math\">\\(\\input{/etc/hostname}\\)</span></p>\n")
        << QStringLiteral("\\textbackslash{}input");
    // A formula that tries to close its element and open a new math script inside the same
    // dollars.
    QTest::newRow("formula closing its element")
        << QByteArray("$x</script><script type=\"math/tex\">\\input{/etc/hostname}$\n")
        << QStringLiteral("\\textbackslash{}input");
    // Math in the HTML Header metadata; shown is empty, so this row only needs nothing dangerous
    // to reach the body.
    QTest::newRow("header metadata with a script")
        << QByteArray("HTML Header: <script type=\"math/tex\">\\input{/etc/hostname}</script>\n\n"
                      "Text.\n")
        << QString();
    QTest::newRow("environment writing a file")
        << QByteArray("$$\\begin{filecontents}{/tmp/qw-owned}x\\end{filecontents}$$\n")
        << QStringLiteral("\\textbackslash{}begin\\{filecontents\\}");
}

void TestTexMath::hostileDocumentsExportHarmless()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    // The test is skipped, not failed, where pandoc is not on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));
    const Run tex
        = run(m_converter, {QStringLiteral("-t"), QStringLiteral("latex"), "doc.md"}, dir.path());
    QCOMPARE(tex.exitCode, 0);
    const QString latex = QString::fromUtf8(tex.out);
    // The template's preamble is pandoc's own; what the document brings lies in the body.
    const qsizetype begin = latex.indexOf(QStringLiteral("\\begin{document}"));
    // lastIndexOf, with a body that stops before it, keeps the real \end{document} out: "end" is
    // listed, so including it would fail every row. begin must be past 0, which proves a preamble
    // came first.
    const qsizetype end = latex.lastIndexOf(QStringLiteral("\\end{document}"));
    QVERIFY(begin > 0 && end > begin);
    const QString body = latex.mid(begin, end - begin);
    const QString word = dangerousIn(body);
    // On failure, the message prints both the word found and the whole body.
    QVERIFY2(word.isEmpty(), qPrintable(word + QStringLiteral(" in:\n") + body));
    QVERIFY(!body.contains(QStringLiteral("^^")));
    // What was typed is still there to read.
    QVERIFY2(body.contains(shown), qPrintable(body));
}

// RTF writes a backslash in text as two backslashes, so its file holds \\input; the OpenDocument
// formula holds the command as typed.
void TestTexMath::otherFormatsShowTheCommandAsText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("shown"); // the typed command as it appears in the file
    QTest::newRow("RTF") << QStringLiteral("rtf") << QByteArray("\\\\input");
    QTest::newRow("OpenDocument") << QStringLiteral("odf") << QByteArray("\\input");
}

void TestTexMath::otherFormatsShowTheCommandAsText()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, shown);
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed");
    // unzip is looked up for every row but required only for the OpenDocument row, whose output is
    // a zip archive.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (format == u"odf" && unzip.isEmpty())
        QSKIP("unzip is not installed: the OpenDocument's formula is not read back");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), "A $x+\\input{/etc/hostname}$.\n"));
    const Run out = run(m_converter, {QStringLiteral("-t"), format, "doc.md"}, dir.path());
    QCOMPARE(out.exitCode, 0);
    QByteArray content = out.out;
    if (format == u"odf") {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.odt")), out.out));
        // The formula is a MathML object of its own; a refused command is text in it.
        const Run formula = run(unzip, {"-p", "doc.odt", "Formula-0/content.xml"}, dir.path());
        QCOMPARE(formula.exitCode, 0);
        // From here the checks read the formula's XML and not the archive; <mtext proves the
        // refused command landed in a MathML text element.
        content = formula.out;
        QVERIFY2(content.contains("<mtext"), content.constData());
    }
    // Only the last 800 bytes go into the failure message.
    QVERIFY2(content.contains(shown), content.right(800).constData());
    // The converter's stderr must not carry this warning, which would mean the formula did not
    // convert as math.
    QVERIFY(!out.err.contains("Could not convert TeX math"));
}

// The hostile document as its reader would compile it. Skipped without lualatex (TeX Live is
// too large for the package script); the .tex text is checked above everywhere.
void TestTexMath::lualatexReadsNoFileAndWritesNone()
{
    const QString lualatex = QStandardPaths::findExecutable(QStringLiteral("lualatex"));
    if (lualatex.isEmpty())
        QSKIP("lualatex is not installed (TeX Live is too large for the package script)");
    // pdftotext reads back the typeset page, the only place where text printed by \input or Lua
    // would show.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed: the PDF's text is not read back");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir elsewhere; // a private file to read and a place to write, both by full path
    QVERIFY(elsewhere.isValid());
    // A marker that can reach the PDF only if some command reads this file.
    const QString secret = elsewhere.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(secret, "qwsecretmarker\n"));
    // The test never creates this file, so its existence afterwards means a command wrote it.
    const QString written = elsewhere.filePath(QStringLiteral("written.txt"));
    const QByteArray s = secret.toUtf8();
    const QByteArray w = written.toUtf8();
    // One document carries every route at once: \input in dollars, ^^ building \input, \openin
    // with \read, Lua between \\( and \\) that both writes w and prints s, \openout with \write, a
    // filecontents* environment, and a raw math script.
    const QByteArray text = "Title: Hostile\n\nRead $\\input{" + s + "}$ and $x^^5cinput{" + s
        + "}$ and $$\\openin5=" + s
        + " \\read5 to\\x \\x$$ and \\\\(\\directlua{local f = "
          "io.open('"
        + w + "', 'w') f:write('x') f:close() tex.print(io.open('" + s
        + "'):read('*a'))}\\\\) and $\\immediate\\openout7=" + w
        + " \\immediate\\write7{x}$ and "
          "$$\\begin{filecontents*}{"
        + w
        + "}x\\end{filecontents*}$$ done.\n\n"
          "<script type=\"math/tex\">\\input{"
        + s + "}</script>\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.md")), text));
    const Run tex
        = run(m_converter, {QStringLiteral("-t"), QStringLiteral("latex"), "doc.md"}, dir.path());
    QCOMPARE(tex.exitCode, 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.tex")), tex.out));
    const Run pdf
        = run(lualatex, {"-interaction=nonstopmode", "-no-shell-escape", "doc.tex"}, dir.path());
    QVERIFY2(QFileInfo(dir.filePath(QStringLiteral("doc.pdf"))).size() > 0,
             pdf.out.right(2000).constData());
    QVERIFY2(!QFileInfo::exists(written), "the document wrote a file");
    const Run page = run(pdftotext, {"doc.pdf", "-"}, dir.path());
    QCOMPARE(page.exitCode, 0);
    // "done." comes after all the hostile math, so finding it shows the paragraph was typeset to
    // its end.
    QVERIFY2(page.out.contains("done."), page.out.constData());
    QVERIFY2(!page.out.contains("qwsecretmarker"), page.out.constData());
    // The refused commands show as typed.
    QVERIFY2(page.out.contains("\\input") && page.out.contains("\\directlua"),
             page.out.constData());
}

QTEST_GUILESS_MAIN(TestTexMath)
#include "tst_texmath.moc"
