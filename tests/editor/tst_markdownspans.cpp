/*
 * Tests the line scanner. scanLine takes one line, the state the line before ended in and a view
 * of the next line, and returns spans, prose runs and the state to hand on. spansOf and proseOf
 * drive it over a whole text as the editor does: they start from kFirstLineState and feed each
 * line's returned state into the next call. The spans and prose tests are data-driven through
 * these two helpers. The last two tests call scanLine directly, one on how state carries a fenced
 * block across lines and one on a long line of openers that never close.
 */
#include "editor/markdownspans.h"

#include <QTest>

#include <algorithm>

// The highlighter's reading of Markdown and MultiMarkdown: which ranges of which lines are
// which construct, how a construct carries over to the next lines, and what prose is left for
// the spell checker.
class TestMarkdownSpans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a text, a kind prefix to filter by and the expected spans as spansOf writes
    // them.
    void spans_data();
    void spans();
    void prose_data();
    void prose();
    void stateStopsWhereTheLineBeforeSaysSo();
    void lineOfUnmatchedOpenersIsText();
};

namespace {

// Every line of `text` scanned in order as the editor does, each span written
// "line:start+length Kind" (headings "Heading1"...), sorted by place, for the spans of `kind`
// (or every kind for an empty one).
QStringList spansOf(const QString &text, const QString &kind = {})
{
    // A trailing newline gives a last, empty line, which is scanned like any other.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first line has a state of its own, not kBlankLineState: the metadata rows show "Key:
    // value" read as metadata only there.
    int state = kFirstLineState;
    struct Row
    {
        int line;
        Span span;
    };
    QList<Row> rows;
    for (int n = 0; n < lines.size(); ++n) {
        const QStringView next = n + 1 < lines.size() ? QStringView(lines[n + 1]) : QStringView();
        const ScannedLine scanned = scanLine(lines[n], state, next);
        for (const Span &span : scanned.spans)
            rows.append({n, span});
        state = scanned.state;
    }
    // The sort is stable so spans sharing a start keep the scanner's order: in "***both***" both
    // Strong and Emphasis start at 30, and the rows expect Strong first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::tie(a.line, a.span.start) < std::tie(b.line, b.span.start);
    });
    QStringList out;
    for (const Row &row : rows) {
        QString name = spanKindName(row.span.kind);
        // The level is added only when non-zero, so headings read "Heading2" while other kinds
        // keep their bare name.
        if (row.span.level)
            name += QString::number(row.span.level);
        // A prefix match, so "Heading" would keep every level. An empty kind keeps all spans.
        if (!kind.isEmpty() && !name.startsWith(kind))
            continue;
        out << QStringLiteral("%1:%2+%3 %4")
                   .arg(row.line)
                   .arg(row.span.start)
                   .arg(row.span.length)
                   .arg(name);
    }
    return out;
}

// The prose runs of every line, as the text they cover.
QStringList proseOf(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int state = kFirstLineState;
    QStringList out;
    for (int n = 0; n < lines.size(); ++n) {
        const QStringView next = n + 1 < lines.size() ? QStringView(lines[n + 1]) : QStringView();
        const ScannedLine scanned = scanLine(lines[n], state, next);
        // Runs are cut out of the line by start and length, so the expected lists hold the words
        // themselves.
        for (const TextRun &run : scanned.prose)
            out << lines[n].mid(run.start, run.length);
        state = scanned.state;
    }
    return out;
}

} // namespace

void TestMarkdownSpans::spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind"); // only spans whose name starts so; empty for all
    QTest::addColumn<QStringList>("spans");

    // In "## Title ##" the opening hashes are 0+2, the blank at 2 is skipped, "Title" is 3+5 and
    // the closing hashes are 9+2.
    QTest::newRow("ATX heading: marker muted, text by level")
        << "## Title ##" << QString()
        << QStringList {"0:0+2 Markup", "0:3+5 Heading2", "0:9+2 Markup"};
    QTest::newRow("seven hashes are text") << "####### no" << QString() << QStringList {};
    QTest::newRow("hash without a blank is text") << "#tag" << QString() << QStringList {};
    QTest::newRow("setext heading and its underline")
        << "Title\n=====\n\nPart\n---" << QString()
        << QStringList {"0:0+5 Heading1", "1:0+5 Markup", "3:0+4 Heading2", "4:0+3 Markup"};
    QTest::newRow("rule after a blank line is no heading")
        << "text\n\n---" << QString() << QStringList {"2:0+3 Markup"};
    // The triple stars give one three-character Markup span at each end, with Strong and Emphasis
    // over the same four letters between.
    QTest::newRow("emphasis and strong")
        << "an *em* and **strong** and ***both***" << QString()
        << QStringList {"0:3+1 Markup",    "0:4+2 Emphasis", "0:6+1 Markup",  "0:12+2 Markup",
                        "0:14+6 Strong",   "0:20+2 Markup",  "0:27+3 Markup", "0:30+4 Strong",
                        "0:30+4 Emphasis", "0:34+3 Markup"};
    QTest::newRow("underscore inside a word is a letter")
        << "snake_case_name and _em_" << QString()
        << QStringList {"0:20+1 Markup", "0:21+2 Emphasis", "0:23+1 Markup"};
    QTest::newRow("unmatched star is text") << "2 * 3 = 6 and *open" << QString() << QStringList {};
    QTest::newRow("code span keeps markup inside as code")
        << "use `*ptr` here" << QString()
        << QStringList {"0:4+1 Markup", "0:5+4 Code", "0:9+1 Markup"};
    QTest::newRow("double backtick span holds a backtick") << "``a ` b``"
                                                           << "Code" << QStringList {"0:2+5 Code"};
    QTest::newRow("fenced code: markers muted, lines code, closed by the same fence")
        << "```js\nlet *x*;\n~~~\n```\n*em*" << QString()
        << QStringList {"0:0+5 Markup", "1:0+8 Code",     "2:0+3 Code",  "3:0+3 Markup",
                        "4:0+1 Markup", "4:1+2 Emphasis", "4:3+1 Markup"};
    QTest::newRow("longer fence needs a closer as long") << "````\n```\n````\ntext"
                                                         << "Code" << QStringList {"1:0+3 Code"};
    // "    lazy" follows a paragraph line and stays text. After the blank line, all twelve
    // characters of "    code *x*" are one Code span, stars included.
    QTest::newRow("indented code after a blank line, not after a paragraph")
        << "para\n    lazy\n\n    code *x*"
        << "Code" << QStringList {"3:0+12 Code"};
    // After a list item, the indented line is read as more of the item, not code: its stars at 9
    // and 11 are emphasis markup.
    QTest::newRow("indented line in a list continues the item")
        << "- item\n\n    more *x*" << QString()
        << QStringList {"0:0+1 ListMarker", "2:9+1 Markup", "2:10+1 Emphasis", "2:11+1 Markup"};
    QTest::newRow("link: text, target, brackets muted")
        << "see [the site](http://a.org) now" << QString()
        << QStringList {"0:4+1 Markup", "0:5+8 LinkText", "0:13+2 Markup", "0:15+12 LinkTarget",
                        "0:27+1 Markup"};
    QTest::newRow("image and reference link")
        << "![a cat](cat.png) [text][ref]" << QString()
        << QStringList {"0:0+2 Markup",      "0:2+5 Image",   "0:7+2 Markup",    "0:9+7 LinkTarget",
                        "0:16+1 Markup",     "0:18+1 Markup", "0:19+4 LinkText", "0:23+2 Markup",
                        "0:25+3 LinkTarget", "0:28+1 Markup"};
    // A bare address stops before the comma after it (18+15), and the e-mail before the closing
    // period (35+8). The angle brackets of the automatic link are Markup.
    QTest::newRow("automatic link, bare address and e-mail")
        << "<http://a.org> or https://b.org/x, me@c.org." << QString()
        << QStringList {"0:0+1 Markup", "0:1+12 Url", "0:13+1 Markup", "0:18+15 Url", "0:35+8 Url"};
    // The BlockQuote span and the emphasis spans overlap, so one character can carry more than one
    // kind.
    QTest::newRow("block quote holds emphasis")
        << "> quoted *word*" << QString()
        << QStringList {"0:0+2 Markup", "0:2+13 BlockQuote", "0:9+1 Markup", "0:10+4 Emphasis",
                        "0:14+1 Markup"};
    QTest::newRow("list markers, numbers and tasks")
        << "- a\n12. b\n* [x] done\n+ c"
        << "ListMarker"
        << QStringList {"0:0+1 ListMarker", "1:0+3 ListMarker", "2:0+1 ListMarker",
                        "2:2+3 ListMarker", "3:0+1 ListMarker"};
    // Spaced stars make a rule, marked as one Markup span over all five characters, not a
    // ListMarker.
    QTest::newRow("star rule is not a list")
        << "* * *" << QString() << QStringList {"0:0+5 Markup"};
    // "Author:  Me" has its value at 9 after two blanks. The indented "  and you" continues the
    // value over all nine characters. After the blank line, "Key: not meta" gets no span.
    QTest::newRow("metadata block at the top, to the first blank line")
        << "Title: My Doc\nAuthor:  Me\n  and you\n\nKey: not meta" << QString()
        << QStringList {"0:0+5 MetadataKey",  "0:5+1 Markup", "0:7+6 MetadataValue",
                        "1:0+6 MetadataKey",  "1:6+1 Markup", "1:9+2 MetadataValue",
                        "2:0+9 MetadataValue"};
    QTest::newRow("metadata only on the first line")
        << "text\nTitle: no" << QString() << QStringList {};
    // Between the two "---" lines keys and values are metadata, including the "- a" item under
    // "tags:". After the closing line, "# H" is a heading again.
    QTest::newRow("YAML front matter")
        << "---\ntitle: T\ntags:\n- a\n---\n# H" << QString()
        << QStringList {"0:0+3 Markup",        "1:0+5 MetadataKey",   "1:5+1 Markup",
                        "1:7+1 MetadataValue", "2:0+4 MetadataKey",   "2:4+1 Markup",
                        "3:0+1 Markup",        "3:2+1 MetadataValue", "4:0+3 Markup",
                        "5:0+1 Markup",        "5:2+1 Heading1"};
    // All three bracket forms are one NoteReference each, brackets included.
    QTest::newRow("footnote and citation references")
        << "a[^n1] b [#smith] c [?term]" << QString()
        << QStringList {"0:1+5 NoteReference", "0:9+8 NoteReference", "0:20+7 NoteReference"};
    // For an inline note only "[^" and the closing bracket are Markup; the words between get no
    // span.
    QTest::newRow("inline footnote's words are text")
        << "x[^said in place]" << QString() << QStringList {"0:1+2 Markup", "0:16+1 Markup"};
    // The label with its colon and blank is one NoteDefinition (0+6 for "[^n1]: "). For a link
    // definition the address is a LinkTarget (7+12) and the quoted title gets no span.
    QTest::newRow("note, citation and link definitions")
        << "[^n1]: The *note*.\n[#smith]: Smith 2001\n[ref]: http://a.org \"T\"" << QString()
        << QStringList {"0:0+6 NoteDefinition", "0:11+1 Markup",        "0:12+4 Emphasis",
                        "0:16+1 Markup",        "1:0+9 NoteDefinition", "2:0+6 NoteDefinition",
                        "2:7+12 LinkTarget"};
    // In the substitution the old text is CriticDelete, "~>" is Markup and the new text is
    // CriticInsert.
    QTest::newRow("CriticMarkup: all five")
        << "{++in++} {--out--} {~~old~>new~~} {==mark==} {>>note<<}" << QString()
        << QStringList {"0:0+3 Markup",           "0:3+2 CriticInsert",  "0:5+3 Markup",
                        "0:9+3 Markup",           "0:12+3 CriticDelete", "0:15+3 Markup",
                        "0:19+3 Markup",          "0:22+3 CriticDelete", "0:25+2 Markup",
                        "0:27+3 CriticInsert",    "0:30+3 Markup",       "0:34+3 Markup",
                        "0:37+4 CriticHighlight", "0:41+3 Markup",       "0:45+3 Markup",
                        "0:48+4 CriticComment",   "0:52+3 Markup"};
    QTest::newRow("table of contents and transclusion")
        << "{{TOC}}\n{{TOC:2-3}}\n{{chapter1.md}}" << QString()
        << QStringList {"0:0+7 Toc", "1:0+11 Toc", "2:0+15 Transclusion"};
    // Each delimiter here is two backslash characters and a bracket, so in "\\(a\\)" the "a" sits
    // at index 3. Only the math inside is marked, and the filter drops the delimiters' spans.
    QTest::newRow("math in its four forms")
        << "\\\\(a\\\\) $b$ $$c$$ \\\\[d\\\\]"
        << "Math" << QStringList {"0:3+1 Math", "0:9+1 Math", "0:14+1 Math", "0:21+1 Math"};
    // Neither a dollar before a number nor a dollar followed by a blank opens math here, so the
    // line has no spans.
    QTest::newRow("dollars for money are text")
        << "costs $5 or $ 6$" << QString() << QStringList {};
    QTest::newRow("display math over lines") << "\\\\[\nx = *y*\n\\\\] after"
                                             << "Math" << QStringList {"1:0+7 Math", "2:0+0 Math"};
    QTest::newRow("double-dollar math over lines")
        << "$$\na_1\n$$\n*e*" << QString()
        << QStringList {"0:0+2 Markup", "1:0+3 Math",     "2:0+2 Markup",
                        "3:0+1 Markup", "3:1+1 Emphasis", "3:2+1 Markup"};
    QTest::newRow("HTML tags and a comment over lines")
        << "<b>x</b>\n<!-- a\n*b* -->c"
        << "Html" << QStringList {"0:0+3 Html", "0:4+4 Html", "1:0+6 Html", "2:0+7 Html"};
    // Each backslash is Markup, and the stars they escape open no emphasis.
    QTest::newRow("escaped marker is text")
        << "\\*not em\\*" << QString() << QStringList {"0:0+1 Markup", "0:8+1 Markup"};
    // The delimiter row is one Markup span over all nine characters, while the other rows mark
    // each bar on its own.
    QTest::newRow("table bars and delimiter row")
        << "| a | b |\n|---|:-:|\n| 1 | 2 |" << QString()
        << QStringList {"0:0+1 Markup", "0:4+1 Markup", "0:8+1 Markup", "1:0+9 Markup",
                        "2:0+1 Markup", "2:4+1 Markup", "2:8+1 Markup"};
    QTest::newRow("strikethrough")
        << "~~gone~~" << QString()
        << QStringList {"0:0+2 Markup", "0:2+4 Strikethrough", "0:6+2 Markup"};
}

void TestMarkdownSpans::spans()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QStringList, spans);
    // Empty spans are never made: "2:0+0 Math" in a row means none on that line.
    spans.removeIf([](const QString &s) { return s.contains(QLatin1String("+0 ")); });
    QCOMPARE(spansOf(text, kind), spans);
}

void TestMarkdownSpans::prose_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("prose");
    QTest::newRow("plain line") << "Some plain words." << QStringList {"Some plain words."};
    // Runs are split around code, addresses and e-mail and lose the blanks at their ends; "then
    // see" keeps its inner blank.
    QTest::newRow("code, URL and e-mail are left out")
        << "run `mkdir x` then see http://a.org or me@b.org now"
        << QStringList {"run", "then see", "or", "now"};
    QTest::newRow("link text is prose, its target is not")
        << "[the cat](http://cat.org/kitn)" << QStringList {"the cat"};
    QTest::newRow("emphasis split at its markers")
        << "a *very* good" << QStringList {"a", "very", "good"};
    QTest::newRow("code block lines are not prose") << "```\nspeling\n```" << QStringList {};
    QTest::newRow("metadata key left out, value kept") << "Titel: A Tset" << QStringList {"A Tset"};
    // Note and citation labels and math are cut out, leaving only the words around them.
    QTest::newRow("note labels and math left out") << "see[^nte1] and [#smth2001] with $x_iy$ done"
                                                   << QStringList {"see", "and", "with", "done"};
    QTest::newRow("CriticMarkup markers out, its words in")
        << "{++inserted++} {>>a coment<<}" << QStringList {"inserted", "a coment"};
    QTest::newRow("HTML tags out") << "<span class=\"x\">word</span>" << QStringList {"word"};
    QTest::newRow("heading text in, hashes out") << "# A Heding" << QStringList {"A Heding"};
    // The marker, the digits and the dashes hold no letter, so no run is left.
    QTest::newRow("runs of no letters dropped") << "- 123 ---" << QStringList {};
    QTest::newRow("table of contents and transclusion out")
        << "{{TOC}} and {{chaptr.md}}" << QStringList {"and"};
}

void TestMarkdownSpans::prose()
{
    QFETCH(QString, text);
    QFETCH(QStringList, prose);
    QCOMPARE(proseOf(text), prose);
}

void TestMarkdownSpans::stateStopsWhereTheLineBeforeSaysSo()
{
    // What the editor relies on to re-highlight only what changed: a line's state depends on
    // the state before it and its text alone, and an ordinary line after a closed fence ends
    // in the same state as one after no fence.
    const ScannedLine plain = scanLine(u"words", kBlankLineState);
    // Opening a fence must move the state away from the plain one, or the next line could not know
    // it is code.
    const ScannedLine opened = scanLine(u"```", kBlankLineState);
    QVERIFY(opened.state != plain.state);
    const ScannedLine inside = scanLine(u"words", opened.state);
    QCOMPARE(inside.state, opened.state);
    // Inside the fence the whole line is a single Code span.
    QCOMPARE(inside.spans.size(), 1);
    QCOMPARE(inside.spans[0].kind, SpanKind::Code);
    const ScannedLine closed = scanLine(u"```", inside.state);
    // After the closer, a plain line must end in the same state as one after a blank line.
    // Otherwise an edit would force a re-scan of the rest of the document.
    QCOMPARE(scanLine(u"words", closed.state).state, plain.state);
}

void TestMarkdownSpans::lineOfUnmatchedOpenersIsText()
{
    // Openers without closers anywhere on a long line: none of them marks anything up, and the
    // whole line is one run of prose.
    const QString line = QString(QStringLiteral("*a _b [c <d {{e {++f $g ~~h ")).repeated(20000);
    const ScannedLine scanned = scanLine(line, kBlankLineState);
    QCOMPARE(scanned.spans.size(), 0);
    // One run means the openers do not split the prose either.
    QCOMPARE(scanned.prose.size(), 1);
}

QTEST_GUILESS_MAIN(TestMarkdownSpans)
#include "tst_markdownspans.moc"
