// Attributes on links and images: after an inline link's address ("](url "title" class=x)")
// and on a link definition ("[ref]: url "title" width=40px", going on over indented lines).
#include "prepass_p.h"

namespace mmd::prepassing {

namespace {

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

// "key=value key2="v w"" -> HTML attributes; false when the text is not such a list.
bool attributesFrom(std::string_view text, std::string &attrs)
{
    return readAttributes(text, 0, attrs) == text.size() && !attrs.empty();
}

} // namespace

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

} // namespace mmd::prepassing
