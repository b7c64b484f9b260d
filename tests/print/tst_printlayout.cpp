/*
 * Tests the print layout by handing it text, a page size, a line height and a width function, and
 * checking the pages and line spans that come back. Table rows cover `layoutPrintPages`, with a
 * fixed ten-per-code-unit measure or a kerning-like "wide pairs" measure, and `printLinesPerPage`;
 * one case checks the raw spans from `wrapPrintLines`. A budget test counts how many characters
 * the layout hands to the width function. A seeded random test generates texts and runs
 * `checkLayout`, which checks the spans for order, gaps, widths and character boundaries, then
 * checks that the pages print exactly those spans, `n` lines to a page.
 */
#include "export/printlayout.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

using Pages = QList<QStringList>;

namespace {

// Every code unit is 10 wide: a letter 10, a surrogate pair 20, a letter with one combining
// mark 20.
double fixedWidth(QStringView text)
{
    return 10.0 * double(text.size());
}

// fixedWidth, except that "ww" set together is 5 wider than its two letters apart, as kerning
// can make a string wider than the sum of its characters.
double widePairsWidth(QStringView text)
{
    double width = fixedWidth(text);
    // Each overlapping pair counts, so "www" is 30 + 5 + 5 = 40.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'w' && text[i + 1] == u'w')
            width += 5;
    }
    return width;
}

// Any name other than "wide pairs", "fixed" included, gives `fixedWidth`.
TextWidthFunction measureNamed(const QString &name)
{
    if (name == QLatin1String("wide pairs"))
        return widePairsWidth;
    return fixedWidth;
}

QString escaped(QStringView text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Pages as text for failure messages: [«line»«line»] per page.
QString describe(const Pages &pages)
{
    QString out;
    for (const QStringList &page : pages) {
        out += QLatin1Char('[');
        for (const QString &line : page)
            out += QStringLiteral("\u00ab%1\u00bb").arg(escaped(line));
        out += QLatin1Char(']');
    }
    return out;
}

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

// Each `_data` slot supplies the rows for the slot of the same name, which QTest runs once per
// row.
class TestPrintLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void linesPerPage_data();
    void linesPerPage();
    void spansPointIntoTheText();
    void measuringGrowsWithTheText_data();
    void measuringGrowsWithTheText();
    void generatedTexts_data();
    void generatedTexts();
};

void TestPrintLayout::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pageWidth");
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<QString>("measure");
    QTest::addColumn<Pages>("expected");

    // Unless a row says otherwise: ten characters to a line, three lines to a page.
    const auto row
        = [](const char *name, const QString &text, const Pages &expected, double pageWidth = 100,
             double pageHeight = 35, double lineHeight = 10, const char *measure = "fixed") {
              // With a page height of 35 and a line height of 10, 3.5 lines fit, of which three
              // whole lines are used.
              QTest::newRow(name) << text << pageWidth << pageHeight << lineHeight
                                  << QString::fromLatin1(measure) << expected;
          };

    // Whole texts.
    row("empty text: one page, nothing on it", "", Pages {QStringList {}});
    row("three letters", "abc", Pages {{"abc"}});
    row("three letters and a line end", "abc\n", Pages {{"abc"}});
    row("2N short lines, each ending in a line end", "l1\nl2\nl3\nl4\nl5\nl6\n",
        Pages {{"l1", "l2", "l3"}, {"l4", "l5", "l6"}});
    row("2N short lines, the last without a line end", "l1\nl2\nl3\nl4\nl5\nl6",
        Pages {{"l1", "l2", "l3"}, {"l4", "l5", "l6"}});

    // Wrapping at blanks.
    row("paragraph wider than the page", "the quick brown fox jumps over the lazy dog",
        Pages {{"the quick", "brown fox", "jumps over"}, {"the lazy", "dog"}});
    row("stretch exactly the page width stops at its blank", "aaaaaaaaaa bbb",
        Pages {{"aaaaaaaaaa", "bbb"}});
    row("stretch exactly the page width at the text end", "aaaaaaaaaa", Pages {{"aaaaaaaaaa"}});
    // "aaaa bbbbbb" is 11 characters, 110 wide, so the break falls at the first blank; "bbbbbb c"
    // is 80 and fits.
    row("stretch one character too wide is cut at the blank", "aaaa bbbbbb c",
        Pages {{"aaaa", "bbbbbb c"}});
    // Of the three blanks, "aaaa  " keeps two, one is dropped at the break, and "bbbbbbbb"
    // follows.
    row("blanks before the cut stay at the line end", "aaaa   bbbbbbbb",
        Pages {{"aaaa  ", "bbbbbbbb"}});
    row("blank that fills the line stays before the stopping blank", "aaaaaaaaa  b",
        Pages {{"aaaaaaaaa ", "b"}});
    row("leading blanks stay at the start of the paragraph", "  ab cd ef gh",
        Pages {{"  ab cd ef", "gh"}});
    row("blanks after a full line start the next one", "aaaaaaaaaa   bb",
        Pages {{"aaaaaaaaaa", "  bb"}});
    // Of the 25 blanks, nine fill line one, ten fill line two and four start line three; one blank
    // is dropped at each of the two breaks.
    row("run of blanks wider than the page", "a" + repeated(" ", 25) + "b",
        Pages {{"a" + repeated(" ", 9), repeated(" ", 10), "    b"}});
    row("blank after a full line at the paragraph end leaves no empty line", "aaaaaaaaaa \nb",
        Pages {{"aaaaaaaaaa", "b"}});
    row("blank after a full line at the text end", "aaaaaaaaaa ", Pages {{"aaaaaaaaaa"}});
    row("last piece of a paragraph keeps to its own line", "aaaa bbbb cccc\ndd",
        Pages {{"aaaa bbbb", "cccc", "dd"}});

    // Tabs are ordinary characters.
    row("tab is not a break position", "aaaa\tbbbb\tcccc", Pages {{"aaaa\tbbbb\t", "cccc"}});
    row("tabs between words", "aa\tbb cc\tdd ee", Pages {{"aa\tbb", "cc\tdd ee"}});

    // Line ends and empty lines.
    row("CRLF, CR and LF each end one line", "a\r\nb\rc\nd", Pages {{"a", "b", "c", "d"}}, 100,
        100);
    row("LF then CR are two line ends", "a\n\rb", Pages {{"a", "", "b"}});
    row("CRLF at the text end", "a\r\n", Pages {{"a"}});
    row("line and paragraph separators end lines", QStringLiteral("a\u2028b\u2029c"),
        Pages {{"a", "b", "c"}});
    row("empty lines between paragraphs", "a\n\n\n\nb", Pages {{"a", "", ""}, {"", "b"}});
    row("only line ends: one page", "\n\n\n\n\n", Pages {{"", "", ""}});
    row("empty lines at the end stay on the last page", "a\n\n", Pages {{"a", ""}});
    row("empty lines at the end start no page", "a\nb\nc\n\n\n", Pages {{"a", "b", "c"}});

    // Lines per page.
    row("page shorter than a line holds one line", "a\nb", Pages {{"a"}, {"b"}}, 100, 5);
    // 19.99 / 10 is 1.999, which is taken as one line.
    row("page just short of two lines holds one", "a\nb", Pages {{"a"}, {"b"}}, 100, 19.99);

    // Words wider than the page.
    row("word wider than the page is broken at the page width", "abcdefghijklmnopqrstuvwxyz",
        Pages {{"abcdefghij", "klmnopqrst", "uvwxyz"}});
    row("word wider than the page after a short word", "ab abcdefghijklmno",
        Pages {{"ab", "abcdefghij", "klmno"}});
    row("word wider than the page after one leading blank", " abcdefghijkl",
        Pages {{" abcdefghi", "jkl"}});
    row("word exactly the page width", "xy abcdefghij z", Pages {{"xy", "abcdefghij", "z"}});
    row("characters wider than the page stand alone", "abc", Pages {{"a", "b", "c"}}, 5);
    // At width 90, four pairs are 80 wide; a fifth would make 100.
    row("surrogate pairs are not split", repeated(QStringLiteral("\U0001F600"), 7),
        Pages {
            {repeated(QStringLiteral("\U0001F600"), 4), repeated(QStringLiteral("\U0001F600"), 3)}},
        90);
    row("combining marks stay with their letter", repeated(QStringLiteral("e\u0301"), 6),
        Pages {{repeated(QStringLiteral("e\u0301"), 4), repeated(QStringLiteral("e\u0301"), 2)}},
        90);

    // A line that measures wider whole than the sum of its characters.
    row("measured whole, a word is shortened to fit", repeated("w", 12),
        Pages {{repeated("w", 7), repeated("w", 5)}}, 100, 35, 10, "wide pairs");
    // "ab wwwwwww" is 100 for its characters plus 30 for its six pairs, 130 in all, so the line
    // falls back to the blank; "wwwwwww" alone is 100.
    row("measured whole, the line is cut back to its blank", "ab " + repeated("w", 7),
        Pages {{"ab", repeated("w", 7)}}, 100, 35, 10, "wide pairs");
}

void TestPrintLayout::layout()
{
    QFETCH(QString, text);
    QFETCH(double, pageWidth);
    QFETCH(double, pageHeight);
    QFETCH(double, lineHeight);
    QFETCH(QString, measure);
    QFETCH(Pages, expected);

    const Pages pages
        = layoutPrintPages(text, pageWidth, pageHeight, lineHeight, measureNamed(measure));
    // Comparing the descriptions first makes a failure show both layouts readably; the next line
    // then compares the lists themselves.
    QCOMPARE(describe(pages), describe(expected));
    QVERIFY(pages == expected);
}

void TestPrintLayout::linesPerPage_data()
{
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<int>("expected");

    // Lines per page is the whole number of line heights that fit, and at least one even for a
    // zero, negative or NaN page height or a zero line height.
    QTest::newRow("exact multiple") << 100.0 << 10.0 << 10;
    QTest::newRow("just short of the next line") << 99.99 << 10.0 << 9;
    QTest::newRow("page shorter than a line") << 5.0 << 10.0 << 1;
    QTest::newRow("no page height") << 0.0 << 10.0 << 1;
    QTest::newRow("negative page height") << -20.0 << 10.0 << 1;
    QTest::newRow("no line height") << 100.0 << 0.0 << 1;
    QTest::newRow("page height not a number") << qQNaN() << 10.0 << 1;
    // 51 lines take 13461.6, while 52 would take 13725.6, more than 13699.
    QTest::newRow("A4 at 1200 dpi, Courier 14") << 13699.0 << 263.953125 << 51;
}

void TestPrintLayout::linesPerPage()
{
    QFETCH(double, pageHeight);
    QFETCH(double, lineHeight);
    QFETCH(int, expected);
    QCOMPARE(printLinesPerPage(pageHeight, lineHeight), expected);
}

void TestPrintLayout::spansPointIntoTheText()
{
    const QString text = QStringLiteral("ab cd efghij\r\n\r\nkl");
    const QList<PrintLineSpan> spans = wrapPrintLines(text, 50, fixedWidth);
    // At width 50 (five code units): "ab cd" fills the line and the blank at 5 is dropped; "efghi"
    // and then "j" follow; the first CRLF (12–13) ends that line; the empty span at 14 stands for
    // the empty line, whose CRLF is 14–15; "kl" starts at 16.
    const QList<PrintLineSpan> expected = {{0, 5}, {6, 5}, {11, 1}, {14, 0}, {16, 2}};
    QCOMPARE(spans, expected);
}

void TestPrintLayout::measuringGrowsWithTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zeroWidth");

    QString prose;
    const QStringList words = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur"};
    // The text grows to at least 50000 code units; every seventeenth word is followed by a line
    // end instead of a blank.
    for (int i = 0; prose.size() < 50000; ++i)
        prose += words.at(i % words.size()) + QLatin1Char(i % 17 == 16 ? '\n' : ' ');

    QTest::newRow("prose") << prose << false;
    QTest::newRow("one long word") << repeated("x", 50000) << false;
    QTest::newRow("blanks only") << repeated(" ", 50000) << false;
    // With zero widths no line ever fills, so every paragraph is one long line; this is where
    // re-measuring from the line start would cost most.
    QTest::newRow("zero-width letters between blanks") << repeated("z ", 25000) << true;
}

void TestPrintLayout::measuringGrowsWithTheText()
{
    // The layout may measure each character and each finished line, but must not measure the
    // stretch from the line start again at every character or every blank: the characters
    // handed to the width function stay within a small multiple of the text's length. (Time is
    // measured in bench/bench_printlayout.)
    QFETCH(QString, text);
    QFETCH(bool, zeroWidth);

    qsizetype measured = 0;
    const TextWidthFunction width = [&measured, zeroWidth](QStringView piece) {
        // Counts UTF-16 code units, not graphemes, as the measure of work done.
        measured += piece.size();
        return zeroWidth ? 0.0 : fixedWidth(piece);
    };
    // A width of 1000 holds 100 fixed characters, and a height of 1000 with a line height of 10
    // holds 100 lines.
    const Pages pages = layoutPrintPages(text, 1000, 1000, 10, width);
    QVERIFY(!pages.isEmpty());
    QVERIFY2(measured <= 2 * text.size(),
             qPrintable(QStringLiteral("%1 characters measured for a text of %2")
                            .arg(measured)
                            .arg(text.size())));
}

namespace {

qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Code units in the grapheme that starts at `pos`; at the end of the text there is no next
// boundary, so the result is 0.
qsizetype characterLengthAt(QStringView text, qsizetype pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    const qsizetype next = finder.toNextBoundary();
    return (next < 0 ? text.size() : next) - pos;
}

bool isCharacterBoundary(QStringView text, qsizetype pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    return finder.isAtBoundary();
}

// The only texts one break may remove as a line end; "\n\r" is not among them, so it counts as two
// line ends.
bool isLineEndText(QStringView piece)
{
    return piece == u"\n" || piece == u"\r" || piece == u"\r\n" || piece == u"\u2028"
        || piece == u"\u2029";
}

// What a line break may remove from the text between two printed lines.
enum class Gap { None, Blank, LineEnd, BlankAndLineEnd, Other };

// For example " \r\n" is BlankAndLineEnd, while two blanks are Other, because a break drops at
// most one blank.
Gap classify(QStringView gap)
{
    if (gap.isEmpty())
        return Gap::None;
    if (gap == u" ")
        return Gap::Blank;
    if (isLineEndText(gap))
        return Gap::LineEnd;
    if (gap.startsWith(u' ') && isLineEndText(gap.sliced(1)))
        return Gap::BlankAndLineEnd;
    return Gap::Other;
}

// Tabs and every other non-blank character count as part of the word.
qsizetype wordEnd(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] != u' ' && !isPrintLineEnd(text[pos]))
        ++pos;
    return pos;
}

struct LayoutCase
{
    QString text;
    double pageWidth;
    // The pages are laid out with a page height of linesPerPage * 10 + 5 and a line height of 10,
    // giving exactly this many lines.
    int linesPerPage;
    bool additive; // the width of a string is the sum of its characters' widths
    TextWidthFunction width;
};

// Why the break between the lines `before` and `after` (or the end of the text, when `after`
// is null) with `gap` removed between them is wrong, or an empty string. A blank or a word is
// broken only where the line could take no more; only an additive measure allows this check.
QString checkBreak(const LayoutCase &c, const PrintLineSpan &before, Gap gap,
                   const PrintLineSpan *after)
{
    const QStringView text = c.text;
    const auto width = [&](qsizetype from, qsizetype to) {
        return c.width(text.sliced(from, to - from));
    };
    const qsizetype end = before.start + before.length;
    // Full means the line already reaches the page width, which an overlong single character can
    // also exceed.
    const bool full = width(before.start, end) >= c.pageWidth;
    // With a kerning-like measure, adding a character can change the width of what came before, so
    // the next-piece-fits checks below would not hold.
    if (!c.additive)
        return {};
    switch (gap) {
    case Gap::None:
        // A mid-word break is wrong when the line plus its next grapheme still fits; e.g.
        // "abcdefghi" at 90 plus "j" gives 100, which is not over 100.
        if (after && width(before.start, end + characterLengthAt(text, end)) <= c.pageWidth)
            return QStringLiteral("a word is broken though its next character fits");
        return {};
    case Gap::Blank:
        // Dropped at a stop (the line is full) or at a cut: the stretch up to the end of the
        // next word (or the blank itself at the end of the text) is wider than the page.
        if (!full
            && width(before.start, after ? wordEnd(text, after->start) : end + 1) <= c.pageWidth)
            return QStringLiteral("a blank is dropped though the next word fits");
        return {};
    case Gap::BlankAndLineEnd:
        // For "aaaaaaaaaa \nb" the line is already full, so the blank before the line end may go.
        if (!full && width(before.start, end + 1) <= c.pageWidth)
            return QStringLiteral("a blank before a line end is dropped though it fits");
        return {};
    case Gap::LineEnd:
    case Gap::Other:
        return {};
    }
    return {};
}

// Why the layout of `c` is wrong, or an empty string. Together the checks say that every
// character of the text except the blanks and line ends at line breaks is printed exactly
// once, in order.
QString checkLayout(const LayoutCase &c)
{
    const QStringView text = c.text;
    const QList<PrintLineSpan> spans = wrapPrintLines(text, c.pageWidth, c.width);
    // Empty text must give no spans, and any non-empty text, even "\n", at least one.
    if (text.isEmpty() != spans.isEmpty())
        return QStringLiteral("%1 lines").arg(spans.size());

    qsizetype pos = 0;
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const PrintLineSpan &span = spans.at(k);
        // Spans must come in text order, must not overlap and must lie within the text.
        if (span.start < pos || span.length < 0 || span.start + span.length > text.size())
            return QStringLiteral("line %1 is out of order").arg(k);
        const QStringView line = text.sliced(span.start, span.length);
        const Gap gap = classify(text.sliced(pos, span.start - pos));
        // The first line starts at 0, so leading blanks are printed; any later gap must be
        // nothing, one blank, one line end, or a blank followed by a line end.
        if (k == 0 ? span.start != 0 : gap == Gap::Other) {
            return QStringLiteral("\u00ab%1\u00bb before line %2 is not printed")
                .arg(escaped(text.sliced(pos, span.start - pos)))
                .arg(k);
        }
        if (k > 0) {
            const QString problem = checkBreak(c, spans.at(k - 1), gap, &span);
            if (!problem.isEmpty())
                return QStringLiteral("before line %1: %2").arg(k).arg(problem);
        }
        for (QChar ch : line) {
            if (isPrintLineEnd(ch))
                return QStringLiteral("line %1 holds a line end").arg(k);
        }
        if (!isCharacterBoundary(text, span.start)
            || !isCharacterBoundary(text, span.start + span.length))
            return QStringLiteral("line %1 splits a character").arg(k);
        // Only a line made of a single grapheme may be wider than the page, as with width 5 and
        // letters 10 wide.
        if (c.width(line) > c.pageWidth && characterCount(line) > 1)
            return QStringLiteral("line %1 is wider than the page").arg(k);
        pos = span.start + span.length;
    }
    // What follows the last span, such as the CRLF in "a\r\n", must also be something a break may
    // remove.
    const Gap rest = classify(text.sliced(pos));
    if (rest == Gap::Other)
        return QStringLiteral("the end of the text is not printed");
    if (!spans.isEmpty()) {
        const QString problem = checkBreak(c, spans.last(), rest, nullptr);
        if (!problem.isEmpty())
            return QStringLiteral("at the end: %1").arg(problem);
    }

    const int n = c.linesPerPage;
    // With n = 3 the page height is 35, which gives three lines.
    const Pages pages = layoutPrintPages(c.text, c.pageWidth, n * 10.0 + 5, 10, c.width);
    if (pages.isEmpty())
        return QStringLiteral("no page");
    QStringList printed;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const qsizetype lines = pages.at(p).size();
        const bool last = p == pages.size() - 1;
        if (!last && lines != n)
            return QStringLiteral("page %1 of %2 holds %3 lines")
                .arg(p)
                .arg(pages.size())
                .arg(lines);
        // The last page may hold fewer lines, but may be empty only when it is the only page, as
        // for empty text.
        if (last && (lines > n || (lines == 0 && pages.size() > 1)))
            return QStringLiteral("the last page holds %1 lines").arg(lines);
        printed += pages.at(p);
    }
    // The printed lines must be a prefix of the spans; spans that were laid out but not printed
    // must be empty lines at the end.
    if (printed.size() > spans.size())
        return QStringLiteral("more lines printed than laid out");
    for (qsizetype k = 0; k < spans.size(); ++k) {
        if (k < printed.size()
            && printed.at(k) != c.text.mid(spans.at(k).start, spans.at(k).length))
            return QStringLiteral("printed line %1 is not the laid out line").arg(k);
        if (k >= printed.size() && spans.at(k).length != 0)
            return QStringLiteral("line %1 with text is not printed").arg(k);
    }
    // Trailing empty lines may be dropped only when the last page is full; for "a\nb\nc\n\n\n" and
    // n = 3, the three printed lines make 3 % 3 == 0.
    if (printed.size() < spans.size() && printed.size() % n != 0)
        return QStringLiteral("an empty line that fits on the last page is dropped");
    // A page that would hold only empty lines must not be added after the others.
    if (pages.size() > 1 && pages.last().join(QString()).isEmpty())
        return QStringLiteral("the last page is blank");
    return {};
}

QString generatedText(QRandomGenerator &random)
{
    // The letters include w so that the wide-pairs measure meets pairs.
    static const QString letters = QStringLiteral("abcwxyz");
    static const QStringList lineEnds
        = {"\n", "\n", "\r", "\r\n", QStringLiteral("\u2028"), QStringLiteral("\u2029")};
    const auto word = [&](int length) {
        QString w;
        for (int i = 0; i < length; ++i)
            w += letters.at(random.bounded(int(letters.size())));
        return w;
    };
    QString text;
    // Between 0 and 59 pieces, so an empty text is possible.
    const int pieces = random.bounded(60);
    for (int i = 0; i < pieces; ++i) {
        // Per hundred: 40 short words of 1–8 letters, 5 words of 11–40 letters, 20 runs of blanks
        // (a quarter of them 2–4 long), 12 line ends with LF twice as likely, 5 tabs, 4 surrogate
        // pairs, 4 letters with a combining mark, and 10 words each led by one blank.
        const int kind = random.bounded(100);
        if (kind < 40)
            text += word(random.bounded(1, 9));
        else if (kind < 45)
            text += word(random.bounded(11, 41));
        else if (kind < 65)
            text += QString(random.bounded(4) == 0 ? random.bounded(2, 5) : 1, QLatin1Char(' '));
        else if (kind < 77)
            text += lineEnds.at(random.bounded(int(lineEnds.size())));
        else if (kind < 82)
            text += QLatin1Char('\t');
        else if (kind < 86)
            text += QStringLiteral("\U0001F600");
        else if (kind < 90)
            text += QStringLiteral("e\u0301");
        else
            text += QLatin1Char(' ') + word(random.bounded(1, 6));
    }
    return text;
}

} // namespace

void TestPrintLayout::generatedTexts_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<double>("pageWidth");
    QTest::addColumn<quint32>("seed");

    // A 5 wide page is narrower than any character; 35 holds three characters and never exactly
    // fills.
    QTest::newRow("page narrower than a character") << QStringLiteral("fixed") << 5.0 << 11u;
    QTest::newRow("3.5 characters to a line") << QStringLiteral("fixed") << 35.0 << 12u;
    QTest::newRow("10 characters to a line") << QStringLiteral("fixed") << 100.0 << 13u;
    QTest::newRow("24 characters to a line") << QStringLiteral("fixed") << 240.0 << 14u;
    QTest::newRow("wide pairs, 3.5 characters to a line")
        << QStringLiteral("wide pairs") << 35.0 << 15u;
    QTest::newRow("wide pairs, 10 characters to a line")
        << QStringLiteral("wide pairs") << 100.0 << 16u;
}

void TestPrintLayout::generatedTexts()
{
    QFETCH(QString, measure);
    QFETCH(double, pageWidth);
    QFETCH(quint32, seed);

    // A fixed seed per row makes each row generate the same 400 texts on every run.
    QRandomGenerator random(seed);
    for (int i = 0; i < 400; ++i) {
        // Lines per page run from 1 to 6, and only the fixed measure counts as additive.
        const LayoutCase c {generatedText(random), pageWidth, random.bounded(1, 7),
                            measure == QLatin1String("fixed"), measureNamed(measure)};
        const QString problem = checkLayout(c);
        // The message gives the text's index, the text escaped, its lines per page, the problem
        // and the pages actually produced.
        QVERIFY2(
            problem.isEmpty(),
            qPrintable(QStringLiteral("text %1 \u00ab%2\u00bb, %3 lines a page: %4 in %5")
                           .arg(i)
                           .arg(escaped(c.text))
                           .arg(c.linesPerPage)
                           .arg(problem,
                                describe(layoutPrintPages(
                                    c.text, pageWidth, c.linesPerPage * 10.0 + 5, 10, c.width)))));
    }
}

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
