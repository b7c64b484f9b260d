#include "prepass.h"

#include "rawsource.h"
#include "terms.h"
#include "text.h"
#include "verbatim.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace mmd {

std::string Document::mark(Fragment fragment)
{
    fragments.push_back(std::move(fragment));
    std::string m(kMarkOpen);
    m.append(std::to_string(fragments.size() - 1));
    m.append(kMarkClose);
    return m;
}

namespace {

constexpr int kInlineNoteRounds = 4; // inline notes inside inline notes, this deep
constexpr size_t kMaxDestination = 2000; // an address with attributes is looked for this far
constexpr size_t kMaxTerms = 16; // terms over one definition, at most
constexpr size_t kMaxHeaderRows = 16; // rows of a table's header, at most
constexpr size_t kLongParagraph = 16384; // bytes; see splitLongParagraph()
constexpr size_t kMarksPerParagraph = 512;

bool isBlank(std::string_view line)
{
    return trimmed(line).empty();
}

bool startsWith(std::string_view s, std::string_view p)
{
    return s.substr(0, p.size()) == p;
}

std::string_view withoutIndent(std::string_view line, size_t upTo = 3)
{
    size_t i = 0;
    while (i < line.size() && i < upTo && line[i] == ' ')
        ++i;
    return line.substr(i);
}

// "[#key]: text" -> key and text; false when the line is not a definition of that kind.
bool splitDefinition(std::string_view line, char kind, std::string_view &key,
                     std::string_view &text)
{
    line = withoutIndent(line);
    if (line.size() < 5 || line[0] != '[' || line[1] != kind)
        return false;
    const size_t close = line.find("]:");
    if (close == std::string_view::npos || close < 3)
        return false;
    key = line.substr(2, close - 2);
    if (key.find(']') != std::string_view::npos || key.find('[') != std::string_view::npos)
        return false;
    text = line.substr(close + 2);
    return true;
}

// "[anything]:" at the start of a line: a definition of any kind (link, note, citation,
// glossary entry, abbreviation), which ends the note defined above it.
bool startsDefinition(std::string_view bare)
{
    if (bare.size() < 4 || bare[0] != '[')
        return false;
    const size_t close = bare.find("]:");
    return close != std::string_view::npos && close > 1
        && bare.substr(1, close - 1).find_first_of("[]") == std::string_view::npos;
}

// "40" or "40px" -> "40": a size HTML's width and height attributes take; empty for any
// other (a percentage, another unit), which only a style can give.
std::string_view pixels(std::string_view value)
{
    if (value.size() > 2 && value.substr(value.size() - 2) == "px")
        value.remove_suffix(2);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    return value;
}

// Reads "key=value key2="v w"" from `at` up to the end of `text` or a ')' outside quotes,
// appending them to `attrs` as HTML attributes. A width or height in pixels is an attribute of
// its own without the unit (width=40px -> width="40"); in any other unit it goes into a style,
// where it is valid HTML (width=50% -> style="width:50%;"). The place it stopped, or npos when
// the text is not such a list.
size_t readAttributes(std::string_view text, size_t at, std::string &attrs)
{
    std::string style;
    size_t j = at;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n';
    };
    while (j < text.size()) {
        while (j < text.size() && blank(text[j]))
            ++j;
        if (j >= text.size() || text[j] == ')')
            break;
        const size_t keyStart = j;
        while (j < text.size() && text[j] != '=' && !blank(text[j]) && text[j] != ')')
            ++j;
        if (j >= text.size() || text[j] != '=' || j == keyStart)
            return std::string_view::npos;
        const std::string_view key = text.substr(keyStart, j - keyStart);
        ++j;
        size_t valueStart = j, valueEnd;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const char q = text[j];
            valueStart = ++j;
            while (j < text.size() && text[j] != q)
                ++j;
            valueEnd = j++;
        } else {
            while (j < text.size() && !blank(text[j]) && text[j] != ')')
                ++j;
            valueEnd = j;
        }
        std::string_view value
            = text.substr(valueStart, std::min(valueEnd, text.size()) - valueStart);
        const bool size = key == "width" || key == "height";
        if (size && pixels(value).empty()) {
            style.append(key);
            style.push_back(':');
            appendEscaped(style, value);
            style.push_back(';');
            continue;
        }
        if (size)
            value = pixels(value);
        attrs.push_back(' ');
        attrs.append(escaped(key));
        attrs.append("=\"");
        appendEscaped(attrs, value);
        attrs.push_back('"');
    }
    if (!style.empty())
        attrs.append(" style=\"" + style + "\"");
    return std::min(j, text.size());
}

// "key=value key2="v w"" -> HTML attributes; false when the text is not such a list.
bool attributesFrom(std::string_view text, std::string &attrs)
{
    return readAttributes(text, 0, attrs) == text.size() && !attrs.empty();
}

// A link definition with attributes: "[label]: url "title" key=value", blanks or tabs between
// the parts, the attributes perhaps going on over the indented lines after it:
//   [home]: https://ex.org/ class=nav
//       style="color:blue"
// `out` is set to the definition without its attributes, which are kept by address in `doc`,
// and `more` to the number of lines after in[i] it took. False when in[i] starts no such
// definition.
bool definitionWithAttributes(const std::vector<std::string_view> &in, size_t i, Document &doc,
                              std::string &out, size_t &more)
{
    const std::string_view bare = withoutIndent(in[i]);
    if (bare.empty() || bare[0] != '[' || bare.size() < 4
        || std::string_view("^#?>%").find(bare[1]) != std::string_view::npos)
        return false;
    const size_t close = bare.find("]:");
    if (close == std::string_view::npos || !startsDefinition(bare))
        return false;
    auto skipBlanks = [&](size_t j) {
        while (j < bare.size() && (bare[j] == ' ' || bare[j] == '\t'))
            ++j;
        return j;
    };
    size_t j = skipBlanks(close + 2);
    const size_t urlStart = j;
    const char urlEnd = j < bare.size() && bare[j] == '<' ? '>' : ' ';
    while (j < bare.size() && bare[j] != urlEnd && (urlEnd == '>' || bare[j] != '\t'))
        ++j;
    if (urlEnd == '>' && j < bare.size())
        ++j;
    const std::string_view url = bare.substr(urlStart, j - urlStart);
    size_t attrStart = skipBlanks(j);
    if (attrStart < bare.size()
        && (bare[attrStart] == '"' || bare[attrStart] == '\'' || bare[attrStart] == '(')) {
        const char q = bare[attrStart] == '(' ? ')' : bare[attrStart];
        const size_t end = bare.find(q, attrStart + 1);
        if (end == std::string_view::npos)
            return false;
        attrStart = end + 1;
    }
    std::string attrs;
    if (url.empty() || url == "<>"
        || (attrStart < bare.size() && !attributesFrom(bare.substr(attrStart), attrs)))
        return false;
    more = 0;
    for (size_t k = i + 1; k < in.size() && !in[k].empty()
         && (in[k].front() == ' ' || in[k].front() == '\t') && !isBlank(in[k]);
         ++k, ++more) {
        std::string further;
        if (!attributesFrom(trimmed(in[k]), further))
            break;
        attrs.append(further);
    }
    if (attrs.empty())
        return false;
    // the parser keeps the address as written, "<" and ">" aside
    doc.definitionAttributes[std::string(
        urlEnd == '>' ? url.substr(1, url.size() - (url.back() == '>' ? 2 : 1)) : url)]
        = attrs;
    out = std::string(bare.substr(0, std::min(attrStart, bare.size())));
    return true;
}

// A table's separator line: '|', '-', '=', ':', '.', '+' and blanks, with a dash or an equals
// sign, and a pipe or a colon (else it is a heading's underline or a rule).
bool isDelimiterRow(std::string_view line)
{
    line = trimmed(line);
    if (line.empty())
        return false;
    bool dash = false, pipe = false;
    for (const char c : line) {
        if (c == '-' || c == '=')
            dash = true;
        else if (c == '|')
            pipe = true;
        else if (c != ':' && c != ' ' && c != '\t' && c != '.' && c != '+')
            return false;
    }
    return dash && (pipe || line.find(':') != std::string_view::npos);
}

bool hasPipe(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '|')
            return true;
    }
    return false;
}

// "| a || b |" -> "| a |<span>| b |": each '|' right after another '|' starts a spanned cell.
std::string withSpans(std::string_view row)
{
    std::string out;
    out.reserve(row.size() + 8);
    for (size_t i = 0; i < row.size(); ++i) {
        out.push_back(row[i]);
        if (row[i] == '\\' && i + 1 < row.size()) {
            out.push_back(row[++i]);
        } else if (row[i] == '|' && i + 1 < row.size() && row[i + 1] == '|' && i > 0
                   && !isBlank(row.substr(0, i))) {
            out.append(kSpanMark);
        }
    }
    return out;
}

// The number of cells of a table row: its unescaped pipes, less a leading and a trailing one.
size_t cellCount(std::string_view row)
{
    row = trimmed(row);
    size_t pipes = 0;
    bool leading = !row.empty() && row.front() == '|', trailing = false;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\') {
            ++i;
        } else if (row[i] == '|') {
            ++pipes;
            trailing = i + 1 == row.size();
        }
    }
    if (leading)
        --pipes;
    if (trailing && pipes > 0)
        --pipes;
    return pipes + 1;
}

// The row with empty cells added up to `columns`: the parser takes a table only when its
// header row has as many cells as its separator.
std::string padded(std::string row, size_t columns, std::string_view cell = " |")
{
    size_t cells = cellCount(row);
    if (cells >= columns)
        return row;
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t'))
        row.pop_back();
    if (row.empty() || row.back() != '|' || (row.size() >= 2 && row[row.size() - 2] == '\\'))
        row.append(" |");
    for (; cells < columns; ++cells)
        row.append(cell);
    return row;
}

// The separator as the parser reads it: '=' as '-', without the '.' and '+' (wrapping marks
// for other outputs).
std::string plainSeparator(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c == '=')
            out.push_back('-');
        else if (c != '.' && c != '+')
            out.push_back(c);
    }
    return out;
}

// Puts `mark` at the start of the row's first cell's text.
std::string withLeadingMark(std::string row, std::string_view mark)
{
    size_t at = 0;
    while (at < row.size() && (row[at] == ' ' || row[at] == '\t'))
        ++at;
    if (at < row.size() && row[at] == '|')
        ++at;
    while (at < row.size() && (row[at] == ' ' || row[at] == '\t'))
        ++at;
    row.insert(at, mark);
    return row;
}

// "[Caption]" or "[Caption][label]" alone on a line.
bool captionLine(std::string_view line, std::string &caption, std::string &label)
{
    const std::string_view t = trimmed(line);
    if (t.size() < 3 || t.front() != '[' || t.back() != ']' || hasPipe(t)
        || std::string_view("^#?>%").find(t[1]) != std::string_view::npos)
        return false;
    std::string_view c = t.substr(1, t.size() - 2);
    const size_t split = c.find("][");
    if (split != std::string_view::npos) {
        label = std::string(c.substr(split + 2));
        c = c.substr(0, split);
    } else {
        label.clear();
    }
    if (c.find('[') != std::string_view::npos || c.find(']') != std::string_view::npos
        || label.find('[') != std::string::npos || label.find(']') != std::string::npos)
        return false;
    caption = std::string(c);
    return !trimmed(caption).empty();
}

// A line that can be a term of a definition list: text, not another block's start.
bool isTermLine(std::string_view line)
{
    if (isBlank(line) || line.front() == ' ' || line.front() == '\t')
        return false;
    const char c = line.front();
    if (c == '#' || c == '>' || c == '|' || c == '-' || c == '*' || c == '+' || c == '<' || c == '`'
        || c == '~' || c == ':' || c == '[')
        return false;
    return line.find(kMarkOpen) == std::string_view::npos || !startsWith(line, kMarkOpen);
}

// "====" or "----" under a paragraph line (whose indentation is `above`): the line makes a
// heading. Indented four or more past that line, it is code or a paragraph's text.
bool isSetextUnderline(std::string_view line, std::string_view above)
{
    const size_t indent = line.find_first_not_of(' ');
    const size_t aboveIndent = above.find_first_not_of(' ');
    if (indent == std::string_view::npos || line[indent] == '\t'
        || (indent >= 4 && (aboveIndent == std::string_view::npos || indent > aboveIndent + 3)))
        return false;
    const std::string_view t = trimmed(line);
    return !t.empty()
        && (t.find_first_not_of('=') == std::string_view::npos
            || t.find_first_not_of('-') == std::string_view::npos);
}

bool isDefinitionLine(std::string_view line)
{
    return line.size() >= 2 && line[0] == ':' && (line[1] == ' ' || line[1] == '\t');
}

// A line that goes on with the paragraph above it rather than starting another block.
bool continuesParagraph(std::string_view line)
{
    if (isBlank(line) || line.find(kMarkOpen) != std::string_view::npos)
        return false;
    const std::string_view t = withoutIndent(line);
    if (t.empty() || t.front() == '#' || t.front() == '>' || t.front() == '<' || t.front() == '|'
        || startsWith(t, "```") || startsWith(t, "~~~") || isDefinitionLine(t))
        return false;
    if ((t.front() == '-' || t.front() == '*' || t.front() == '+')
        && (t.size() == 1 || t[1] == ' ' || t[1] == '\t'))
        return false;
    size_t digits = 0;
    while (digits < t.size() && digits < 10 && std::isdigit(static_cast<unsigned char>(t[digits])))
        ++digits;
    return !(digits > 0 && digits < t.size() && (t[digits] == '.' || t[digits] == ')'));
}

bool isListItemOf(std::string_view line, std::string_view mark)
{
    return startsWith(line, "+ ") && startsWith(line.substr(2), mark);
}

// The key of a citation, glossary term or abbreviation as MultiMarkdown compares them.
std::string keyOf(std::string_view key)
{
    std::string k;
    bool blank = false;
    for (const char c : trimmed(key)) {
        if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !k.empty())
            k.push_back(' ');
        blank = false;
        k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return k;
}

// libcmark-gfm takes time quadratic in the number of emphasis marks and brackets of one
// paragraph (thousands of links among emphasis on one line take minutes). A paragraph with
// more than kMarksPerParagraph of them is cut into paragraphs of about that many, at a blank
// or line end outside brackets: no document a person writes has such a paragraph, and a
// hostile one is then converted in linear time.
std::string splitLongParagraph(std::string_view chunk)
{
    std::string out;
    out.reserve(chunk.size() + chunk.size() / 256);
    size_t marks = 0;
    long depth = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        out.push_back(c);
        if (c == '\\' && i + 1 < chunk.size()) {
            out.push_back(chunk[++i]);
            continue;
        }
        if (c == '[') {
            ++depth;
            ++marks;
        } else if (c == ']') {
            depth = depth > 0 ? depth - 1 : 0;
            ++marks;
        } else if (c == '*' || c == '_') {
            ++marks;
        } else if (c == '\n') {
            lineStart = i + 1;
        }
        if (marks < kMarksPerParagraph || depth != 0)
            continue;
        if (c == '\n') {
            // only before a line that can only continue a paragraph
            const char next = i + 1 < chunk.size() ? chunk[i + 1] : ' ';
            if (std::isalpha(static_cast<unsigned char>(next))) {
                out.push_back('\n');
                marks = 0;
            }
        } else if (c == ' ' && i - lineStart > kLongParagraph && chunk[lineStart] != '|'
                   && chunk.find('|', lineStart) > i) {
            out.append("\n\n");
            marks = 0;
        }
    }
    return out;
}

// The length of what is copied as it stands at `at`: a line that defines a link (its address
// holds no MultiMarkdown), an HTML tag or autolink, or a link's "](address)". 0 for none.
size_t verbatimRun(std::string_view s, size_t at)
{
    const char c = s[at];
    if (c == '[' && (at == 0 || s[at - 1] == '\n') && at + 1 < s.size() && s[at + 1] != '^') {
        const size_t end = s.find('\n', at);
        const std::string_view line = s.substr(at, end == s.npos ? s.npos : end - at);
        return startsDefinition(line) ? line.size() : 0;
    }
    if (c == '<' && at + 1 < s.size()
        && (std::isalpha(static_cast<unsigned char>(s[at + 1])) || s[at + 1] == '/')) {
        const size_t end = s.find_first_of(">\n", at);
        return end != s.npos && s[end] == '>' ? end + 1 - at : 0;
    }
    if (c == ']' && at + 1 < s.size() && s[at + 1] == '(') {
        size_t open = 0;
        for (size_t j = at + 1; j < s.size() && j < at + kMaxDestination; ++j) {
            if (s[j] == '\\')
                ++j;
            else if (s[j] == '(')
                ++open;
            else if (s[j] == ')' && --open == 0)
                return j + 1 - at;
        }
    }
    return 0;
}

class Prepass
{
public:
    explicit Prepass(Document &doc) : m_doc(doc) { }

    std::string run(const std::string &body);

private:
    void blockPass(const std::string &body);
    bool table(const std::vector<std::string_view> &in, size_t &i);
    void heading(std::string_view line);
    void setextHeading(std::string_view line);
    // The marker of a heading's explicit label (empty without one); registers the
    // cross-references to the heading by its text and by its label.
    std::string headingReferences(std::string_view title, const std::string &label);
    void definition(std::string_view line);
    bool markdownElement(std::string_view t);
    // A citation's or glossary entry's definition, as a footnote definition.
    void define(Fragment::Kind kind, std::string_view key, std::string_view text)
    {
        m_defined.insert(std::to_string(static_cast<int>(kind)) + keyOf(key));
        if (kind == Fragment::Kind::GlossaryLabel)
            m_glossaryTerms.add(key);
        const std::string m = labelMark(kind, key);
        emit("[^" + m + "]: " + m + std::string(trimmed(text)));
        m_inNote = true;
    }
    void emit(std::string line, bool code = false)
    {
        m_lines.push_back(std::move(line));
        m_code.push_back(code);
    }

    std::string inlinePass(const std::vector<std::string> &lines, const std::vector<bool> &code);
    std::string inlineChunk(std::string_view s);

    std::string labelMark(Fragment::Kind kind, std::string_view key);
    // "[^marker]" for a note written in place (an inline footnote, citation or glossary
    // entry); its text becomes a definition, read in a later round.
    std::string inlineNote(Fragment::Kind kind, std::string source, std::string extra,
                           std::string_view text);
    // "[^marker]" for a citation of `key`: one written in place when the key reads as text
    // (has a blank) and no definition has it.
    std::string citation(std::string_view key);
    void crossReference(std::string_view text, const std::string &id);

    Document &m_doc;
    std::vector<std::string> m_lines;
    std::vector<bool> m_code;
    std::string m_notes; // definitions of inline notes, read by the inline pass in turn
    std::string m_references; // link definitions of headings, for cross-references
    std::unordered_map<std::string, std::string> m_labels; // kind + key -> marker
    std::unordered_set<std::string> m_defined; // kind + key of each citation and glossary entry
    std::unordered_set<std::string> m_footnotes; // keys of the footnotes defined by [^key]:
    bool m_inNote = false;
    TermIndex m_glossaryTerms {false}; // defined terms, linked where they stand in the text // the
                                       // last lines are a note's definition, not yet ended
    // Open <tag markdown="1"> elements, innermost last, each with the number of elements of
    // its name opened inside it (raw HTML) and not yet closed.
    struct MarkdownElement
    {
        std::string name;
        size_t nested = 0;
    };
    std::vector<MarkdownElement> m_markdownElements;
};

std::string Prepass::labelMark(Fragment::Kind kind, std::string_view key)
{
    const std::string k = std::to_string(static_cast<int>(kind)) + keyOf(key);
    auto it = m_labels.find(k);
    if (it != m_labels.end())
        return it->second;
    Fragment f {kind, {}, std::string(key), std::string(trimmed(key))};
    const std::string m = m_doc.mark(std::move(f));
    m_labels.emplace(k, m);
    return m;
}

std::string Prepass::inlineNote(Fragment::Kind kind, std::string source, std::string extra,
                                std::string_view text)
{
    const std::string m = m_doc.mark({kind, {}, std::move(source), std::move(extra)});
    m_notes.append("\n[^" + m + "]: " + m);
    m_notes.append(trimmed(text));
    m_notes.push_back('\n');
    return "[^" + m + "]";
}

std::string Prepass::citation(std::string_view key)
{
    // [#key;] cites in the running text ("as Jones showed"); the page marks it alike
    if (key.size() > 1 && key.back() == ';')
        key.remove_suffix(1);
    if (key.find_first_of(" \t\n") != std::string_view::npos
        && !m_defined.count(std::to_string(static_cast<int>(Fragment::Kind::CitationLabel))
                            + keyOf(key)))
        return inlineNote(Fragment::Kind::CitationLabel, std::string(key),
                          std::string(trimmed(key)), key);
    return "[^" + labelMark(Fragment::Kind::CitationLabel, key) + "]";
}

void Prepass::crossReference(std::string_view text, const std::string &id)
{
    text = trimmed(text);
    if (text.empty() || id.empty() || text.size() > 500 || text.find('[') != text.npos
        || text.find(']') != text.npos || text.find(kMarkOpen) != text.npos)
        return;
    m_references.push_back('[');
    m_references.append(text);
    m_references.append("]: #");
    m_references.append(id);
    m_references.push_back('\n');
}

// Splits an explicit " [label]" off the end of a heading's text.
std::string_view withoutLabel(std::string_view title, std::string &label)
{
    label.clear();
    if (title.empty() || title.back() != ']')
        return title;
    const size_t open = title.rfind('[');
    if (open != std::string_view::npos && open > 0 && title[open - 1] != ']'
        && open + 2 < title.size() && title.find(']', open) == title.size() - 1
        && std::string_view("^#?>%").find(title[open + 1]) == std::string_view::npos) {
        label = std::string(title.substr(open + 1, title.size() - open - 2));
        return trimmed(title.substr(0, open));
    }
    return title;
}

std::string Prepass::headingReferences(std::string_view title, const std::string &label)
{
    const std::string id = anchorFrom(label.empty() ? title : label);
    crossReference(title, id);
    crossReference(id, id); // [installnotes] for "Install Notes"
    // "[Big deal][]" refers to "*Big* deal" too: the text as it reads, without its marks
    if (title.find_first_of("*_`") != std::string_view::npos) {
        std::string bare;
        for (const char c : title) {
            if (c != '*' && c != '_' && c != '`')
                bare.push_back(c);
        }
        crossReference(bare, id);
    }
    if (label.empty())
        return {};
    crossReference(label, id);
    return m_doc.mark({Fragment::Kind::Label, id, " [" + label + "]", {}});
}

void Prepass::heading(std::string_view line)
{
    // "## Title [label] ##"
    std::string_view text = withoutIndent(line);
    size_t level = 0;
    while (level < text.size() && text[level] == '#')
        ++level;
    std::string_view title = trimmed(text.substr(level));
    while (!title.empty() && title.back() == '#')
        title.remove_suffix(1);
    std::string label;
    title = withoutLabel(trimmed(title), label);
    std::string out(text.substr(0, level));
    out.push_back(' ');
    out.append(title);
    out.append(headingReferences(title, label));
    emit(std::move(out));
}

void Prepass::setextHeading(std::string_view line)
{
    // The heading's text is its paragraph: this line and the lines right above it (at most
    // kMaxTerms of them looked at, so that the pass stays linear; past that, no
    // cross-reference by its text).
    size_t top = m_lines.size();
    while (top > 0 && m_lines.size() - top <= kMaxTerms && !m_code[top - 1]
           && continuesParagraph(m_lines[top - 1]))
        --top;
    const bool whole = top == 0 || m_code[top - 1] || !continuesParagraph(m_lines[top - 1]);
    std::string label;
    const std::string_view last = withoutLabel(trimmed(line), label);
    std::string title;
    for (size_t k = top; k < m_lines.size(); ++k) {
        title.append(trimmed(m_lines[k]));
        title.push_back(' ');
    }
    title.append(last);
    std::string out(line.substr(0, line.find_first_not_of(" \t"))); // its indentation
    out.append(last);
    if (whole)
        out.append(headingReferences(title, label));
    else if (!label.empty())
        out.append(" [" + label + "]");
    emit(std::move(out));
}

// A table: header rows (none, one or several) up to its separator line, body rows up to a
// blank line, and a caption on the line just before or just after it. It is handed to the
// parser as a table of one header row: a stand-in row when it has none (its cells hold
// kNoHeaderMark), and further header rows as body rows opened by kHeaderRowMark.
bool Prepass::table(const std::vector<std::string_view> &in, size_t &i)
{
    std::string caption, captionLabel;
    size_t first = i;
    if (captionLine(in[i], caption, captionLabel)) {
        if (i > 0 && !isBlank(in[i - 1]))
            return false;
        first = i + 1;
    }
    if (first >= in.size() || !hasPipe(in[first]))
        return false;
    size_t sep = first;
    while (sep < in.size() && sep - first <= kMaxHeaderRows && !isBlank(in[sep]) && hasPipe(in[sep])
           && !isDelimiterRow(in[sep]))
        ++sep;
    if (sep >= in.size() || !isDelimiterRow(in[sep]))
        return false;
    if (sep == first) {
        // without a header: it must open a block and have a row
        if ((first > 0 && !isBlank(in[first - 1]) && first == i) || sep + 1 >= in.size()
            || isBlank(in[sep + 1]) || !hasPipe(in[sep + 1]))
            return false;
    }
    // Body rows up to a blank line; one blank line and more rows (not the header of another
    // table) open another section of the body.
    size_t end = sep + 1;
    std::vector<size_t> sections;
    for (;;) {
        while (end < in.size() && !isBlank(in[end]))
            ++end;
        if (end > sep + 1 && end + 1 < in.size() && !isBlank(in[end + 1]) && hasPipe(in[end + 1])
            && !isDelimiterRow(in[end + 1])
            && !(end + 2 < in.size() && isDelimiterRow(in[end + 2]))) {
            sections.push_back(++end);
            continue;
        }
        break;
    }
    bool captionAfter = false;
    if (caption.empty() && end > sep + 1 && captionLine(in[end - 1], caption, captionLabel)) {
        captionAfter = true;
        --end;
    }

    std::string separator = plainSeparator(in[sep]);
    std::string header;
    size_t columns = cellCount(separator);
    if (sep == first) {
        header = "|";
        for (size_t c = 0; c < columns; ++c) {
            header.push_back(' ');
            header.append(kNoHeaderMark);
            header.append(" |");
        }
    } else {
        header = withSpans(in[first]);
        columns = std::max(columns, cellCount(header));
        header = padded(std::move(header), columns);
        separator = padded(std::move(separator), columns, "---|");
    }
    if (!caption.empty()) {
        const std::string id = anchorFrom(captionLabel.empty() ? caption : captionLabel);
        header = withLeadingMark(
            std::move(header),
            m_doc.mark({Fragment::Kind::Caption, caption, captionAfter ? "bottom" : "", id}));
        if (!captionLabel.empty())
            crossReference(captionLabel, id);
        crossReference(caption, id);
    }
    emit(std::move(header));
    emit(std::move(separator));
    for (size_t r = first + 1; r < sep; ++r)
        emit(withLeadingMark(withSpans(in[r]), kHeaderRowMark));
    auto section = sections.begin();
    for (size_t r = sep + 1; r < end; ++r) {
        if (section != sections.end() && *section == r) {
            ++section;
            emit(withLeadingMark(withSpans(in[r]), kBodyRowMark));
        } else if (!isBlank(in[r])) {
            emit(withSpans(in[r]));
        }
    }
    if (!caption.empty())
        emit({});
    i = (captionAfter ? end + 1 : end) - 1;
    return true;
}

void Prepass::definition(std::string_view line)
{
    // Where the lines since the last blank line (or, after one blank line, the lines before
    // it) are terms, they become the list's terms.
    // Right after another definition or a term: the list goes on (and no lines are looked
    // back over, so that a long list stays linear).
    if (!m_lines.empty()
        && (isListItemOf(m_lines.back(), kDefinitionMark)
            || isListItemOf(m_lines.back(), kTermMark))) {
        emit("+ " + std::string(kDefinitionMark) + std::string(trimmed(line.substr(1))));
        return;
    }
    size_t chunkStart = m_lines.size();
    while (chunkStart > 0 && !isBlank(m_lines[chunkStart - 1]) && !m_code[chunkStart - 1]
           && m_lines.size() - chunkStart < kMaxTerms)
        --chunkStart;
    bool inList = chunkStart < m_lines.size()
        && (isListItemOf(m_lines[chunkStart], kTermMark)
            || isListItemOf(m_lines[chunkStart], kDefinitionMark));
    size_t termsStart = chunkStart, termsEnd = m_lines.size();
    if (termsStart == termsEnd && termsStart > 0) {
        // one blank line between the terms and the definition
        termsEnd = termsStart - 1;
        termsStart = termsEnd;
        while (termsStart > 0 && !isBlank(m_lines[termsStart - 1]) && !m_code[termsStart - 1]
               && termsEnd - termsStart < kMaxTerms)
            --termsStart;
        inList = termsStart < termsEnd
            && (isListItemOf(m_lines[termsStart], kTermMark)
                || isListItemOf(m_lines[termsStart], kDefinitionMark));
    }
    if (!inList) {
        bool terms = termsStart < termsEnd && termsEnd - termsStart < kMaxTerms
            && (termsStart == 0 || isBlank(m_lines[termsStart - 1]));
        for (size_t t = termsStart; terms && t < termsEnd; ++t)
            terms = isTermLine(m_lines[t]);
        if (!terms) {
            emit(std::string(line));
            return;
        }
        for (size_t t = termsStart; t < termsEnd; ++t)
            m_lines[t] = "+ " + std::string(kTermMark) + m_lines[t];
    }
    const bool afterBlank = !m_lines.empty() && isBlank(m_lines.back());
    emit("+ " + std::string(kDefinitionMark)
         + std::string(afterBlank ? kLooseDefinitionMark : std::string_view())
         + std::string(trimmed(line.substr(1))));
}

void Prepass::blockPass(const std::string &body)
{
    std::vector<std::string_view> in;
    for (size_t pos = 0; pos < body.size();) {
        size_t end = body.find('\n', pos);
        if (end == std::string::npos)
            end = body.size();
        in.emplace_back(body.data() + pos, end - pos);
        pos = end + 1;
    }
    m_lines.reserve(in.size() + 16);
    m_code.reserve(in.size() + 16);
    VerbatimLines verbatim;
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string_view line = in[i];
        const std::string_view t = trimmed(line);
        if (!m_markdownElements.empty() || t.find(" markdown=") != std::string_view::npos) {
            if (markdownElement(t))
                continue;
        }
        if (verbatim.classify(line) != VerbatimLines::Kind::Prose) {
            emit(std::string(line), true);
            continue;
        }
        const std::string_view bare = withoutIndent(line);
        // A note goes on over blank lines with its indented paragraphs; text at the margin
        // after a blank line ends it.
        if (m_inNote && !t.empty() && bare.size() == line.size() && !m_lines.empty()
            && isBlank(m_lines.back()) && !startsDefinition(bare))
            m_inNote = false;
        if (m_inNote && startsDefinition(bare))
            emit({}); // the note ends where the next definition begins
        std::string_view key, text;
        size_t more = 0;
        if (splitDefinition(line, '>', key, text)) {
            m_doc.abbreviations[std::string(trimmed(key))] = std::string(trimmed(text));
            continue;
        }
        if (splitDefinition(line, '#', key, text)) {
            define(Fragment::Kind::CitationLabel, key, text);
            continue;
        }
        if (splitDefinition(line, '?', key, text)) {
            define(Fragment::Kind::GlossaryLabel, key, text);
            continue;
        }
        if (std::string plain; definitionWithAttributes(in, i, m_doc, plain, more)) {
            emit(std::move(plain));
            i += more;
            continue;
        }
        if (startsWith(bare, "[^") && startsDefinition(bare)) {
            m_footnotes.insert(keyOf(bare.substr(2, bare.find("]:") - 2)));
            m_inNote = true;
        }
        if (startsWith(t, "{{TOC") && t.size() >= 7 && t.substr(t.size() - 2) == "}}"
            && (t.size() == 7 || t[5] == ':')) {
            const std::string range
                = t.size() == 7 ? std::string() : std::string(t.substr(6, t.size() - 8));
            emit({});
            emit(m_doc.mark({Fragment::Kind::Toc, range, std::string(t), {}}));
            emit({});
            continue;
        }
        if (!bare.empty() && bare.front() == '#') {
            size_t level = 0;
            while (level < bare.size() && bare[level] == '#')
                ++level;
            if (level <= 6 && (level == bare.size() || bare[level] == ' ' || bare[level] == '\t')) {
                verbatim.afterHeading();
                heading(line);
                continue;
            }
        }
        if (i + 1 < in.size() && isSetextUnderline(in[i + 1], line) && continuesParagraph(line)) {
            setextHeading(line);
            continue;
        }
        if (table(in, i))
            continue;
        if (isDefinitionLine(line)) {
            definition(line);
            continue;
        }
        emit(std::string(line));
    }
    if (verbatim.isOpen())
        emit(verbatim.closingLine(), true);
}

// <div markdown="1"> ... </div>: the element's tags on lines of their own, set off by blank
// lines, so that the parser reads what lies between them as Markdown (and the attribute is
// dropped). Raw elements of the same name inside it are counted, so that only its own closing
// tag ends it, and a blank line after a raw one lets the Markdown go on. `t` is the trimmed
// line; false when the line is none of these.
bool Prepass::markdownElement(std::string_view t)
{
    if (t.size() > 3 && t.front() == '<' && t[1] != '/') {
        size_t nameEnd = 1;
        while (nameEnd < t.size() && std::isalnum(static_cast<unsigned char>(t[nameEnd])))
            ++nameEnd;
        const size_t tagEnd = t.find('>');
        const size_t at = t.find(" markdown=");
        if (nameEnd > 1 && at != std::string_view::npos && tagEnd != std::string_view::npos
            && at < tagEnd) {
            const std::string name(t.substr(1, nameEnd - 1));
            const std::string open = withoutMarkdownAttribute(t.substr(0, tagEnd + 1));
            std::string_view rest = trimmed(t.substr(t.find('>', at) + 1));
            const std::string close = "</" + name + ">";
            emit(open);
            emit({});
            if (rest.size() >= close.size() && rest.substr(rest.size() - close.size()) == close) {
                // all on one line
                emit(std::string(trimmed(rest.substr(0, rest.size() - close.size()))));
                emit({});
                emit(close);
                return true;
            }
            m_markdownElements.push_back({name, 0});
            if (!rest.empty())
                emit(std::string(rest));
            if (startsWith(rest, "<"))
                emit({}); // raw HTML up to here, Markdown after it
            return true;
        }
    }
    if (m_markdownElements.empty())
        return false;
    MarkdownElement &e = m_markdownElements.back();
    const std::string close = "</" + e.name + ">";
    if (e.nested == 0 && t == close) {
        m_markdownElements.pop_back();
        emit({});
        emit(close);
        return true;
    }
    if (!startsWith(t, "<"))
        return false;
    // Raw elements of the same name, opened and closed on this line.
    const std::string open = "<" + e.name;
    size_t opened = 0, closed = 0;
    for (size_t i = t.find('<'); i != std::string_view::npos; i = t.find('<', i + 1)) {
        if (t.compare(i, close.size(), close) == 0) {
            ++closed;
        } else if (t.compare(i, open.size(), open) == 0 && i + open.size() < t.size()
                   && (t[i + open.size()] == '>' || t[i + open.size()] == ' ')) {
            ++opened;
        }
    }
    if (opened == 0 && closed == 0)
        return false;
    const bool wasNested = e.nested > 0;
    e.nested = closed > e.nested + opened ? 0 : e.nested + opened - closed;
    emit(std::string(t));
    if (wasNested && e.nested == 0)
        emit({});
    return true;
}

std::string Prepass::inlinePass(const std::vector<std::string> &lines,
                                const std::vector<bool> &code)
{
    std::string out;
    size_t total = 0;
    for (const std::string &l : lines)
        total += l.size() + 1;
    out.reserve(total + total / 16);
    std::string chunk;
    auto flush = [&] {
        if (!chunk.empty()) {
            out.append(
                inlineChunk(chunk.size() > kLongParagraph ? splitLongParagraph(chunk) : chunk));
            chunk.clear();
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (code[i] || isBlank(lines[i])) {
            flush();
            out.append(lines[i]);
            out.push_back('\n');
            continue;
        }
        chunk.append(lines[i]);
        chunk.push_back('\n');
    }
    flush();
    return out;
}

std::string Prepass::inlineChunk(std::string_view s)
{
    const size_t n = s.size();
    // Code spans: a run of backticks up to the next run of the same length.
    std::vector<std::pair<uint32_t, uint32_t>> spans; // [start, end)
    {
        std::vector<std::pair<uint32_t, uint32_t>> runs; // position, length
        for (size_t i = 0; i < n; ++i) {
            if (s[i] == '\\' && i + 1 < n && s[i + 1] == '`') {
                ++i;
                continue;
            }
            if (s[i] != '`')
                continue;
            size_t j = i;
            while (j < n && s[j] == '`')
                ++j;
            runs.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(j - i));
            i = j - 1;
        }
        std::vector<int64_t> nextSame(runs.size(), -1);
        std::unordered_map<uint32_t, size_t> last;
        for (size_t k = runs.size(); k-- > 0;) {
            auto it = last.find(runs[k].second);
            if (it != last.end())
                nextSame[k] = static_cast<int64_t>(it->second);
            last[runs[k].second] = k;
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            if (nextSame[k] < 0)
                continue;
            const auto &close = runs[static_cast<size_t>(nextSame[k])];
            spans.emplace_back(runs[k].first, close.first + close.second);
            k = static_cast<size_t>(nextSame[k]);
        }
    }
    // Brackets: each '[' outside code with the position of its matching ']'.
    std::vector<uint32_t> opens, closes;
    {
        std::vector<size_t> stack;
        size_t span = 0;
        for (size_t i = 0; i < n; ++i) {
            while (span < spans.size() && spans[span].second <= i)
                ++span;
            if (span < spans.size() && spans[span].first <= i) {
                i = spans[span].second - 1;
                continue;
            }
            if (s[i] == '\\') {
                ++i;
            } else if (s[i] == '[') {
                stack.push_back(opens.size());
                opens.push_back(static_cast<uint32_t>(i));
                closes.push_back(UINT32_MAX);
            } else if (s[i] == ']' && !stack.empty()) {
                closes[stack.back()] = static_cast<uint32_t>(i);
                stack.pop_back();
            }
        }
    }
    auto closeOf = [&](size_t at) -> size_t {
        auto it = std::lower_bound(opens.begin(), opens.end(), static_cast<uint32_t>(at));
        if (it == opens.end() || *it != at)
            return std::string_view::npos;
        const uint32_t c = closes[static_cast<size_t>(it - opens.begin())];
        return c == UINT32_MAX ? std::string_view::npos : c;
    };
    // The next place of a closing text at or after `from`, looked up once per round.
    struct Next
    {
        std::string_view what;
        size_t at = 0;
        bool searched = false;
    };
    auto nextOf = [&](Next &next, size_t from) {
        if (!next.searched || (next.at != std::string_view::npos && next.at < from)) {
            next.at = s.find(next.what, from);
            next.searched = true;
        }
        return next.at;
    };
    Next critic[5] = {{"++}"}, {"--}"}, {"~~}"}, {"==}"}, {"<<}"}};
    Next criticSwap {"~>"};
    Next dollar {"$"}, doubleDollar {"$$"}, texInline {"\\\\)"}, texDisplay {"\\\\]"};

    // Closing tags owed at a given position (CriticMarkup): position, marker, length to skip.
    struct Pending
    {
        size_t at;
        std::string mark;
        size_t skip;
    };
    std::vector<Pending> pending;

    std::string out;
    out.reserve(n + n / 8);
    size_t span = 0;
    auto payPending = [&](size_t i) {
        size_t skip = 0;
        while (!pending.empty() && pending.front().at <= i) {
            out.append(pending.front().mark);
            if (pending.front().at == i)
                skip = std::max(skip, pending.front().skip);
            pending.erase(pending.begin());
        }
        return skip;
    };
    auto html = [&](std::string h, std::string_view source) {
        return m_doc.mark({Fragment::Kind::Html, std::move(h), std::string(source), {}});
    };
    auto math = [&](std::string_view tex, bool display, std::string_view source) {
        std::string h = "<span class=\"math\">";
        h.append(display ? "\\[" : "\\(");
        appendEscaped(h, tex);
        h.append(display ? "\\]" : "\\)");
        h.append("</span>");
        out.append(html(std::move(h), source));
    };

    // True when the text [from, to) can stand as the description of an image the parser keeps
    // whole: its brackets balanced outside code, no code span running past its end, and no
    // backslash that would escape the "]" closing it.
    auto opaque = [&](size_t from, size_t to) {
        long open = 0;
        auto code = std::lower_bound(
            spans.begin(), spans.end(), from,
            [](const std::pair<uint32_t, uint32_t> &sp, size_t at) { return sp.second <= at; });
        for (size_t j = from; j < to; ++j) {
            if (code != spans.end() && code->first <= j) {
                if (code->second > to)
                    return false;
                j = code->second - 1;
                ++code;
                continue;
            }
            if (s[j] == '\\') {
                if (++j >= to)
                    return false;
            } else if (s[j] == '[') {
                ++open;
            } else if (s[j] == ']' && --open < 0) {
                return false;
            }
        }
        return open == 0;
    };
    // CriticMarkup at `at` ("{++", "{--", "{~~", "{==", "{>>"): the span is written as an image
    // whose address is a Critic fragment's marker, so that the parser pairs emphasis inside
    // it apart from the text around it ("**a {--b**--} c" keeps both "**" as text) and the
    // writer puts the span's tags around the image's content. A span nests inside another when
    // it ends before it. Content the parser would not keep whole (an unbalanced bracket) gets
    // its tags as fragments around it instead, when no other span is open. The length read
    // (3), or 0 when there is no span here.
    auto criticOpening = [&](size_t at) -> size_t {
        static constexpr std::string_view kOpeners[5] = {"++", "--", "~~", "==", ">>"};
        static constexpr const char *kOpen[5]
            = {"<ins>", "<del>", "<del>", "<mark>", "<span class=\"critic comment\">"};
        static constexpr const char *kClose[5]
            = {"</ins>", "</del>", "</ins>", "</mark>", "</span>"};
        constexpr int kInsertion = 0, kDeletion = 1, kSubstitution = 2;
        const std::string_view two = s.substr(at + 1, 2);
        const auto k = std::find(std::begin(kOpeners), std::end(kOpeners), two);
        if (k == std::end(kOpeners))
            return 0;
        const int kind = static_cast<int>(k - std::begin(kOpeners));
        const size_t end = nextOf(critic[kind], at + 3);
        if (end == std::string_view::npos || (!pending.empty() && end + 3 > pending.front().at))
            return 0;
        size_t swap = kind == kSubstitution ? nextOf(criticSwap, at + 3) : std::string_view::npos;
        if (swap != std::string_view::npos && swap >= end)
            swap = std::string_view::npos;
        const bool whole = swap == std::string_view::npos
            ? opaque(at + 3, end)
            : opaque(at + 3, swap) && opaque(swap + 2, end);
        std::vector<Pending> owed;
        if (whole) {
            auto close = [&](int tags) {
                return "](" + m_doc.mark({Fragment::Kind::Critic, kOpen[tags], {}, kClose[tags]})
                    + ")";
            };
            out.append("![");
            if (kind != kSubstitution) {
                owed.push_back({end, close(kind), 3});
            } else if (swap != std::string_view::npos) {
                owed.push_back({swap, close(kDeletion) + "![", 2});
                owed.push_back({end, close(kInsertion), 3});
            } else {
                owed.push_back({end, close(kDeletion) + "![" + close(kInsertion), 3});
            }
        } else {
            if (!pending.empty())
                return 0;
            out.append(html(kOpen[kind], s.substr(at, 3)));
            if (kind == kSubstitution) {
                if (swap != std::string_view::npos)
                    owed.push_back({swap, html("</del><ins>", "~>"), 2});
                else
                    owed.push_back({end, html("</del><ins>", {}), 0});
            }
            owed.push_back({end, html(kClose[kind], s.substr(end, 3)), 3});
        }
        pending.insert(pending.begin(), owed.begin(), owed.end());
        return 3;
    };

    // `<b>x</b>`{=html}: the code span [from, to) is raw source for the format named after it
    // (rawsource.h). The length of the "{=format}" read, or 0 when none follows the span.
    auto rawSpan = [&](size_t from, size_t to) -> size_t {
        size_t length = 0;
        const std::string_view format = rawSourceFormat(s.substr(to, 40), length);
        if (format.empty())
            return 0;
        size_t ticks = 0;
        while (s[from + ticks] == '`')
            ++ticks;
        std::string_view text = s.substr(from + ticks, to - from - 2 * ticks);
        // a blank at both ends is the span's padding
        if (text.size() >= 2 && text.front() == ' ' && text.back() == ' '
            && text.find_first_not_of(' ') != std::string_view::npos)
            text = text.substr(1, text.size() - 2);
        out.append(html(rawSourceHtml(format, text, m_doc.format, false),
                        s.substr(from, to + length - from)));
        return length;
    };

    size_t depth = 0; // brackets open around the place: link text, where no term is linked
    size_t i = 0;
    while (i < n) {
        if (!pending.empty()) {
            const size_t skip = payPending(i);
            if (skip) {
                i += skip;
                continue;
            }
        }
        while (span < spans.size() && spans[span].second <= i)
            ++span;
        if (span < spans.size() && spans[span].first <= i) {
            const size_t end = spans[span].second;
            if (const size_t length = rawSpan(spans[span].first, end)) {
                i = end + length;
                continue;
            }
            out.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        const char c = s[i];
        if (c == '\\') {
            if (i + 2 < n && s[i + 1] == '\\' && (s[i + 2] == '(' || s[i + 2] == '[')) {
                const bool display = s[i + 2] == '[';
                const size_t end = nextOf(display ? texDisplay : texInline, i + 3);
                if (end != std::string_view::npos) {
                    math(s.substr(i + 3, end - i - 3), display, s.substr(i, end + 3 - i));
                    i = end + 3;
                    continue;
                }
            }
            // \" and \' are straight quotes, "\ " a space no line breaks at
            if (i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\'' || s[i + 1] == ' ')) {
                const char e = s[i + 1];
                out.append(html(e == '"'       ? "&quot;"
                                    : e == ' ' ? "&#160;"
                                               : "'",
                                s.substr(i + 1, 1)));
                i += 2;
                continue;
            }
            out.append(s.substr(i, std::min<size_t>(2, n - i)));
            i += 2;
            continue;
        }
        if (c == '`' && i + 1 < n && s[i + 1] == '`') {
            // ``TeX quotes'': double quotes, as the page's language writes them
            const size_t close = s.find("''", i + 2);
            const size_t line = s.find('\n', i + 2);
            if (close != std::string_view::npos && close < line && close > i + 2) {
                out.push_back('"');
                out.append(s.substr(i + 2, close - i - 2));
                out.push_back('"');
                i = close + 2;
                continue;
            }
        }
        if (c == '$') {
            if (i + 1 < n && s[i + 1] == '$') {
                const size_t end = nextOf(doubleDollar, i + 2);
                if (end != std::string_view::npos && end > i + 2) {
                    math(s.substr(i + 2, end - i - 2), true, s.substr(i, end + 2 - i));
                    i = end + 2;
                    continue;
                }
                out.append("$$");
                i += 2;
                continue;
            }
            if (i + 1 < n && s[i + 1] != ' ' && s[i + 1] != '\n') {
                const size_t end = nextOf(dollar, i + 1);
                if (end != std::string_view::npos && s[end - 1] != ' ' && s[end - 1] != '\\'
                    && (end + 1 >= n || !std::isdigit(static_cast<unsigned char>(s[end + 1])))) {
                    math(s.substr(i + 1, end - i - 1), false, s.substr(i, end + 1 - i));
                    i = end + 1;
                    continue;
                }
            }
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '{' && i + 2 < n) {
            if (const size_t skip = criticOpening(i)) {
                i += skip;
                continue;
            }
        }
        if (c == ']' && i + 1 < n && s[i + 1] == '(') {
            // ](url "title" key=value ...)
            size_t j = i + 2;
            const size_t limit = std::min(n, i + 2 + kMaxDestination);
            while (j < limit && s[j] == ' ')
                ++j;
            const size_t urlStart = j;
            if (j < limit && s[j] == '<') {
                while (j < limit && s[j] != '>')
                    ++j;
                ++j;
            } else {
                while (j < limit && s[j] != ' ' && s[j] != ')' && s[j] != '\n')
                    ++j;
            }
            const size_t urlEnd = std::min(j, limit);
            while (j < limit && (s[j] == ' ' || s[j] == '\n'))
                ++j;
            size_t titleStart = 0, titleEnd = 0;
            if (j < limit && (s[j] == '"' || s[j] == '\'' || s[j] == '(')) {
                const char q = s[j] == '(' ? ')' : s[j];
                titleStart = j++;
                while (j < limit && s[j] != q)
                    ++j;
                titleEnd = ++j;
            }
            std::string attrs;
            const bool ok = j < limit;
            if (ok)
                j = readAttributes(s.substr(0, limit), j, attrs);
            if (ok && j < limit && !attrs.empty() && s[j] == ')') {
                out.append("](");
                out.append(s.substr(urlStart, urlEnd - urlStart));
                if (titleEnd > titleStart) {
                    out.push_back(' ');
                    out.append(s.substr(titleStart, titleEnd - titleStart));
                }
                out.push_back(')');
                out.append(m_doc.mark({Fragment::Kind::Attributes, attrs, {}, {}}));
                i = j + 1;
                continue;
            }
        }
        if (c == '[' && i + 2 < n) {
            const size_t close = closeOf(i);
            const char kind = s[i + 1];
            if (close != std::string_view::npos && close > i + 2
                && !(close + 1 < n && s[close + 1] == ':')) {
                const std::string_view inner = s.substr(i + 2, close - i - 2);
                // [^a note written in place]; [^word] is one too when no [^word]: defines it
                if (kind == '^' && !startsWith(inner, kMarkOpen)
                    && (inner.find_first_of(" \t\n") != std::string_view::npos
                        || !m_footnotes.count(keyOf(inner)))) {
                    const std::string m = labelMark(Fragment::Kind::FootnoteLabel,
                                                    std::to_string(m_doc.fragments.size()));
                    m_doc.fragments.back().source = std::string(inner);
                    out.append("[^" + m + "]");
                    m_notes.append("\n[^" + m + "]: " + m + std::string(trimmed(inner)) + "\n");
                    i = close + 1;
                    continue;
                }
                if (kind == '#') {
                    out.append(citation(inner));
                    i = close + 1;
                    continue;
                }
                if (kind == '?') {
                    // [?(Term) its definition, written in place]
                    const size_t end = inner.find(')');
                    if (inner.front() == '(' && end != std::string_view::npos && end > 1
                        && !trimmed(inner.substr(end + 1)).empty()) {
                        const std::string term(trimmed(inner.substr(1, end - 1)));
                        out.append(inlineNote(Fragment::Kind::GlossaryLabel, term, term,
                                              trimmed(inner.substr(end + 1))));
                    } else {
                        out.append("[^" + labelMark(Fragment::Kind::GlossaryLabel, inner) + "]");
                    }
                    i = close + 1;
                    continue;
                }
                if (kind == '>') {
                    const size_t end = inner.find(')');
                    if (inner.front() == '(' && end != std::string_view::npos) {
                        // [>(MD) Markdown]: written out in full where it stands
                        const std::string_view abbr = inner.substr(1, end - 1);
                        const std::string_view title = trimmed(inner.substr(end + 1));
                        if (!title.empty()) {
                            std::string h = escaped(title) + " (<abbr title=\"" + escaped(title)
                                + "\">" + escaped(abbr) + "</abbr>)";
                            out.append(html(std::move(h), s.substr(i, close + 1 - i)));
                            i = close + 1;
                            continue;
                        }
                    } else if (auto it = m_doc.abbreviations.find(std::string(inner));
                               it != m_doc.abbreviations.end()) {
                        // [>MMD]: in full at its first use in the page, which the writer knows
                        out.append(
                            m_doc.mark({Fragment::Kind::Abbreviation, std::string(inner),
                                        std::string(s.substr(i, close + 1 - i)), it->second}));
                        i = close + 1;
                        continue;
                    }
                }
            }
            // [locator][#key], [][#key], [Not cited][#key]
            if (close != std::string_view::npos && close + 3 < n && s[close + 1] == '['
                && s[close + 2] == '#') {
                const size_t keyClose = closeOf(close + 1);
                if (keyClose != std::string_view::npos && keyClose > close + 3) {
                    const std::string_view key = s.substr(close + 3, keyClose - close - 3);
                    const std::string_view locator = trimmed(s.substr(i + 1, close - i - 1));
                    out.append(citation(key));
                    if (keyOf(locator) == "not cited")
                        out.append(
                            m_doc.mark({Fragment::Kind::Locator, {}, {}, std::string(kNotCited)}));
                    else if (!locator.empty())
                        out.append(m_doc.mark({Fragment::Kind::Locator,
                                               std::string(locator),
                                               std::string(s.substr(i, close + 1 - i)),
                                               {}}));
                    i = keyClose + 1;
                    continue;
                }
            }
        }
        if (const size_t length = verbatimRun(s, i);
            length && (pending.empty() || i + length <= pending.front().at)) {
            out.append(s.substr(i, length));
            i += length;
            continue;
        }
        if (depth == 0 && !m_glossaryTerms.empty()) {
            const std::string *term = nullptr;
            const size_t length = m_glossaryTerms.match(s, i, &term);
            if (length && (i == 0 || std::string_view("/.:@-_").find(s[i - 1]) == s.npos)) {
                out.append("[^" + labelMark(Fragment::Kind::GlossaryLabel, *term) + "]");
                i += length;
                continue;
            }
        }
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        out.push_back(c);
        ++i;
    }
    payPending(n);
    return out;
}

std::string Prepass::run(const std::string &body)
{
    blockPass(body);
    std::string out = inlinePass(m_lines, m_code);
    // Inline notes inside inline notes are read in later rounds; past that they stay text.
    for (int round = 0; round < kInlineNoteRounds && !m_notes.empty(); ++round) {
        std::string notes;
        notes.swap(m_notes);
        std::vector<std::string> lines;
        for (size_t pos = 0; pos < notes.size();) {
            size_t end = notes.find('\n', pos);
            if (end == std::string::npos)
                end = notes.size();
            lines.emplace_back(notes, pos, end - pos);
            pos = end + 1;
        }
        out.append(inlinePass(lines, std::vector<bool>(lines.size(), false)));
    }
    out.append(m_notes);
    out.append("\n\n");
    out.append(m_references);
    return out;
}

} // namespace

std::string prepare(const std::string &body, Document &doc)
{
    Prepass pass(doc);
    return pass.run(body);
}

} // namespace mmd
