/*
 * Sorts each line of a text, fed in order, into prose, fenced code, indented code or raw HTML,
 * with VerbatimLines keeping state from one call to the next. classify asks the fence tracker
 * first, then an open HTML block, then checks for a blank line, then indented code measured from
 * m_container, then an HTML block opening. Any other line goes to followContainers, which moves
 * the column where the open list item's or note's text starts. m_blankBefore records a blank
 * previous line, which indented code needs before it can start.
 */
#include "verbatim.h"

#include <cctype>

namespace mmd {

namespace {

// Columns of leading blanks, a tab counting to the next multiple of four.
size_t indentOf(std::string_view line, size_t &bytes)
{
    size_t columns = 0;
    bytes = 0;
    while (bytes < line.size() && (line[bytes] == ' ' || line[bytes] == '\t')) {
        // A tab jumps to the next multiple of four, so " \t" is 4 columns and "\t " is 5; `bytes`
        // counts the blank bytes whatever their width.
        columns = line[bytes] == '\t' ? (columns / 4 + 1) * 4 : columns + 1;
        ++bytes;
    }
    return columns;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only `s` is lowered, so `prefix` must already be lowercase, as every literal passed here
        // is.
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

bool containsNoCase(std::string_view s, std::string_view what)
{
    for (size_t i = 0; i + what.size() <= s.size(); ++i) {
        if (startsWithNoCase(s.substr(i), what))
            return true;
    }
    return false;
}

// A list item's marker ("- ", "* ", "+ ", "1. ", "1) ") at the start of `bare`.
bool isListMarker(std::string_view bare)
{
    if (bare.empty())
        return false;
    // The end of the line counts as a blank, so a lone "-" or "1." is a marker.
    auto blankAt = [&](size_t i) {
        return i >= bare.size() || bare[i] == ' ' || bare[i] == '\t';
    };
    if (bare[0] == '-' || bare[0] == '*' || bare[0] == '+')
        return blankAt(1);
    size_t digits = 0;
    // At most ten digits are read; with eleven, the character after the tenth is a digit and the
    // line is no marker.
    while (digits < bare.size() && digits < 10
           && std::isdigit(static_cast<unsigned char>(bare[digits])))
        ++digits;
    return digits > 0 && digits < bare.size() && (bare[digits] == '.' || bare[digits] == ')')
        && blankAt(digits + 1);
}

// "[^x]:", "[#x]:", "[?x]:" or ": a definition": a block that takes indented paragraphs.
bool opensNote(std::string_view bare)
{
    if (bare.size() >= 2 && bare[0] == ':' && (bare[1] == ' ' || bare[1] == '\t'))
        return true;
    if (bare.size() < 5 || bare[0] != '[' || (bare[1] != '^' && bare[1] != '#' && bare[1] != '?'))
        return false;
    const size_t close = bare.find("]:");
    // close > 2 requires a label, so "[^]:" opens no note.
    return close != std::string_view::npos && close > 2;
}

constexpr std::string_view kBlockTags[] = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "section",  "summary",  "table",      "tbody",    "td",         "tfoot",  "th",
    "thead",    "title",    "tr",       "track",      "ul"};

} // namespace

// Sets m_htmlEnd only when returning true; an empty m_htmlEnd means the block ends at a blank
// line.
bool VerbatimLines::opensHtml(std::string_view bare)
{
    if (bare.size() < 2 || bare[0] != '<')
        return false;
    for (std::string_view tag : {"script", "pre", "style", "textarea"}) {
        if (startsWithNoCase(bare.substr(1), tag)) {
            const size_t after = 1 + tag.size();
            // The tag name must end there, so "<prefix" is not read as "<pre".
            if (after == bare.size() || bare[after] == ' ' || bare[after] == '>'
                || bare[after] == '\t') {
                m_htmlEnd = tag == "script" ? "</script>"
                    : tag == "pre"          ? "</pre>"
                    : tag == "style"        ? "</style>"
                                            : "</textarea>";
                return true;
            }
        }
    }
    if (bare.substr(0, 4) == "<!--") {
        m_htmlEnd = "-->";
        return true;
    }
    if (bare.substr(0, 2) == "<?") {
        m_htmlEnd = "?>";
        return true;
    }
    if (bare.substr(0, 9) == "<![CDATA[") {
        m_htmlEnd = "]]>";
        return true;
    }
    // A declaration such as "<!DOCTYPE" ends at the next '>'.
    if (bare.size() > 2 && bare[1] == '!' && std::isalpha(static_cast<unsigned char>(bare[2]))) {
        m_htmlEnd = ">";
        return true;
    }
    // A block element's opening or closing tag; "markdown=" asks for its content as Markdown.
    const size_t nameStart = bare[1] == '/' ? 2 : 1;
    size_t nameEnd = nameStart;
    while (nameEnd < bare.size() && std::isalnum(static_cast<unsigned char>(bare[nameEnd])))
        ++nameEnd;
    if (nameEnd == nameStart)
        return false;
    // The name must be followed by a blank, '>', "/>" or the line's end, so "<div-x>" opens
    // nothing.
    if (nameEnd < bare.size() && bare[nameEnd] != ' ' && bare[nameEnd] != '\t'
        && bare[nameEnd] != '>' && bare.substr(nameEnd, 2) != "/>")
        return false;
    std::string name(bare.substr(nameStart, nameEnd - nameStart));
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view tag : kBlockTags) {
        if (name == tag) {
            // " markdown=" anywhere on the line makes it prose, so its content is read as
            // Markdown.
            if (bare.find(" markdown=") != std::string_view::npos)
                return false;
            m_htmlEnd = {};
            return true;
        }
    }
    return false;
}

void VerbatimLines::followContainers(std::string_view line, size_t indent)
{
    size_t bytes;
    indentOf(line, bytes);
    const std::string_view bare = line.substr(bytes);
    // A marker counts only when indented less than four past the open container. "- item" at
    // indent 0 gives marker 1 and blanks 1, so the container becomes 2. Five blanks after "1." cap
    // at four and count as one, giving 3.
    if (indent < m_container + 4 && isListMarker(bare)) {
        // the item's text starts after its marker and one to four blanks
        size_t marker = bare.find_first_of(" \t");
        if (marker == std::string_view::npos)
            marker = bare.size();
        size_t blanks = 0;
        while (marker + blanks < bare.size() && bare[marker + blanks] == ' ' && blanks < 4)
            ++blanks;
        m_container = indent + marker + (blanks == 0 || blanks == 4 ? 1 : blanks);
    } else if (indent < m_container + 4 && opensNote(bare)) {
        m_container = indent + 4; // a note's paragraphs are indented by four
    } else if (indent == 0 && m_blankBefore) {
        // An unindented line after a blank one ends every list item and note.
        m_container = 0;
    }
}

VerbatimLines::Kind VerbatimLines::classify(std::string_view line)
{
    // Fences are checked first, so a fence line ends any indented code.
    if (m_fences.isCode(line)) {
        m_blankBefore = false;
        m_indented = false;
        return Kind::Fenced;
    }
    const bool blank = trimmed(line).empty();
    if (m_html) {
        // The line that ends the block is still returned as Html.
        if (m_htmlEnd.empty() ? blank : containsNoCase(line, m_htmlEnd))
            m_html = false;
        m_blankBefore = blank;
        return Kind::Html;
    }
    if (blank) {
        m_blankBefore = true;
        return m_indented ? Kind::Indented : Kind::Prose;
    }
    size_t bytes;
    const size_t indent = indentOf(line, bytes);
    // Indented code continues, past blank lines, while each line reaches m_codeIndent.
    if (m_indented && indent >= m_codeIndent)
        return Kind::Indented;
    m_indented = false;
    // Under "- a" the container is 2, so a line of six blanks after a blank line starts code with
    // m_codeIndent 6.
    if (indent >= m_container + 4 && m_blankBefore) {
        m_indented = true;
        m_codeIndent = m_container + 4;
        return Kind::Indented;
    }
    if (m_readHtml && indent < 4 && opensHtml(line.substr(bytes))) {
        // A block ended by a blank line always stays open; for the others, a closing mark already
        // on the opening line, searched for after its '<', ends the block at once.
        m_html = !(m_htmlEnd.empty() ? false : containsNoCase(line.substr(bytes + 1), m_htmlEnd));
        m_blankBefore = false;
        return Kind::Html;
    }
    followContainers(line, indent);
    m_blankBefore = false;
    return Kind::Prose;
}

} // namespace mmd
