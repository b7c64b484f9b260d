#include "converter.h"

#include "htmlwriter.h"
#include "prepass.h"
#include "text.h"
#include "transclusion.h"
#include "treememory.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory_resource>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mmd {

namespace {

bool startsWithNoCase(const std::string &text, size_t at, std::string_view word)
{
    if (text.size() < at + word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != word[i])
            return false;
    }
    return true;
}

// The page's own look, so that a document without a stylesheet of its own reads well.
constexpr std::string_view kStyle = R"(<style>
html {
  color: #1f1d1a;
  background: #fdfcf9;
  font-family: "Charter", "Bitstream Charter", "Georgia", "DejaVu Serif", serif;
  font-size: 17px;
  line-height: 1.6;
}
body {
  max-width: 40em;
  margin: 0 auto;
  padding: 2em 1.5em 4em;
  overflow-wrap: break-word;
  hyphens: auto;
}
h1, h2, h3, h4, h5, h6 {
  font-family: "Source Sans Pro", "Helvetica Neue", "DejaVu Sans", "Liberation Sans", sans-serif;
  line-height: 1.25;
  margin: 1.6em 0 0.5em;
}
h1 { font-size: 1.9em; }
h2 { font-size: 1.45em; }
h3 { font-size: 1.2em; }
h4, h5, h6 { font-size: 1em; }
h6 { font-weight: normal; font-style: italic; }
p, ul, ol, dl, blockquote, pre, table, figure { margin: 0 0 1em; }
ul, ol { padding-left: 1.6em; }
li > ul, li > ol { margin-bottom: 0; }
dt { font-weight: bold; }
dd { margin-left: 1.6em; }
a { color: #1d5a8c; }
a:visited { color: #5b3a86; }
blockquote {
  margin-left: 0;
  padding: 0 1em;
  border-left: 3px solid #d8d3c8;
  color: #58544c;
}
hr { border: none; border-top: 1px solid #d8d3c8; margin: 2em 0; }
img { max-width: 100%; height: auto; }
figure { text-align: center; }
figcaption { font-size: 0.9em; color: #58544c; }
code, pre, kbd, samp {
  font-family: "DejaVu Sans Mono", "Liberation Mono", "Menlo", "Consolas", monospace;
  font-size: 0.86em;
}
code { background: #f1eee7; padding: 0.1em 0.25em; border-radius: 3px; }
pre {
  background: #f1eee7;
  padding: 0.8em 1em;
  border-radius: 4px;
  overflow-x: auto;
  line-height: 1.45;
}
pre code { background: none; padding: 0; font-size: 1em; white-space: pre; }
table {
  border-collapse: collapse;
  display: block;
  overflow-x: auto;
  font-variant-numeric: tabular-nums;
}
th, td { border: 1px solid #d8d3c8; padding: 0.3em 0.7em; vertical-align: top; }
th { background: #f1eee7; }
caption { font-size: 0.9em; color: #58544c; margin-bottom: 0.4em; }
.footnotes, .citations, .glossary { font-size: 0.9em; color: #3c3933; }
.footnotes hr, .citations hr, .glossary hr { margin: 2.5em 0 1em; }
a.footnote, a.citation { text-decoration: none; }
.TOC ul { list-style: none; padding-left: 1.2em; }
span.math { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 0.9em; }
ins { background: #e3f4dd; text-decoration: underline; }
del { background: #f8dcd8; }
mark { background: #fff0a8; }
span.critic.comment { background: #e4ecf7; color: #3c4f6b; }
span.critic.comment::before { content: "\2009"; }
@media print {
  html { background: none; color: black; font-size: 11pt; }
  body { max-width: none; padding: 0; }
  pre, blockquote, table, figure, tr, img { break-inside: avoid; }
  h1, h2, h3, h4, h5, h6 { break-after: avoid; break-inside: avoid; }
  /* Engines that ignore break-after (Chromium before 103) keep a heading off a page's foot
     all the same: it cannot be split, and it reaches 4em below its text without taking
     room, so a heading with less than that under it starts the next page. */
  h1::after, h2::after, h3::after, h4::after, h5::after, h6::after {
    content: ""; display: block; height: 4em; margin-bottom: -4em;
  }
  table { display: table; overflow: visible; }
}
</style>
)";

// `css` as a <style> element. "</style" inside it would end the element early and let the
// rest be read as HTML; "<\/style" means the same to CSS wherever it can stand (a string, a
// comment) and nothing to HTML.
void appendStyleElement(std::string &page, const std::string &css)
{
    page.append("<style>\n");
    size_t from = 0;
    for (;;) {
        size_t at = css.find("</", from);
        while (at != std::string::npos && !startsWithNoCase(css, at + 2, "style"))
            at = css.find("</", at + 2);
        if (at == std::string::npos)
            break;
        page.append(css, from, at - from);
        page.append("<\\/");
        from = at + 2;
    }
    page.append(css, from, std::string::npos);
    if (!css.empty() && css.back() != '\n')
        page.push_back('\n');
    page.append("</style>\n");
}

// Keys the page acts on; any other key becomes a <meta> element.
bool isPageKey(const std::string &key)
{
    static constexpr std::string_view kKeys[]
        = {"title",           "css",        "htmlheader",     "htmlfooter",     "baseheaderlevel",
           "htmlheaderlevel", "language",   "quoteslanguage", "transcludebase", "latexheader",
           "latexfooter",     "latexinput", "latexmode",      "latexconfig",    "latexbegin",
           "latexleader",     "latextitle", "latexauthor",    "odfheader",      "mmdheader",
           "mmdfooter",       "xhtmlheader"};
    for (std::string_view k : kKeys) {
        if (key == k)
            return true;
    }
    return false;
}

// "MMD Header: file" and "MMD Footer: file" name files transcluded before and after the body.
std::string withHeaderAndFooter(std::string body, const Metadata &meta)
{
    const std::string *header = meta.find("mmdheader");
    const std::string *footer = meta.find("mmdfooter");
    auto transclusion = [](const std::string &name) {
        const std::string_view n = trimmed(name);
        return n.empty() || n.find_first_of("{}\n") != std::string_view::npos
            ? std::string()
            : "{{" + std::string(n) + "}}\n\n";
    };
    if (header)
        body = transclusion(*header) + body;
    if (footer)
        body += "\n" + transclusion(*footer);
    return body;
}

cmark_parser *newParser()
{
    const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES
        | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE | CMARK_OPT_VALIDATE_UTF8;
    cmark_parser *parser = cmark_parser_new_with_mem(options, treeMemory());
    for (const char *name : {"table", "strikethrough", "autolink"}) {
        if (cmark_syntax_extension *ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, ext);
    }
    return parser;
}

// Glossary entries are numbered in the order of their terms over the whole document, before
// any text is written.
bool hasGlossary(const Document &doc)
{
    return std::any_of(doc.fragments.begin(), doc.fragments.end(), [](const Fragment &f) {
        const auto *label = std::get_if<fragment::NoteLabel>(&f);
        return label && label->kind == fragment::NoteKind::Glossary;
    });
}

// How a large document is parsed: in pieces of about `bytes`, once it is over `wholeUpTo`. The
// library's tree of a whole document takes about 30 times its text, and the library walks each
// tree several times (inlines, footnotes, autolinks, text runs), each walk as slow as the memory
// it reads when the tree is not in the processor's cache. A piece of 32 KB makes a tree of about
// a megabyte, which stays in the cache through those walks and whose memory the next piece
// reuses: the 1 MB live-preview document took 108 ms of processor time in 128 KB pieces, 77 ms
// in 32 KB pieces and about as long in 16 KB ones, whose preambles repeat more definitions.
// Documents up to 128 KB are parsed whole, as they always were. QW_MMD_PIECE_BYTES sets both
// for tests, so that small documents go through the cuts too.
struct Pieces
{
    size_t bytes;
    size_t wholeUpTo;
};

Pieces pieceSizes()
{
    if (const char *v = std::getenv("QW_MMD_PIECE_BYTES")) {
        size_t n = 0;
        const std::string_view s(v);
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (error == std::errc() && end == s.data() + s.size() && n > 0)
            return {n, n};
    }
    return {size_t(32) << 10, size_t(128) << 10};
}

// The columns of a line's indentation (a tab to the next multiple of 4); `at` is set to its
// first other character.
size_t indentOf(std::string_view line, size_t &at)
{
    size_t column = 0;
    for (at = 0; at < line.size() && (line[at] == ' ' || line[at] == '\t'); ++at)
        column = line[at] == '\t' ? column + 4 - column % 4 : column + 1;
    return column;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool containsNoCase(std::string_view text, std::string_view what)
{
    for (size_t i = 0; i + what.size() <= text.size(); ++i) {
        if (startsWithNoCase(text.substr(i), what))
            return true;
    }
    return false;
}

// Where a document is cut into pieces that the parser reads as it reads the whole: each cut is
// at the start of an ATX heading at column 0 after a blank line (such a line ends every list,
// quote and note above it), outside fenced code and the HTML blocks that go on past blank
// lines. The scan follows the opening and closing of those the way the parser does; where it
// could not tell (such a block opened at an indentation of 1-3 columns, where it may sit in a
// list item, or a tag whose kind the library's version decides), it cuts no further.
//
// Link definitions may be anywhere: each piece is read with all of the document's before it
// (see writeInPieces), so the scan gives, for each line with "]:", the labels that may be
// defined there (`labels`, with the place of their line). No cut at all (an empty list) when a
// piece could read a definition differently from the whole: a link label that does not close
// on the line of its "]:" (the scan would not find it), a footnote label defined twice, with
// non-ASCII letters (the library compares labels case-folded) or not at a line's start, or a
// bare carriage return (a line break to the parser).
class Cutter
{
public:
    struct Label
    {
        size_t at; // the start of its line
        std::string text; // as written between the brackets
        bool inText; // false for the pre-pass's, after the text
        // The lines [from, to) the parser reads as on their own, the label's line among them:
        // from a line at the left margin after a blank one, outside fences and HTML blocks
        // (where no block is open), to the next blank line. npos when not known.
        size_t from = std::string_view::npos;
        size_t to = std::string_view::npos;
    };

    // `end`: where the definitions the pre-pass adds after the text begin (never cut there).
    static std::vector<size_t> cuts(std::string_view text, size_t end, size_t pieceBytes,
                                    std::vector<Label> &labels)
    {
        Cutter c;
        if (text.find('\r') != std::string_view::npos)
            return {};
        std::vector<size_t> cuts;
        size_t last = 0;
        size_t from = std::string_view::npos; // the open run of lines read on their own
        size_t first = 0; // its first label
        auto closeRun = [&](size_t to) {
            for (size_t j = first; j < labels.size(); ++j)
                labels[j].to = to;
            from = std::string_view::npos;
        };
        for (size_t i = 0; i < text.size();) {
            size_t eol = text.find('\n', i);
            if (eol == std::string_view::npos)
                eol = text.size();
            const std::string_view line = text.substr(i, eol - i);
            if (from != std::string_view::npos
                && line.find_first_not_of(" \t") == std::string_view::npos)
                closeRun(i);
            if (from == std::string_view::npos && c.m_blank && !c.m_fenceLength
                && c.m_htmlEnd.empty() && !c.m_stopped && !line.empty() && line[0] == '[') {
                from = i;
                first = labels.size();
            }
            const size_t before = labels.size();
            if (!c.definitionsAllowed(line, i, i < end, labels))
                return {};
            for (size_t j = before; j < labels.size(); ++j)
                labels[j].from = from;
            // followed after the text too, for the runs of the pre-pass's definitions
            const bool cut = c.cutsBefore(line);
            if (i < end && cut && i - last >= pieceBytes) {
                cuts.push_back(i);
                last = i;
            }
            i = eol + 1;
        }
        if (from != std::string_view::npos)
            closeRun(text.size());
        return cuts;
    }

private:
    // Adds the labels a link definition on `line` may have to `labels`; false when one cannot be
    // found on the line, or for a footnote label seen before, not ASCII or not at the start.
    bool definitionsAllowed(std::string_view line, size_t at, bool inText,
                            std::vector<Label> &labels)
    {
        const size_t colon = line.find("]:");
        if (colon == std::string_view::npos)
            return true;
        if (line.substr(0, 2) != "[^") {
            // The headings' cross-references after the text are the pre-pass's own: one it
            // wrote that the scan cannot read only leaves the whole to be parsed at once when a
            // piece refers to it (its brackets stay in the text).
            for (size_t c = colon; c != std::string_view::npos; c = line.find("]:", c + 1)) {
                std::optional<std::string_view> label = labelBefore(line, c);
                if (!label)
                    return !inText;
                if (label->empty())
                    continue;
                if ((*label)[0] == '^')
                    return !inText; // a footnote in a quote or list item
                labels.push_back({at, std::string(*label), inText});
            }
            return true;
        }
        const size_t close = line.find(']');
        if (close != colon)
            return false;
        std::string label;
        bool space = false;
        const std::string_view written = line.substr(2, close - 2);
        for (size_t j = 0; j < written.size(); ++j) {
            const char c = written[j];
            // the pre-pass's markers (a citation's label): letters without case
            if (written.substr(j, kMarkOpen.size()) == kMarkOpen
                || written.substr(j, kMarkClose.size()) == kMarkClose) {
                if (space)
                    label.push_back(' ');
                space = false;
                label.push_back(written[j + 2]); // a byte no ASCII label has
                j += kMarkOpen.size() - 1;
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80 || c == '[' || c == '\\')
                return false;
            if (c == ' ' || c == '\t') {
                space = !label.empty();
                continue;
            }
            if (space)
                label.push_back(' ');
            space = false;
            label.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return m_labels.insert(label).second;
    }

    // The text between the '[' and the ']' at `close` ("" when it is blank), or nothing when
    // the line has no such '[' (a label begun on a line before) or a bracket comes between.
    static std::optional<std::string_view> labelBefore(std::string_view line, size_t close)
    {
        auto escaped = [&](size_t j) {
            size_t n = 0;
            while (j > n && line[j - n - 1] == '\\')
                ++n;
            return n % 2 == 1;
        };
        for (size_t j = close; j-- > 0;) {
            if ((line[j] != '[' && line[j] != ']') || escaped(j))
                continue;
            if (line[j] == ']')
                return std::nullopt;
            const std::string_view label = line.substr(j + 1, close - j - 1);
            if (label.find_first_not_of(" \t") == std::string_view::npos)
                return std::string_view();
            return label;
        }
        return std::nullopt;
    }

    // Follows fences and long HTML blocks; true when a cut may come before `line`.
    bool cutsBefore(std::string_view line)
    {
        const bool afterBlank = m_blank;
        size_t at;
        const size_t indent = indentOf(line, at);
        m_blank = at == line.size();
        const std::string_view bare = line.substr(at);
        if (m_fenceLength) {
            if (indent <= 3 && closesFence(bare))
                m_fenceLength = 0;
            return false;
        }
        if (!m_htmlEnd.empty()) {
            if (containsNoCase(line, m_htmlEnd))
                m_htmlEnd = {};
            return false;
        }
        if (m_blank) {
            m_inHtml = false;
            return false;
        }
        if (indent > 3)
            return false;
        bool sure = true;
        if (opensBlock(bare, sure) || !sure) {
            // Stops where the scan cannot tell whether the parser opens the block: in a list
            // item (closed by the item's end, which the scan does not follow), or after a
            // line that began with a tag (the block is that HTML block's content when the
            // tag began one, which the parser's tag rules decide).
            if (indent > 0 || !sure || m_inHtml)
                m_stopped = true;
            return false;
        }
        if (!bare.empty() && bare[0] == '<')
            m_inHtml = true; // perhaps an HTML block that ends at a blank line
        if (m_stopped || !afterBlank || indent > 0)
            return false;
        const size_t hashes = line.find_first_not_of('#');
        if (hashes == std::string_view::npos)
            return line.size() <= 6;
        return hashes >= 1 && hashes <= 6 && (line[hashes] == ' ' || line[hashes] == '\t');
    }

    bool closesFence(std::string_view bare) const
    {
        size_t n = 0;
        while (n < bare.size() && bare[n] == m_fenceChar)
            ++n;
        return n >= m_fenceLength && bare.find_first_not_of(" \t", n) == std::string_view::npos;
    }

    // True when a fence or an HTML block that blank lines do not end starts `bare`; `sure` is
    // cleared for a start whose kind depends on the library's version.
    bool opensBlock(std::string_view bare, bool &sure)
    {
        if (!bare.empty() && (bare[0] == '`' || bare[0] == '~')) {
            const char c = bare[0];
            size_t n = 0;
            while (n < bare.size() && bare[n] == c)
                ++n;
            if (n < 3 || (c == '`' && bare.find('`', n) != std::string_view::npos))
                return false;
            m_fenceChar = c;
            m_fenceLength = n;
            return true;
        }
        if (bare.empty() || bare[0] != '<')
            return false;
        static constexpr std::string_view kRawTags[] = {"script", "pre", "style"};
        for (std::string_view tag : kRawTags) {
            if (startsWithNoCase(bare.substr(1), tag)) {
                const size_t after = 1 + tag.size();
                if (after == bare.size() || bare[after] == ' ' || bare[after] == '\t'
                    || bare[after] == '>') {
                    return htmlUntil(bare, after,
                                     tag == "script"    ? "</script>"
                                         : tag == "pre" ? "</pre>"
                                                        : "</style>");
                }
            }
        }
        if (startsWithNoCase(bare.substr(1), "textarea")) {
            sure = false; // a raw block in some versions of the library
            return false;
        }
        if (bare.substr(0, 4) == "<!--")
            return htmlUntil(bare, 4, "-->");
        if (bare.substr(0, 2) == "<?")
            return htmlUntil(bare, 2, "?>");
        if (bare.substr(0, 9) == "<![CDATA[")
            return htmlUntil(bare, 9, "]]>");
        if (bare.size() > 2 && bare[1] == '!') {
            if (bare[2] >= 'A' && bare[2] <= 'Z')
                return htmlUntil(bare, 2, ">");
            if (bare[2] >= 'a' && bare[2] <= 'z')
                sure = false; // a declaration in some versions of the library
        }
        return false;
    }

    // The block goes on up to a line with `end` (this one, after `from`, included).
    bool htmlUntil(std::string_view bare, size_t from, std::string_view end)
    {
        if (!containsNoCase(bare.substr(from), end))
            m_htmlEnd = end;
        return true;
    }

    std::unordered_set<std::string> m_labels; // footnote labels defined, as compared
    char m_fenceChar = 0;
    size_t m_fenceLength = 0; // 0: no fence open
    std::string_view m_htmlEnd; // "": no HTML block open
    bool m_blank = true; // the line before was blank (or there was none)
    bool m_inHtml = false; // a line since the last blank one began with a tag
    bool m_stopped = false; // no further cut
};

// True when a text node of the tree holds one of `chars`: a bracket is a reference the piece
// could not resolve (its definition in another piece) left as text, a caret perhaps a note's.
bool textHas(cmark_node *root, const char *chars)
{
    bool found = false;
    cmark_iter *it = cmark_iter_new(root);
    for (cmark_event_type ev; !found && (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
        cmark_node *n = cmark_iter_get_node(it);
        if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(n) == CMARK_NODE_TEXT) {
            const char *l = cmark_node_get_literal(n);
            found = l && std::strpbrk(l, chars);
        }
    }
    cmark_iter_free(it);
    return found;
}

// A link definition as read by the parser: written again before a piece, it reads the same.
struct Definition
{
    std::string label; // as written
    std::string url;
    std::string title;
};

// `text` with every ASCII punctuation character escaped, so the parser reads it back as it is
// (no entity, no closing quote or bracket); a line break in a title as a character reference,
// which keeps the definition on one line.
void appendLiteral(std::string &out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\n') {
            out.append("&#10;");
            continue;
        }
        if (std::ispunct(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            out.push_back('\\');
        out.push_back(c);
    }
}

// labelKey()'s first character for a label with other letters than ASCII
constexpr char kOtherLetters = '\x01';

std::string labelKey(std::string_view label);

// The labels a reference in `text` may have (its every text between an unescaped '[' and the
// next unescaped bracket, if a ']'), as labelKey() gives them; `all` is set when one has other
// letters than ASCII (which the library's case folding may make equal to an ASCII label).
std::unordered_set<std::string> bracketedKeys(std::string_view text, bool &all)
{
    std::unordered_set<std::string> keys;
    auto escaped = [&](size_t j) {
        size_t n = 0;
        while (j > n && text[j - n - 1] == '\\')
            ++n;
        return n % 2 == 1;
    };
    size_t open = std::string_view::npos;
    // byte by byte: find_first_of() looks each byte up in its set with a call of its own
    for (size_t j = 0; j < text.size(); ++j) {
        if ((text[j] != '[' && text[j] != ']') || escaped(j))
            continue;
        if (text[j] == '[') {
            open = j;
            continue;
        }
        if (open == std::string_view::npos)
            continue;
        const std::string_view label = text.substr(open + 1, j - open - 1);
        open = std::string_view::npos;
        if (std::any_of(label.begin(), label.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            all = true;
        else
            keys.insert(labelKey(label));
    }
    return keys;
}

// How the parser compares labels, for ASCII ones: case folded, blanks collapsed. A label with
// other letters is kept as written (two spellings of one label are both kept, in order, and the
// parser takes the first, as it would).
std::string labelKey(std::string_view label)
{
    std::string key;
    bool blank = false;
    for (const char c : label) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return kOtherLetters + std::string(label);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            blank = !key.empty();
            continue;
        }
        if (blank)
            key.push_back(' ');
        blank = false;
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

// The link definitions a piece makes, found by asking the parser: the piece is read with a
// paragraph "[label][]" after it for each label the scan found, and the link each one becomes
// (or not) tells whether the label is defined there and how. Nothing when those paragraphs
// were not read as written, each on its own line (the piece ends in an open block that took
// some).
std::optional<std::vector<Definition>> definitionsOf(std::string_view piece,
                                                     const std::vector<std::string> &labels)
{
    std::string text(piece);
    text.append("\n\n");
    const int firstLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const std::string &label : labels) {
        text.push_back('[');
        text.append(label);
        text.append("][]\n\n");
    }
    cmark_parser *parser = newParser();
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node *root = cmark_parser_finish(parser);
    std::vector<Definition> found;
    bool ok = true;
    // the library moves footnote definitions to the end
    cmark_node *n = cmark_node_last_child(root);
    while (n && cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION)
        n = cmark_node_previous(n);
    for (size_t k = labels.size(); ok && k-- > 0; n = cmark_node_previous(n)) {
        cmark_node *first = n ? cmark_node_first_child(n) : nullptr;
        ok = first && cmark_node_get_type(n) == CMARK_NODE_PARAGRAPH
            && cmark_node_get_start_line(n) == firstLine + 2 * static_cast<int>(k);
        if (!ok)
            break;
        if (cmark_node_get_type(first) == CMARK_NODE_LINK) {
            found.push_back({labels[k], cmark_node_get_url(first), cmark_node_get_title(first)});
            ok = found.back().url.find_first_of("\r\n") == std::string::npos
                && found.back().title.find('\r') == std::string::npos;
        } else {
            const char *literal = cmark_node_get_literal(first);
            ok = cmark_node_get_type(first) == CMARK_NODE_TEXT && literal && literal[0] == '[';
        }
    }
    cmark_node_free(root);
    cmark_parser_free(parser);
    if (!ok)
        return std::nullopt;
    std::reverse(found.begin(), found.end());
    return found;
}

// The bytes of a plain link definition's address: printable ASCII other than the characters
// the parser reads as escapes, entities, nesting, a pointed address or a title.
constexpr auto kNotPlainAddress = byteSet("\\&()<>\"'");
bool isPlainAddressByte(char c)
{
    return c > 0x20 && c < 0x7f && !kNotPlainAddress[static_cast<unsigned char>(c)];
}

// definitionsOf() without the parser, for a run of lines that each are a plain link definition
// "[label]: address" (the cross-references the pre-pass writes for every heading are thousands
// of these): an ASCII label of no more than kMaxPlainLabel bytes, without brackets or
// backslashes and not a note's ("^"), and an address of isPlainAddressByte() bytes, blanks
// after it and nothing else. The parser reads such a run from its start (the Cutter's runs
// begin where no block is open) as definitions only, the first of a label winning, and
// "[label][]" after it as a link to that definition's address with no title. Nothing when a
// line is of another kind, or when the links could use up the allowance for text made by
// references that versions of the library after Debian 12's 0.29.0.gfm.6 give a parser (the
// larger of its input's size and 100000 bytes, the addresses and titles of the links it
// resolves counted): definitionsOf() then asks the parser.
constexpr size_t kMaxPlainLabel = 900; // the parser takes labels of up to 999 bytes

// The most text the references a parser resolves may make, for `fed` bytes given to it (see
// above): the larger of the two.
size_t linkAllowance(size_t fed)
{
    return std::max(fed, size_t(100000));
}

struct PlainLine
{
    std::string_view label;
    std::string_view address;
};

// The lines of `run` as plain link definitions, or nothing when one is not.
std::optional<std::vector<PlainLine>> plainLines(std::string_view run)
{
    std::vector<PlainLine> lines;
    for (size_t i = 0; i < run.size();) {
        size_t eol = run.find('\n', i);
        if (eol == std::string_view::npos)
            eol = run.size();
        const std::string_view line = run.substr(i, eol - i);
        i = eol + 1;
        const size_t close = line.find(']');
        if (line.size() < 4 || line[0] != '[' || close == std::string_view::npos || close < 2
            || close > kMaxPlainLabel || line[1] == '^' || close + 1 >= line.size()
            || line[close + 1] != ':')
            return std::nullopt;
        const std::string_view label = line.substr(1, close - 1);
        bool blank = true;
        for (const char c : label) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80 || (b < 0x20 && c != '\t') || b == 0x7f || c == '[' || c == '\\')
                return std::nullopt;
            blank = blank && (c == ' ' || c == '\t');
        }
        if (blank)
            return std::nullopt;
        size_t at = line.find_first_not_of(" \t", close + 2);
        if (at == std::string_view::npos)
            return std::nullopt;
        const size_t start = at;
        while (at < line.size() && isPlainAddressByte(line[at]))
            ++at;
        if (at == start || line.find_first_not_of(" \t", at) != std::string_view::npos)
            return std::nullopt;
        lines.push_back({label, line.substr(start, at - start)});
    }
    return lines;
}

std::optional<std::vector<Definition>> plainDefinitions(std::string_view run,
                                                        const std::vector<std::string> &labels)
{
    const std::optional<std::vector<PlainLine>> lines = plainLines(run);
    if (!lines)
        return std::nullopt;
    std::unordered_map<std::string, std::string_view> addressOf; // by labelKey()
    for (const PlainLine &line : *lines)
        addressOf.try_emplace(labelKey(line.label), line.address);
    size_t fed = run.size() + 2; // what definitionsOf() gives the parser
    size_t resolved = 0;
    std::vector<Definition> found;
    for (const std::string &label : labels) {
        fed += label.size() + 5;
        const auto it = addressOf.find(labelKey(label));
        if (it == addressOf.end())
            return std::nullopt;
        resolved += it->second.size();
        found.push_back({label, std::string(it->second), {}});
    }
    if (resolved > linkAllowance(fed))
        return std::nullopt;
    return found;
}

// definitionsOf() each run of lines of `labels` (in order), or nothing when a label is in no
// run or a run's answer does not hold.
std::optional<std::vector<Definition>> definitionsInRuns(std::string_view markdown,
                                                         std::span<const Cutter::Label> labels)
{
    std::vector<Definition> all;
    for (size_t i = 0; i < labels.size();) {
        const size_t from = labels[i].from;
        const size_t to = labels[i].to;
        if (from == std::string_view::npos || to == std::string_view::npos || to <= from)
            return std::nullopt;
        std::vector<std::string> asked;
        std::unordered_set<std::string> seen;
        for (; i < labels.size() && labels[i].from == from; ++i) {
            if (seen.insert(labels[i].text).second)
                asked.push_back(labels[i].text);
        }
        std::optional<std::vector<Definition>> found
            = plainDefinitions(markdown.substr(from, to - from), asked);
        if (!found)
            found = definitionsOf(markdown.substr(from, to - from), asked);
        if (!found)
            return std::nullopt;
        all.insert(all.end(), found->begin(), found->end());
    }
    return all;
}

// The body from the text parsed in the pieces `cuts` makes; nothing when a piece could not
// resolve a reference (the whole is then parsed at once).
//
// The parser resolves a reference against the definitions of the whole text, the first of a
// label winning. So the definitions of every piece (`labels`: where the scan saw them) are
// collected first, each piece read on its own, and each piece is then read after all of them,
// in the document's order: the first written is the one the whole would take, its own among
// them. A definition writes nothing, and one before the piece's first line (a heading at the
// left margin after a blank line, or the text's start) leaves its blocks as they were.
//
// The headings' cross-references that end the text (from `referencesAt`) are thousands of
// definitions in a long document. When they are plain (plainDefinitions()) and read as one run,
// the last piece is read without them: they write nothing, and what the piece refers to among
// them comes before it like the other pieces' definitions.
std::optional<std::string> writeInPieces(const std::string &markdown, size_t referencesAt,
                                         const std::vector<size_t> &cuts,
                                         std::span<const Cutter::Label> labels, Document &doc)
{
    struct Written
    {
        std::string key;
        std::string line; // as written before a piece; for a cross-reference, once it is used
        size_t madeBytes; // the text a link to it makes: its address and title
        PlainLine plain; // a cross-reference's
    };
    // In a deque, whose elements stay where they are: definitionOfKey's keys are theirs.
    std::deque<Written> definitions;
    // Each key's first definition, which the parser takes: what a piece that uses the key needs.
    // Its entries (a 10 MB document's headings make some 40000) come from one arena, freed at
    // once rather than one by one from all over the heap.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_map<std::string_view, size_t> definitionOfKey {&arena};
    auto add = [&](Written written) {
        if (definitionOfKey.count(written.key))
            return;
        definitions.push_back(std::move(written));
        definitionOfKey.emplace(definitions.back().key, definitions.size() - 1);
    };
    auto lineOf = [](std::string_view label, std::string_view url, std::string_view title) {
        std::string line;
        line.push_back('[');
        line.append(label);
        line.append("]: <");
        appendLiteral(line, url);
        line.push_back('>');
        if (!title.empty()) {
            line.append(" \"");
            appendLiteral(line, title);
            line.push_back('"');
        }
        line.push_back('\n');
        return line;
    };
    auto keep = [&](const std::vector<Definition> &found) {
        for (const Definition &d : found) {
            add({labelKey(d.label),
                 lineOf(d.label, d.url, d.title),
                 d.url.size() + d.title.size(),
                 {}});
        }
    };

    // The cross-references at the end, when they can be left out of the last piece: read as
    // plainDefinitions() reads them, and written out for the pieces that use them only. Each
    // label is asked once, so the links all resolve as long as their addresses cannot exceed
    // the parser's input (see plainDefinitions()).
    size_t textEnd = markdown.size();
    std::optional<std::vector<PlainLine>> references;
    {
        size_t first = labels.size();
        while (first > 0 && labels[first - 1].at >= referencesAt)
            --first;
        const std::span<const Cutter::Label> tail = labels.subspan(first);
        const bool oneRun = referencesAt < markdown.size() && !tail.empty()
            && std::all_of(tail.begin(), tail.end(), [&](const Cutter::Label &label) {
                                return label.from == referencesAt && label.to == markdown.size();
                            });
        if (oneRun) {
            const std::string_view run = std::string_view(markdown).substr(referencesAt);
            references = plainLines(run);
            size_t longest = 0;
            for (const PlainLine &line : references ? *references : std::vector<PlainLine>())
                longest = std::max(longest, line.address.size());
            if (references && longest * references->size() > linkAllowance(run.size()))
                references.reset();
        }
        if (references) {
            textEnd = referencesAt;
            labels = labels.first(first);
        }
    }

    for (size_t k = 0, l = 0; k <= cuts.size() && l < labels.size(); ++k) {
        const size_t from = k == 0 ? 0 : cuts[k - 1];
        const size_t to = k == cuts.size() ? textEnd : cuts[k];
        std::vector<std::string> asked;
        std::unordered_set<std::string> seen;
        bool inText = false;
        const size_t firstLabel = l;
        for (; l < labels.size() && labels[l].at < to; ++l) {
            inText = inText || labels[l].inText;
            if (seen.insert(labels[l].text).second)
                asked.push_back(labels[l].text);
        }
        if (asked.empty())
            continue;
        // Each run of lines read on their own is asked apart (a small text); the whole piece
        // when a label is outside such a run or a run's answer does not hold.
        std::optional<std::vector<Definition>> found
            = definitionsInRuns(markdown, labels.subspan(firstLabel, l - firstLabel));
        if (!found)
            found = definitionsOf(std::string_view(markdown).substr(from, to - from), asked);
        // A block open at the text's end (a fence, a comment) that took the paragraphs asking
        // also took the pre-pass's definitions after the text: they define nothing then.
        if (!found && inText)
            return std::nullopt;
        if (found)
            keep(*found);
    }
    if (references) {
        for (const PlainLine &line : *references)
            add({labelKey(line.label), {}, line.address.size(), line});
    }

    // Each piece looks up the keys it uses rather than every definition for each piece (a
    // document's headings alone make thousands of definitions, and a large one a hundred pieces).
    std::vector<size_t> always; // labels with other letters than ASCII
    for (size_t d = 0; d < definitions.size(); ++d) {
        const std::string &key = definitions[d].key;
        if (!key.empty() && key[0] == kOtherLetters)
            always.push_back(d);
    }
    // The definitions the text from `from` to `to` may refer to, in the document's order; a label
    // with other letters than ASCII may be referred to by ASCII ones ("STRASSE"), so always.
    // `madeBytes` is set to the most text a link to one of them makes.
    // With `every`, all of the document's definitions.
    auto preambleOf = [&](size_t from, size_t to, size_t &madeBytes, bool every = false) {
        std::string preamble;
        madeBytes = 0;
        if (definitions.empty())
            return preamble;
        bool all = every;
        const std::unordered_set<std::string> used = every
            ? std::unordered_set<std::string>()
            : bracketedKeys(std::string_view(markdown).substr(from, to - from), all);
        std::vector<size_t> chosen;
        if (all) {
            chosen.resize(definitions.size());
            for (size_t d = 0; d < definitions.size(); ++d)
                chosen[d] = d;
        } else {
            chosen = always;
            for (const std::string &key : used) {
                // a key of other letters is among `always`; an empty one defines nothing
                if (auto it = definitionOfKey.find(key);
                    it != definitionOfKey.end() && !key.empty() && key[0] != kOtherLetters)
                    chosen.push_back(it->second);
            }
            std::sort(chosen.begin(), chosen.end());
        }
        for (const size_t d : chosen) {
            Written &w = definitions[d];
            if (w.line.empty())
                w.line = lineOf(w.plain.label, w.plain.address, {});
            preamble.append(w.line);
            madeBytes = std::max(madeBytes, w.madeBytes);
        }
        if (!preamble.empty())
            preamble.push_back('\n');
        return preamble;
    };
    // A page of prose is about 2.3 times its text (the 10 MB benchmark document's is 23 MB):
    // room for it at once spares the copies a growing page makes of itself, each into fresh
    // memory (16 MB and more at 10 MB). Room not used is address space only.
    PieceWriter writer(doc, markdown.size() / 2 * 5);
    const auto closers = [&](std::string_view text) {
        return static_cast<size_t>(std::count(text.begin(), text.end(), ']'));
    };
    // Whether the links of the text from `from` to `to` after `preamble` cannot make more text
    // than the library lets a parser's links make (linkAllowance()).
    const auto withinAllowance
        = [&](const std::string &preamble, size_t from, size_t to, size_t madeBytes) {
              const size_t links
                  = closers(preamble) + closers(std::string_view(markdown).substr(from, to - from));
              const size_t fed = preamble.size() + (to - from);
              return !madeBytes || links <= linkAllowance(fed) / madeBytes;
          };
    const auto read = [&](const std::string &preamble, size_t from, size_t to) {
        cmark_parser *parser = newParser();
        if (!preamble.empty())
            cmark_parser_feed(parser, preamble.data(), preamble.size());
        cmark_parser_feed(parser, markdown.data() + from, to - from);
        cmark_node *root = cmark_parser_finish(parser);
        cmark_parser_free(parser);
        return root;
    };
    size_t readAgain = 0; // the bytes of the pieces read a second time, their preambles with them
    for (size_t k = 0; k <= cuts.size(); ++k) {
        const size_t from = k == 0 ? 0 : cuts[k - 1];
        size_t to = k == cuts.size() ? textEnd : cuts[k];
        size_t madeBytes = 0;
        std::string preamble = preambleOf(from, to, madeBytes);
        // Newer versions of the library limit what the links make (see withinAllowance):
        // without the cross-references the last piece is given less. When its links might reach
        // the limit, it reads them as before.
        if (to < markdown.size() && k == cuts.size()
            && !withinAllowance(preamble, from, to, madeBytes)) {
            to = markdown.size();
            preamble = preambleOf(from, to, madeBytes);
        }
        cmark_node *root = read(preamble, from, to);
        bool ok = true;
        if (textHas(root, "[]")) {
            // A bracket left as text: a reference whose definition the piece was not given, or
            // one no definition makes a link (an unfinished one as it is typed, "[sic]"). Read
            // with every definition of the document, as the whole is, the piece's brackets are
            // the whole's: unless one is a note's reference (its note is in another piece), or
            // the links could pass the library's limit. Past the document's own size in
            // pieces read again, the whole is read at once instead.
            cmark_node_free(root);
            root = nullptr;
            preamble = preambleOf(from, to, madeBytes, true);
            readAgain += preamble.size() + (to - from);
            ok = readAgain <= markdown.size() && withinAllowance(preamble, from, to, madeBytes);
            if (ok) {
                root = read(preamble, from, to);
                ok = !textHas(root, "^");
            }
        }
        ok = ok && writer.write(root);
        if (root)
            cmark_node_free(root);
        if (!ok)
            return std::nullopt;
    }
    return writer.finish();
}

// `text` as normalizedInput() gives it; `latin1` when it was read as Latin-1.
Converted convertText(std::string text, bool latin1, const std::string &folder, Format format)
{
    Converted c;
    c.doc.folder = folder;
    c.doc.format = format;
    if (latin1)
        c.doc.warnings.push_back("the file is not UTF-8 encoded; it was read as Latin-1");
    // Each stage's text is dropped once the next is made: at 10 MB every copy of the whole
    // text costs as much as the input.
    text.erase(0, readMetadata(text, c.doc.meta));
    std::string body = substituteVariables(
        transclude(withHeaderAndFooter(std::move(text), c.doc.meta), c.doc), c.doc);
    size_t definitionsAt = 0, referencesAt = 0;
    std::string markdown = prepare(body, c.doc, &definitionsAt, &referencesAt);
    std::string().swap(body);

    cmark_gfm_core_extensions_ensure_registered();
    // A large document is parsed in pieces, each piece's tree freed before the next is made.
    std::optional<std::string> html;
    size_t pieces = 1;
    if (const Pieces sizes = pieceSizes();
        markdown.size() > sizes.wholeUpTo && !hasGlossary(c.doc)) {
        std::vector<Cutter::Label> labels;
        const std::vector<size_t> cuts = Cutter::cuts(markdown, definitionsAt, sizes.bytes, labels);
        if (!cuts.empty() && (html = writeInPieces(markdown, referencesAt, cuts, labels, c.doc)))
            pieces = cuts.size() + 1;
    }
    if (html) {
        c.body = std::move(*html);
    } else {
        cmark_parser *parser = newParser();
        cmark_parser_feed(parser, markdown.data(), markdown.size());
        std::string().swap(markdown); // the parser holds each block's text itself
        cmark_node *root = cmark_parser_finish(parser);
        c.body = writeHtml(root, c.doc);
        cmark_node_free(root);
        cmark_parser_free(parser);
    }
    if (std::getenv("QW_MMD_PIECE_BYTES")) // tests that force small pieces see how many
        c.doc.warnings.push_back("pieces: " + std::to_string(pieces));
    return c;
}

} // namespace

Converted convert(std::string_view raw, const std::string &folder, Format format)
{
    bool latin1 = false;
    std::string text = normalizedInput(raw, latin1);
    return convertText(std::move(text), latin1, folder, format);
}

Converted convert(std::string &&raw, const std::string &folder, Format format)
{
    bool latin1 = false;
    std::string text = normalizedInput(raw, latin1);
    std::string().swap(raw);
    return convertText(std::move(text), latin1, folder, format);
}

PageFrame htmlPageFrame(const Converted &converted, const std::string &fileName,
                        const std::optional<std::string> &style)
{
    const Metadata &meta = converted.doc.meta;
    PageFrame frame;
    std::string &page = frame.head;
    page.reserve(kStyle.size() + 1024);
    std::string lang = "en";
    if (const std::string *l = meta.find("language"); l && !trimmed(*l).empty())
        lang = std::string(trimmed(*l));
    page.append("<!DOCTYPE html>\n<html lang=\"");
    appendEscaped(page, lang);
    page.append("\">\n<head>\n<meta charset=\"utf-8\" />\n"
                "<meta name=\"generator\" content=\"Quillweave multimarkdown\" />\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n");
    for (const Metadata::Entry &e : meta.entries) {
        const std::string key = normalKey(e.key);
        if (isPageKey(key))
            continue;
        std::string value = e.value;
        for (const std::string &item : e.items)
            value += (value.empty() ? "" : ", ") + item;
        page.append("<meta name=\"");
        appendEscaped(page, key);
        page.append("\" content=\"");
        appendEscaped(page, value);
        page.append("\" />\n");
    }
    std::string title;
    if (const std::string *t = meta.find("title"))
        title = std::string(trimmed(*t));
    page.append("<title>");
    appendEscaped(page, title.empty() ? fileName : title);
    page.append("</title>\n");
    const std::vector<std::string> documentCss = meta.values("css");
    if (style && documentCss.empty())
        appendStyleElement(page, *style);
    else
        page.append(kStyle);
    for (const std::string &css : documentCss) {
        page.append("<link rel=\"stylesheet\" href=\"");
        appendEscaped(page, trimmed(css));
        page.append("\" />\n");
    }
    for (const char *key : {"htmlheader", "xhtmlheader"}) {
        for (const std::string &header : meta.values(key)) {
            page.append(header);
            page.push_back('\n');
        }
    }
    page.append("</head>\n<body>\n");
    for (const std::string &footer : meta.values("htmlfooter")) {
        frame.tail.append(footer);
        frame.tail.push_back('\n');
    }
    frame.tail.append("</body>\n</html>\n");
    return frame;
}

std::string htmlPage(const Converted &converted, const std::string &fileName,
                     const std::optional<std::string> &style)
{
    const PageFrame frame = htmlPageFrame(converted, fileName, style);
    std::string page;
    page.reserve(frame.head.size() + converted.body.size() + frame.tail.size());
    page.append(frame.head);
    page.append(converted.body);
    page.append(frame.tail);
    return page;
}

} // namespace mmd
