/*
 * Turns one line of Markdown or MultiMarkdown into highlighting spans, given the state the line
 * before it left, and returns those spans, the runs of prose to spell check and the state for the
 * line after. scanLine first handles what continues from the line before (a fence, metadata, YAML
 * front matter, display math, an HTML comment, the first line). Then scanBlock finds the line's
 * block construct and hands its inline part to Scanner::scanInline, which calls itself again
 * inside emphasis, link text and critic marks. Only one int passes from line to line: a LineKind
 * in the low four bits, plus a fence's character and length. Spans may overlap, and proseOf takes
 * every span that is not prose out of the line.
 */
#include "editor/markdownspans.h"

#include <vector>

namespace {

// What a line leaves open for the next one, in the low four bits of the state; a fence also
// keeps its character (bit 4: tilde) and length (bits 5-9).
enum LineKind : int {
    Start = kFirstLineState, // before the first line: metadata may begin here
    Blank, // a blank line, a heading, a rule: an indented line after it is code
    Text, // a paragraph line
    List, // a list item or note definition, or a line continuing one
    ListBlank, // a blank line inside a list: an indented line after it continues the item
    Code, // an indented code line
    Fence, // inside a fenced code block
    Metadata, // inside MultiMarkdown's "Key: value" block
    Yaml, // inside a "---" front-matter block
    MathDollar, // inside $$ display math
    MathBracket, // inside \\[ display math
    HtmlComment, // inside <!-- -->
};

// Ties Blank to the header's kBlankLineState, so a state built here from Blank equals that
// constant wherever it is compared.
static_assert(Blank == kBlankLineState);

constexpr int kKindMask = 0xf;
constexpr int kTildeBit = 0x10;
constexpr int kFenceShift = 5;
// Fence lengths live in five bits. makeState stores a longer run as 31, so a fence opened with 40
// backticks is closed by any run of at least 31.
constexpr int kMaxFence = 31;

} // namespace

bool stateIsCode(int state)
{
    // Only a fenced block counts here: an indented Code line does not match. The fence's character
    // and length bits are masked off before the comparison.
    return (state & kKindMask) == Fence;
}

namespace {

int makeState(int kind, QChar fenceChar = {}, qsizetype fenceLength = 0)
{
    // Packs kind, tilde flag and capped length: makeState(Fence, '~', 4) is Fence | 0x10 | 4 << 5.
    // A backtick or no character leaves bit 4 clear, and other kinds are made with length 0.
    return kind | (fenceChar == u'~' ? kTildeBit : 0)
        | (int(qMin<qsizetype>(fenceLength, kMaxFence)) << kFenceShift);
}

int kindOf(int state)
{
    return state & kKindMask;
}

bool isBlank(QStringView s)
{
    // An empty line is blank too, as is one of only spaces, tabs or other Unicode white space.
    for (QChar c : s) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool isSpaceAt(QStringView s, qsizetype i)
{
    // Positions before the line or past its end count as blank, so a marker at either end is
    // flanked by space: an emphasis run at the line's end cannot open.
    return i < 0 || i >= s.size() || s[i].isSpace();
}

bool isWordAt(QStringView s, qsizetype i)
{
    // Outside the line nothing is a word character, the opposite default to isSpaceAt, so a '_' at
    // either end of the line is never taken as inside a word.
    return i >= 0 && i < s.size() && s[i].isLetterOrNumber();
}

qsizetype runLength(QStringView s, qsizetype i, QChar c, qsizetype to)
{
    // Counts repeats of c from i, never reading at or past `to`; 0 when s[i] is not c.
    qsizetype j = i;
    while (j < to && s[j] == c)
        ++j;
    return j - i;
}

// Leading blanks as columns (a tab reaches the next multiple of four) and where text begins.
struct Indent
{
    qsizetype columns = 0;
    qsizetype end = 0;
};

Indent indentOf(QStringView s)
{
    Indent indent;
    while (indent.end < s.size() && (s[indent.end] == u' ' || s[indent.end] == u'\t')) {
        // A tab moves to the next multiple of four columns: for ' \t x' the columns go 1, 4, 5 and
        // end is 3, the index of 'x'.
        indent.columns = s[indent.end] == u'\t' ? (indent.columns / 4 + 1) * 4 : indent.columns + 1;
        ++indent.end;
    }
    return indent;
}

QStringView trimmedEnd(QStringView s)
{
    qsizetype end = s.size();
    // Drops trailing white space of any kind; an all-blank line gives an empty view.
    while (end > 0 && s[end - 1].isSpace())
        --end;
    return s.first(end);
}

// "* * *", "---", "___ ___": three or more of one of - * _ and nothing else but blanks.
bool isRule(QStringView s)
{
    const Indent indent = indentOf(s);
    // Up to three columns of indent; four would make the line indented code. A line holding only
    // blanks has no character to test and is no rule.
    if (indent.columns > 3 || indent.end >= s.size())
        return false;
    const QChar c = s[indent.end];
    if (c != u'-' && c != u'*' && c != u'_')
        return false;
    int count = 0;
    // Counts the marker and lets blanks sit anywhere between: '- - -' and '***' are rules, '**a'
    // and '--' are not.
    for (qsizetype i = indent.end; i < s.size(); ++i) {
        if (s[i] == c)
            ++count;
        else if (s[i] != u' ' && s[i] != u'\t')
            return false;
    }
    return count >= 3;
}

// A MultiMarkdown metadata line's key ("Base Header Level"): letters, digits, blanks, - and _,
// starting with a letter or digit, then a colon. The colon's index, or -1.
qsizetype metadataColon(QStringView s)
{
    // The first character must be a letter or digit, so a line starting with a blank or
    // punctuation is never a key. 'Base Header Level: 2' gives 17; 'a.b: c' and a line without a
    // colon give -1.
    if (s.isEmpty() || !s[0].isLetterOrNumber())
        return -1;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u':')
            return i;
        if (!c.isLetterOrNumber() && c != u' ' && c != u'\t' && c != u'-' && c != u'_')
            return -1;
    }
    return -1;
}

// A table's delimiter row: | --- | :---: |
bool isDelimiterRow(QStringView s)
{
    // Needs at least one bar and one dash and nothing but colons, bars, dashes and blanks, so
    // '---' alone, a rule or underline, is no delimiter row while ':-: | --' is.
    bool bar = false, dash = false;
    for (QChar c : s) {
        if (c == u'|')
            bar = true;
        else if (c == u'-')
            dash = true;
        else if (c != u':' && c != u' ' && c != u'\t')
            return false;
    }
    return bar && dash;
}

bool startsWithAt(QStringView s, qsizetype i, QStringView what)
{
    // False when fewer than what.size() characters remain after i. It does not stop at a scan's
    // `to`.
    return s.size() - i >= what.size() && s.sliced(i, what.size()) == what;
}

// Where `what` begins at or after `from` and before `to`, or -1.
qsizetype findIn(QStringView s, QStringView what, qsizetype from, qsizetype to)
{
    // An empty or reversed range gives -1 at once. The search runs on s cut at `to`, so a match
    // that would straddle `to` is not found.
    if (from >= to)
        return -1;
    const qsizetype at = s.first(to).indexOf(what, from);
    return at;
}

// The closing bracket that matches the opening one at `open`, before `to`; -1 for none.
// Backslash escapes are skipped.
qsizetype matchingBracket(QStringView s, qsizetype open, qsizetype to, QChar opening, QChar closing)
{
    // s[open] must be the opening character, so the first step raises depth to 1. In '[a [b] c]'
    // the inner pair brings depth back to 1 and the result is 8. A backslash skips the character
    // after it, so an escaped bracket never counts.
    int depth = 0;
    for (qsizetype i = open; i < to; ++i) {
        if (s[i] == u'\\') {
            ++i;
        } else if (s[i] == opening) {
            ++depth;
        } else if (s[i] == closing) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

bool isAsciiPunctuation(QChar c)
{
    // Only printable ASCII punctuation can be escaped; a backslash before a letter, a digit, a
    // blank or other punctuation stays text.
    return c.unicode() < 128 && c.isPrint() && !c.isLetterOrNumber() && !c.isSpace();
}

// The length of a bare web address or e-mail address starting at `i` (a word's start), or 0.
qsizetype bareAddressLength(QStringView s, qsizetype i, qsizetype to)
{
    qsizetype end = i;
    while (end < to) {
        const QChar c = s[end];
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'(' || c == u')'
            || c == u'[' || c == u']' || c == u'`')
            break;
        ++end;
    }
    // Punctuation that ends a sentence is not part of the address.
    while (end > i && QStringView(u".,;:!?*_'").contains(s[end - 1]))
        --end;
    const QStringView word = s.sliced(i, end - i);
    for (QStringView scheme : {QStringView(u"http://"), QStringView(u"https://"),
                               QStringView(u"ftp://"), QStringView(u"mailto:")}) {
        if (word.size() > scheme.size() && word.startsWith(scheme, Qt::CaseInsensitive))
            return word.size();
    }
    if (word.size() > 4 && word.startsWith(u"www.", Qt::CaseInsensitive))
        return word.size();
    // An e-mail needs something before '@', a dot at least two characters after it and a letter
    // right after that dot: 'a@b' and '@x.org' give 0.
    const qsizetype at = word.indexOf(u'@');
    if (at > 0) {
        const qsizetype dot = word.indexOf(u'.', at + 2);
        if (dot > at + 1 && dot + 1 < word.size() && word[dot + 1].isLetter())
            return word.size();
    }
    return 0;
}

// Collects the inline constructs of one line into `spans` in the order found. A nested construct
// scans its inside again, so a content span is followed by the spans within it. The line view must
// outlive the Scanner, and the search cache is shared by every nested call on the line.
class Scanner
{
public:
    explicit Scanner(QStringView line) : m_s(line) { }

    // Public so that scanBlock can add block spans around the inline ones and insert a heading
    // span at the front.
    QList<Span> spans;

    void add(qsizetype start, qsizetype length, SpanKind kind, int level = 0)
    {
        // Empty spans, and spans of negative length, are dropped, so callers pass computed lengths
        // unchecked.
        if (length > 0)
            spans.append({start, length, kind, level});
    }

    // The inline constructs of [from, to). `openState`, when given, takes the state of a
    // construct left open at the end of the line (display math, an HTML comment); without
    // it such openers are text.
    void scanInline(qsizetype from, qsizetype to, int *openState = nullptr, bool tableBars = false);

private:
    // Each takes the index of an opener by reference. When it recognises a construct it adds its
    // spans, moves the index past the closer and returns true; on false the index is left where it
    // was.
    bool emphasis(qsizetype &i, qsizetype to);
    bool bracket(qsizetype &i, qsizetype to);
    bool brace(qsizetype &i, qsizetype to);
    bool angle(qsizetype &i, qsizetype to, int *openState);
    bool math(qsizetype &i, qsizetype to, int *openState);
    void delimited(qsizetype i, qsizetype openLength, qsizetype close, qsizetype closeLength,
                   SpanKind kind, bool scanInside);

    // Where `what` begins at or after `from` and before `to`, or -1. Remembered per text and
    // end: scanning goes forwards, so a line of many openers without closers stays linear.
    qsizetype find(QStringView what, qsizetype from, qsizetype to);

    // One cached search per needle and end. `what` is the needle's data pointer, so a literal used
    // at one call site keeps hitting the same entry. `from` is where it last searched, and `at` is
    // what it found: -1 for nothing before `to`.
    struct Found
    {
        const QChar *what;
        qsizetype to;
        qsizetype from;
        qsizetype at;
    };
    QStringView m_s;
    QList<Found> m_found;
};

qsizetype Scanner::find(QStringView what, qsizetype from, qsizetype to)
{
    // A cached answer holds when the new start is not before the old one and the old hit is not
    // behind it, or nothing was found, since the shorter range cannot find what the longer one
    // missed. Otherwise it searches again and replaces the entry. Searching '`' from 0, 3 and 8
    // where the only backtick is at 5 searches twice: 5 serves the call from 3, and the call from
    // 8 searches anew and finds nothing.
    if (from >= to)
        return -1;
    for (Found &found : m_found) {
        if (found.what != what.data() || found.to != to)
            continue;
        if (from >= found.from && (found.at < 0 || found.at >= from))
            return found.at;
        found.from = from;
        found.at = findIn(m_s, what, from, to);
        return found.at;
    }
    const qsizetype at = findIn(m_s, what, from, to);
    m_found.append({what.data(), to, from, at});
    return at;
}

void Scanner::delimited(qsizetype i, qsizetype openLength, qsizetype close, qsizetype closeLength,
                        SpanKind kind, bool scanInside)
{
    // The content span comes first, then the opener's markup, the inside's own constructs and the
    // closer's markup. scanInside is false for code and math, whose inside is never read for
    // markup.
    add(i + openLength, close - i - openLength, kind);
    add(i, openLength, SpanKind::Markup);
    if (scanInside)
        scanInline(i + openLength, close);
    add(close, closeLength, SpanKind::Markup);
}

void Scanner::scanInline(qsizetype from, qsizetype to, int *openState, bool tableBars)
{
    // An opener whose closer was looked for in vain has none later either: remembered, so that
    // a line of many unmatched markers stays linear.
    bool noBacktickCloser[8] = {};
    // Indexed by run length. Backtick runs of 8 or more are never matched, and emphasis runs
    // longer than 3 are never tried. The flags are local, so each nested scanInline starts with
    // none set.
    bool noEmphasisCloser[2][4] = {};
    // -2 means not yet looked up. It becomes the last ']' before `to`, or -1 when there is none. A
    // '[' at or after it can have no closer, so a line full of '[' stays linear.
    qsizetype lastClosingBracket = -2; // looked up when first needed
    const auto mayCloseBracket = [&](qsizetype at) {
        if (lastClosingBracket == -2)
            lastClosingBracket = m_s.first(to).lastIndexOf(u']');
        return at < lastClosingBracket;
    };
    qsizetype i = from;
    while (i < to) {
        const QChar c = m_s[i];
        const bool wordStart
            = i == from || m_s[i - 1].isSpace() || QStringView(u"(<[\"'").contains(m_s[i - 1]);
        if (wordStart && c.isLetterOrNumber()) {
            if (const qsizetype length = bareAddressLength(m_s, i, to)) {
                add(i, length, SpanKind::Url);
                i += length;
                continue;
            }
        }
        switch (c.unicode()) {
        case u'\\':
            // The math check comes first, for two backslashes and a paren or bracket. Otherwise an
            // escaped ASCII punctuation mark makes only the backslash markup and skips the mark,
            // so an escaped '*' opens no emphasis.
            if (math(i, to, openState))
                continue;
            if (i + 1 < to && isAsciiPunctuation(m_s[i + 1])) {
                add(i, 1, SpanKind::Markup);
                i += 2;
                continue;
            }
            break;
        case u'$':
            if (math(i, to, openState))
                continue;
            break;
        case u'`': {
            // A run of n backticks closes only on a run of exactly n, and other runs are skipped
            // whole. In '``a`b``' n is 2, the single backtick at 3 is passed over and the run at 5
            // closes, giving code 'a`b'. A run with no closer is text, and its length is not tried
            // again on this line.
            const qsizetype n = runLength(m_s, i, u'`', to);
            if (n < 8 && !noBacktickCloser[n]) {
                qsizetype j = i + n;
                qsizetype close = -1;
                while ((j = find(QStringView(u"`"), j, to)) >= 0) {
                    const qsizetype m = runLength(m_s, j, u'`', to);
                    if (m == n) {
                        close = j;
                        break;
                    }
                    j += m;
                }
                if (close >= 0) {
                    delimited(i, n, close, n, SpanKind::Code, false);
                    i = close + n;
                    continue;
                }
                noBacktickCloser[n] = true;
            }
            i += n;
            continue;
        }
        case u'*':
        case u'_': {
            const int which = c == u'*' ? 0 : 1;
            const qsizetype n = runLength(m_s, i, c, to);
            // Runs of up to three '*' or '_' are tried; a run of four or more is plain text.
            if (n <= 3 && !noEmphasisCloser[which][n]) {
                if (emphasis(i, to))
                    continue;
                // Only an opener that could open looked for a closer.
                if (!isSpaceAt(m_s, i + n) && !(c == u'_' && isWordAt(m_s, i - 1)))
                    noEmphasisCloser[which][n] = true;
            }
            i += n;
            continue;
        }
        case u'~':
            // '~~' needs a non-blank after it and a non-blank before its closer. The closer is
            // looked for from i + 3, so at least one character lies between them. The inside is
            // scanned for more markup.
            if (startsWithAt(m_s, i, u"~~") && i + 2 < to && !m_s[i + 2].isSpace()) {
                const qsizetype close = find(u"~~", i + 3, to);
                if (close >= 0 && !m_s[close - 1].isSpace()) {
                    delimited(i, 2, close, 2, SpanKind::Strikethrough, true);
                    i = close + 2;
                    continue;
                }
            }
            break;
        case u'!':
            // bracket() is given the '[' and sees the '!' before it, so the image's markup starts
            // at the '!'. mayCloseBracket rules out a '[' with no ']' after it.
            if (i + 1 < to && m_s[i + 1] == u'[' && mayCloseBracket(i)) {
                qsizetype j = i + 1;
                if (bracket(j, to)) {
                    i = j;
                    continue;
                }
            }
            break;
        case u'[':
            if (mayCloseBracket(i) && bracket(i, to))
                continue;
            break;
        case u'{':
            if (brace(i, to))
                continue;
            break;
        case u'<':
            if (angle(i, to, openState))
                continue;
            break;
        case u'|':
            // Bars are markup only in table rows; elsewhere '|' is text.
            if (tableBars) {
                add(i, 1, SpanKind::Markup);
            }
            break;
        default:
            break;
        }
        ++i;
    }
}

bool Scanner::math(qsizetype &i, qsizetype to, int *openState)
{
    // \\( inline \\)   \\[ display \\]   $$ display $$   $inline$ (as the converter reads it)
    if (m_s[i] == u'\\') {
        // The backslash forms are three characters, two backslashes then ( or [. An unclosed
        // inline opener is text. An unclosed display opener takes the rest of the line as math
        // only when openState is given, and leaves MathBracket for the next line.
        if (!(startsWithAt(m_s, i, u"\\\\(") || startsWithAt(m_s, i, u"\\\\[")) || i + 3 > to)
            return false;
        const bool display = m_s[i + 2] == u'[';
        const qsizetype close = find(display ? u"\\\\]" : u"\\\\)", i + 3, to);
        if (close >= 0) {
            delimited(i, 3, close, 3, SpanKind::Math, false);
            i = close + 3;
            return true;
        }
        if (display && openState) {
            add(i + 3, to - i - 3, SpanKind::Math);
            add(i, 3, SpanKind::Markup);
            *openState = makeState(MathBracket);
            i = to;
            return true;
        }
        return false;
    }
    // '$$' with something before its closer is math on this line, but '$$$$' is not. An unclosed
    // '$$' opens display math for the next lines when openState is given. When neither applies,
    // the '$' is text.
    if (startsWithAt(m_s, i, u"$$")) {
        const qsizetype close = find(u"$$", i + 2, to);
        if (close > i + 2) {
            delimited(i, 2, close, 2, SpanKind::Math, false);
            i = close + 2;
            return true;
        }
        if (close < 0 && openState) {
            add(i + 2, to - i - 2, SpanKind::Math);
            add(i, 2, SpanKind::Markup);
            *openState = makeState(MathDollar);
            i = to;
            return true;
        }
        return false;
    }
    // A single '$' needs a non-blank after it. Its closer must not follow a blank or a backslash,
    // nor come before a digit. In 'costs $5 and $10' the second '$' is both after a blank and
    // before a digit, so no math is made.
    if (i + 1 >= to || m_s[i + 1].isSpace())
        return false;
    const qsizetype close = find(u"$", i + 1, to);
    if (close < 0 || m_s[close - 1].isSpace() || m_s[close - 1] == u'\\'
        || (close + 1 < m_s.size() && m_s[close + 1].isDigit()))
        return false;
    delimited(i, 1, close, 1, SpanKind::Math, false);
    i = close + 1;
    return true;
}

bool Scanner::emphasis(qsizetype &i, qsizetype to)
{
    const QChar c = m_s[i];
    const qsizetype n = runLength(m_s, i, c, to);
    // An opener is followed by text; "_" inside a word is a letter, not a marker.
    if (isSpaceAt(m_s, i + n) || (c == u'_' && isWordAt(m_s, i - 1)))
        return false;
    // The closer is looked for from one character past the opener's run, so the inside is never
    // empty. Runs of c of another length are skipped whole: in '**a*b**' the lone '*' is passed
    // over and the last '**' closes.
    qsizetype j = i + n + 1;
    while (j < to) {
        if (m_s[j] != c) {
            ++j;
            continue;
        }
        const qsizetype m = runLength(m_s, j, c, to);
        // A closer must not follow a blank, and a '_' closer must not come before a word
        // character. With the opener's own test, 'snake_case_name' holds no emphasis.
        if (m == n && !m_s[j - 1].isSpace() && !(c == u'_' && isWordAt(m_s, j + m))) {
            // A run of three is both strong and emphasis over the same range, Strong added first.
            if (n == 3) {
                add(i + n, j - i - n, SpanKind::Strong);
                add(i + n, j - i - n, SpanKind::Emphasis);
            } else {
                add(i + n, j - i - n, n == 2 ? SpanKind::Strong : SpanKind::Emphasis);
            }
            add(i, n, SpanKind::Markup);
            // The content span and opener are added before the inside is scanned, so they precede
            // the inner spans, as in delimited().
            scanInline(i + n, j);
            add(j, n, SpanKind::Markup);
            i = j + n;
            return true;
        }
        j += m;
    }
    return false;
}

bool Scanner::bracket(qsizetype &i, qsizetype to)
{
    // An image is known by the '!' before the '[', however bracket() was reached. `start` then
    // takes the '!' into the markup.
    const bool isImage = i > 0 && m_s[i - 1] == u'!';
    const qsizetype close = matchingBracket(m_s, i, to, u'[', u']');
    if (close < 0)
        return false;
    const qsizetype start = isImage ? i - 1 : i;
    const QChar sigil = i + 1 < close ? m_s[i + 1] : QChar();
    // A sigil right after '[' makes a note, citation, glossary or abbreviation reference; images
    // never take this path. An empty label such as '[^]' is not recognised.
    if (!isImage && (sigil == u'^' || sigil == u'#' || sigil == u'?' || sigil == u'>')) {
        const QStringView label = m_s.sliced(i + 2, close - i - 2);
        if (label.isEmpty())
            return false;
        if (!label.contains(u' ')) {
            // [^note] [#citation] [?term] [>abbreviation]: a label, not words.
            add(i, close + 1 - i, SpanKind::NoteReference);
        } else {
            // [^A note written in place]: its words are prose.
            add(i, 2, SpanKind::Markup);
            scanInline(i + 2, close);
            add(close, 1, SpanKind::Markup);
        }
        i = close + 1;
        return true;
    }
    const SpanKind textKind = isImage ? SpanKind::Image : SpanKind::LinkText;
    // [text](target) or [text][label]: the same spans, with the target's own brackets.
    if (close + 1 < to && (m_s[close + 1] == u'(' || m_s[close + 1] == u'[')) {
        const QChar opening = m_s[close + 1];
        const qsizetype end
            = matchingBracket(m_s, close + 1, to, opening, opening == u'(' ? u')' : u']');
        if (end < 0)
            return false;
        add(i + 1, close - i - 1, textKind);
        add(start, i + 1 - start, SpanKind::Markup);
        scanInline(i + 1, close);
        add(close, 2, SpanKind::Markup);
        add(close + 2, end - close - 2, SpanKind::LinkTarget);
        add(end, 1, SpanKind::Markup);
        i = end + 1;
        return true;
    }
    return false;
}

bool Scanner::brace(qsizetype &i, qsizetype to)
{
    // '{{' needs something inside before '}}'. An inside of 'TOC', or one starting 'TOC:', is a
    // table of contents; anything else is a transclusion.
    if (startsWithAt(m_s, i, u"{{")) {
        // {{TOC}} {{TOC:2-3}} or a file transcluded: {{chapter.md}}
        const qsizetype close = find(u"}}", i + 2, to);
        if (close <= i + 2)
            return false;
        const QStringView inside = m_s.sliced(i + 2, close - i - 2);
        const bool toc = inside == u"TOC" || inside.startsWith(u"TOC:");
        add(i, close + 2 - i, toc ? SpanKind::Toc : SpanKind::Transclusion);
        i = close + 2;
        return true;
    }
    // The five CriticMarkup pairs. The last, substitution, has CriticDelete as its kind and is
    // recognised by its pointer so that '~>' is looked for.
    static const struct
    {
        const char16_t *open;
        const char16_t *close;
        SpanKind kind;
    } critics[] = {{u"{++", u"++}", SpanKind::CriticInsert},
                   {u"{--", u"--}", SpanKind::CriticDelete},
                   {u"{==", u"==}", SpanKind::CriticHighlight},
                   {u"{>>", u"<<}", SpanKind::CriticComment},
                   {u"{~~", u"~~}", SpanKind::CriticDelete}};
    for (const auto &critic : critics) {
        if (!startsWithAt(m_s, i, critic.open))
            continue;
        const qsizetype close = find(critic.close, i + 3, to);
        if (close < 0)
            return false;
        // In '{~~a~>b~~}' the closer is at 7 and '~>' at 4: 'a' is deleted and 'b' inserted, with
        // '{~~', '~>' and '~~}' as markup. Without '~>' the whole inside is CriticDelete.
        const qsizetype swap = critic.open == critics[4].open ? find(u"~>", i + 3, close) : -1;
        if (swap >= 0) {
            // {~~old~>new~~}
            delimited(i, 3, swap, 2, SpanKind::CriticDelete, true);
            add(swap + 2, close - swap - 2, SpanKind::CriticInsert);
            scanInline(swap + 2, close);
            add(close, 3, SpanKind::Markup);
        } else {
            delimited(i, 3, close, 3, critic.kind, true);
        }
        i = close + 3;
        return true;
    }
    return false;
}

bool Scanner::angle(qsizetype &i, qsizetype to, int *openState)
{
    // An unclosed '<!--' becomes Html to the line's end and leaves HtmlComment only when openState
    // is given; otherwise the '<' is text.
    if (startsWithAt(m_s, i, u"<!--")) {
        const qsizetype close = find(u"-->", i + 4, to);
        if (close >= 0) {
            add(i, close + 3 - i, SpanKind::Html);
            i = close + 3;
            return true;
        }
        if (!openState)
            return false;
        add(i, to - i, SpanKind::Html);
        *openState = makeState(HtmlComment);
        i = to;
        return true;
    }
    const qsizetype close = find(u">", i + 1, to);
    if (close < 0)
        return false;
    const QStringView inside = m_s.sliced(i + 1, close - i - 1);
    // An inside that holds '<' is rejected, so in 'a < b <c>' the first '<' is text and '<c>' is a
    // tag. An autolink has no blank and holds '://' or '@'. A tag starts with a letter, '/', '!'
    // or '?'.
    if (inside.isEmpty() || inside.contains(u'<'))
        return false;
    if (!inside.contains(u' ') && (inside.contains(u"://") || inside.contains(u'@'))) {
        // <http://example.org>, <me@example.org>
        add(i, 1, SpanKind::Markup);
        add(i + 1, inside.size(), SpanKind::Url);
        add(close, 1, SpanKind::Markup);
        i = close + 1;
        return true;
    }
    const QChar first = inside[0];
    if (first.isLetter() || first == u'/' || first == u'!' || first == u'?') {
        add(i, close + 1 - i, SpanKind::Html);
        i = close + 1;
        return true;
    }
    return false;
}

bool isProse(SpanKind kind)
{
    // The kinds whose words are spell checked. Every other kind, such as code, math, HTML,
    // addresses, link targets, metadata keys, note labels and markup, is not.
    switch (kind) {
    case SpanKind::Heading:
    case SpanKind::Emphasis:
    case SpanKind::Strong:
    case SpanKind::Strikethrough:
    case SpanKind::LinkText:
    case SpanKind::Image:
    case SpanKind::BlockQuote:
    case SpanKind::MetadataValue:
    case SpanKind::CriticInsert:
    case SpanKind::CriticDelete:
    case SpanKind::CriticHighlight:
    case SpanKind::CriticComment:
        return true;
    default:
        return false;
    }
}

// The line less every span that is not prose, in runs trimmed of blanks that hold a letter.
QList<TextRun> proseOf(QStringView s, const QList<Span> &spans)
{
    // Marks each character inside a non-prose span, even where a prose span also covers it. Then
    // it takes runs of unmarked characters that start at a non-blank, trims their trailing blanks
    // and keeps runs with a letter. For '**bold** `x` 42' this gives 'bold' alone: '42' has no
    // letter.
    std::vector<bool> out(size_t(s.size()), false);
    for (const Span &span : spans) {
        if (!isProse(span.kind)) {
            for (qsizetype i = span.start; i < span.start + span.length; ++i)
                out[size_t(i)] = true;
        }
    }
    QList<TextRun> runs;
    qsizetype i = 0;
    while (i < s.size()) {
        if (out[size_t(i)] || s[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool letter = false;
        while (end < s.size() && !out[size_t(end)]) {
            letter = letter || s[end].isLetter();
            ++end;
        }
        qsizetype last = end;
        while (last > i && s[last - 1].isSpace())
            --last;
        if (letter)
            runs.append({i, last - i});
        i = end;
    }
    return runs;
}

// The key, colon and value of "Key: value" (a metadata line), `colon` being the colon.
void addKeyValue(Scanner &scan, QStringView s, qsizetype keyStart, qsizetype colon)
{
    // 'Title:  My Book' gives the key [0, 5), the colon at 5 and the value from 8 to the line's
    // end. Trailing blanks of the key stay out of its span.
    qsizetype keyEnd = colon;
    while (keyEnd > keyStart && s[keyEnd - 1].isSpace())
        --keyEnd;
    scan.add(keyStart, keyEnd - keyStart, SpanKind::MetadataKey);
    scan.add(colon, 1, SpanKind::Markup);
    qsizetype value = colon + 1;
    while (value < s.size() && s[value].isSpace())
        ++value;
    scan.add(value, s.size() - value, SpanKind::MetadataValue);
}

// The block constructs of a line that is not inside a fence, metadata, math or a comment.
int scanBlock(Scanner &scan, QStringView s, int kind, QStringView next)
{
    // Returns the kind the line leaves for the next one, or a full state when the line opens a
    // fence, display math or an HTML comment. The tests run in this order, and the first that
    // applies wins: blank, indented, fence, ATX heading, setext underline, rule, quote, list item,
    // definition, table, paragraph.
    const qsizetype n = s.size();
    if (isBlank(s))
        return (kind == List || kind == ListBlank) ? ListBlank : Blank;
    const Indent indent = indentOf(s);
    const qsizetype p = indent.end;
    if (indent.columns >= 4) {
        // Four columns of indent make code only after a blank line, other code or at the
        // document's start. After a paragraph or list line, the indented line is a continuation
        // and is scanned inline.
        if (kind == Blank || kind == Code || kind == Start) {
            scan.add(0, n, SpanKind::Code);
            return Code;
        }
        int open = -1;
        scan.scanInline(p, n, &open);
        if (open >= 0)
            return open;
        return kind == List || kind == ListBlank ? List : Text;
    }
    const QChar c = s[p];

    // ``` or ~~~ opens a fence; a backtick fence's info string has no backtick.
    if (c == u'`' || c == u'~') {
        const qsizetype m = runLength(s, p, c, n);
        // Three or more backticks or tildes open a fence, the whole line being markup. A backtick
        // run with another backtick later on the line is inline code instead.
        if (m >= 3 && !(c == u'`' && s.sliced(p + m).contains(u'`'))) {
            scan.add(0, n, SpanKind::Markup);
            return makeState(Fence, c, m);
        }
    }

    if (c == u'#') {
        // One to six hashes followed by a blank or the line's end make a heading. For '## Title
        // ##' the closing '##' after a blank is markup [9, 11), and the heading is [3, 8) at level
        // 2. The span is inserted at the front because the hash markup is already in the list.
        const qsizetype h = runLength(s, p, c, n);
        if (h <= 6 && (p + h == n || s[p + h].isSpace())) {
            scan.add(p, h, SpanKind::Markup);
            qsizetype start = p + h;
            while (start < n && s[start].isSpace())
                ++start;
            qsizetype end = trimmedEnd(s).size();
            // A closing run of hashes after a blank is markup.
            qsizetype closing = end;
            while (closing > start && s[closing - 1] == u'#')
                --closing;
            if (closing < end && (closing == start || s[closing - 1].isSpace())) {
                scan.add(closing, end - closing, SpanKind::Markup);
                end = closing;
                while (end > start && s[end - 1].isSpace())
                    --end;
            }
            // The heading spans come before the markup inside them.
            scan.spans.insert(0, {start, end - start, SpanKind::Heading, int(h)});
            scan.scanInline(start, end);
            return Blank;
        }
    }

    // Only right after a paragraph line is a run of '=' or '-' an underline. The line is markup,
    // and the next line starts afresh.
    if (kind == Text && isSetextUnderline(s)) {
        scan.add(0, n, SpanKind::Markup);
        return Blank;
    }
    if (isRule(s)) {
        scan.add(0, n, SpanKind::Markup);
        return Blank;
    }

    // The '>' and one following space are markup, and the rest is quote text. That rest is scanned
    // as a line of its own from a blank state, and its spans are moved by q. The inner state is
    // dropped, so a quote line always leaves Text.
    if (c == u'>') {
        qsizetype q = p + 1;
        if (q < n && s[q] == u' ')
            ++q;
        scan.add(p, q - p, SpanKind::Markup);
        scan.add(q, n - q, SpanKind::BlockQuote);
        // A quote holds Markdown of its own: its line is scanned as a line.
        const ScannedLine inner = scanLine(s.sliced(q), makeState(Blank));
        for (Span span : inner.spans) {
            span.start += q;
            scan.spans.append(span);
        }
        return Text;
    }

    // - item, * item, + item, 1. item, 1) item; a task's [ ] or [x] after the marker.
    qsizetype marker = 0;
    // A bullet needs a blank or the line's end after it. A number has at most nine digits followed
    // by '.' or ')'. For '12) [x] done' the marker is [0, 3) and the task box [4, 7), and inline
    // scanning starts at 7.
    if ((c == u'-' || c == u'*' || c == u'+') && isSpaceAt(s, p + 1)) {
        marker = 1;
    } else if (c.isDigit()) {
        const qsizetype digits = [&] {
            qsizetype j = p;
            while (j < n && s[j].isDigit())
                ++j;
            return j - p;
        }();
        if (digits <= 9 && p + digits < n && (s[p + digits] == u'.' || s[p + digits] == u')')
            && isSpaceAt(s, p + digits + 1))
            marker = digits + 1;
    }
    if (marker) {
        scan.add(p, marker, SpanKind::ListMarker);
        qsizetype content = p + marker;
        while (content < n && s[content].isSpace())
            ++content;
        if (content + 2 < n && s[content] == u'[' && s[content + 2] == u']'
            && QStringView(u" xX").contains(s[content + 1]) && isSpaceAt(s, content + 3)) {
            scan.add(content, 3, SpanKind::ListMarker);
            content += 3;
        }
        int open = -1;
        scan.scanInline(content, n, &open);
        // A list line leaves List, so an indented line after it continues the item, unless a
        // construct is left open on the line.
        return open >= 0 ? open : List;
    }

    // [^note]: text  [#key]: text  [?term]: text  [>ABBR]: text  [label]: address "title"
    if (c == u'[') {
        // A '[label]:' with a non-empty label is a definition, marked whole. Note-like sigils take
        // their text as prose and leave List so indented lines continue it. A link definition's
        // first word is its target, and the rest, a title, is scanned inline.
        const qsizetype close = matchingBracket(s, p, n, u'[', u']');
        if (close > p + 1 && close + 1 < n && s[close + 1] == u':') {
            scan.add(p, close + 2 - p, SpanKind::NoteDefinition);
            qsizetype rest = close + 2;
            while (rest < n && s[rest].isSpace())
                ++rest;
            if (QStringView(u"^#?>").contains(s[p + 1])) {
                int open = -1;
                scan.scanInline(rest, n, &open);
                return open >= 0 ? open : List;
            }
            qsizetype address = rest;
            while (address < n && !s[address].isSpace())
                ++address;
            scan.add(rest, address - rest, SpanKind::LinkTarget);
            scan.scanInline(address, n);
            return Text;
        }
    }

    // A row belongs to a table when it starts with '|' after its indent, is a delimiter row, or
    // sits above one. The delimiter row is all markup; in the other rows, scanInline makes each
    // '|' markup.
    const bool table = c == u'|' || isDelimiterRow(s) || (!next.isNull() && isDelimiterRow(next));
    if (table && isDelimiterRow(s)) {
        scan.add(0, n, SpanKind::Markup);
        return Text;
    }

    // A paragraph line; underlined, a heading.
    const bool paragraph = kind != Text && kind != List;
    if (paragraph && !next.isNull() && isSetextUnderline(next)) {
        const QChar underline = next[indentOf(next).end];
        const qsizetype end = trimmedEnd(s).size();
        scan.add(p, end - p, SpanKind::Heading, underline == u'=' ? 1 : 2);
    }
    int open = -1;
    scan.scanInline(p, n, &open, table);
    if (open >= 0)
        return open;
    return kind == List ? List : Text;
}

} // namespace

QString spanKindName(SpanKind kind)
{
    // names[int(kind)] gives the name, so this list must keep SpanKind's order and count.
    static const char *const names[] = {
        "Markup",
        "Heading",
        "Emphasis",
        "Strong",
        "Strikethrough",
        "Code",
        "LinkText",
        "LinkTarget",
        "Image",
        "Url",
        "BlockQuote",
        "ListMarker",
        "MetadataKey",
        "MetadataValue",
        "NoteReference",
        "NoteDefinition",
        "CriticInsert",
        "CriticDelete",
        "CriticHighlight",
        "CriticComment",
        "Toc",
        "Transclusion",
        "Math",
        "Html",
    };
    return QString::fromLatin1(names[int(kind)]);
}

bool isSetextUnderline(QStringView line)
{
    // Up to three columns of indent, then one unbroken run of '=' or '-' up to any trailing
    // blanks. '===' and '  ---  ' qualify; '- -' and '=-' do not.
    const Indent indent = indentOf(line);
    const QStringView rest = trimmedEnd(line.sliced(indent.end));
    if (indent.columns > 3 || rest.isEmpty() || (rest[0] != u'=' && rest[0] != u'-'))
        return false;
    return runLength(rest, 0, rest[0], rest.size()) == rest.size();
}

// `state` is what the line before left (Start for the first line). `next` is the following line,
// or a null view when there is none, and only table rows and setext headings look at it. The
// result is the spans, the prose runs and the state for the next line.
ScannedLine scanLine(QStringView s, int state, QStringView next)
{
    Scanner scan(s);
    const qsizetype n = s.size();
    int kind = kindOf(state);
    int out = Text;

    // The constructs that continue from the line before.
    switch (kind) {
    case Fence: {
        // Fence lines are code until a closer: at most three columns of indent, then only the
        // opening character, at least as many as opened it. A four-backtick fence is not closed by
        // three backticks, and a tilde fence never by backticks. These lines give no prose runs.
        const QChar fence = state & kTildeBit ? u'~' : u'`';
        const qsizetype length = (state >> kFenceShift) & kMaxFence;
        const Indent indent = indentOf(s);
        const QStringView rest = trimmedEnd(s.sliced(indent.end));
        if (indent.columns <= 3 && rest.size() >= qMin<qsizetype>(length, kMaxFence)
            && runLength(rest, 0, fence, rest.size()) == rest.size()) {
            scan.add(0, n, SpanKind::Markup);
            out = Blank;
        } else {
            scan.add(0, n, SpanKind::Code);
            // The state passes on unchanged, with the fence's character and length.
            out = state;
        }
        return {scan.spans, {}, out};
    }
    case Metadata:
        // A blank line ends the metadata block. A 'Key:' line gives a key and value, and any other
        // line is taken as a value continuing the last key.
        if (isBlank(s))
            return {{}, {}, Blank};
        if (const qsizetype colon = metadataColon(s); colon > 0)
            addKeyValue(scan, s, 0, colon);
        else
            scan.add(0, n, SpanKind::MetadataValue);
        return {scan.spans, proseOf(s, scan.spans), Metadata};
    case Yaml: {
        // '---' or '...' closes the front matter. Inside it a line is a '- ' entry, an indented
        // 'key: value', or a plain value; the values are prose.
        const QStringView trimmed = trimmedEnd(s);
        if (trimmed == u"---" || trimmed == u"...") {
            scan.add(0, n, SpanKind::Markup);
            return {scan.spans, {}, Blank};
        }
        const Indent indent = indentOf(s);
        if (startsWithAt(s, indent.end, u"- ")) {
            scan.add(indent.end, 1, SpanKind::Markup);
            scan.add(indent.end + 2, n - indent.end - 2, SpanKind::MetadataValue);
        } else if (const qsizetype colon = metadataColon(s.sliced(indent.end)); colon > 0) {
            addKeyValue(scan, s, indent.end, indent.end + colon);
        } else {
            scan.add(0, n, SpanKind::MetadataValue);
        }
        return {scan.spans, proseOf(s, scan.spans), Yaml};
    }
    case Start:
        // Only Start may open front matter with '---' or metadata with 'Key:'. Otherwise the line
        // is read as if after a blank line, so an indented first line is code.
        if (trimmedEnd(s) == u"---") {
            scan.add(0, n, SpanKind::Markup);
            return {scan.spans, {}, Yaml};
        }
        if (const qsizetype colon = metadataColon(s); colon > 0) {
            addKeyValue(scan, s, 0, colon);
            return {scan.spans, proseOf(s, scan.spans), Metadata};
        }
        kind = Blank;
        break;
    case MathDollar:
    case MathBracket:
    case HtmlComment: {
        // Display math and an HTML comment last until the first occurrence of their closer
        // anywhere on the line. Before it everything is math or Html; after it the line is scanned
        // inline and may open another. With no closer the whole line is inside and the state
        // passes on.
        const QStringView closer = kind == MathDollar ? QStringView(u"$$")
            : kind == MathBracket                     ? QStringView(u"\\\\]")
                                                      : QStringView(u"-->");
        const SpanKind inside = kind == HtmlComment ? SpanKind::Html : SpanKind::Math;
        const qsizetype close = s.indexOf(closer);
        if (close < 0) {
            scan.add(0, n, inside);
            return {scan.spans, {}, state};
        }
        if (kind == HtmlComment) {
            scan.add(0, close + closer.size(), SpanKind::Html);
        } else {
            scan.add(0, close, SpanKind::Math);
            scan.add(close, closer.size(), SpanKind::Markup);
        }
        int open = -1;
        scan.scanInline(close + closer.size(), n, &open);
        return {scan.spans, proseOf(s, scan.spans), open >= 0 ? open : Text};
    }
    default:
        break;
    }

    // Start arrives here as Blank; Text, List, Blank, ListBlank and Code go to scanBlock with
    // their own kind.
    out = scanBlock(scan, s, kind, next);
    return {scan.spans, proseOf(s, scan.spans), out};
}
