/*
 * Finds the "{=format}" mark that follows a code span or stands as a fence's info string, and
 * turns raw source into page HTML. rawSourceFormat reads the mark and reports its length, so the
 * caller can skip it. rawSourceHtml then uses the format name and the export format to pass the
 * text through, show it escaped as code, or drop it.
 */
#include "rawsource.h"

#include "text.h"

#include <cctype>

namespace mmd {

namespace {

constexpr size_t kMaxFormatName = 32;

bool sameFormat(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only `a` is lowered, so `b` must already be lower-case ASCII: sameFormat("HTML", "html")
        // holds, while sameFormat("html", "HTML") does not.
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i])
            return false;
    }
    return true;
}

} // namespace

std::string_view rawSourceFormat(std::string_view info, size_t &length)
{
    length = 0;
    if (info.substr(0, 2) != "{=")
        return {};
    const size_t close = info.find('}', 2);
    // close == 2 rejects the empty "{=}", and a name longer than kMaxFormatName (32 bytes) is not
    // a mark. "{=html}" gives close 6, so the format is "html" and length is 7.
    if (close == std::string_view::npos || close == 2 || close > 2 + kMaxFormatName)
        return {};
    const std::string_view format = info.substr(2, close - 2);
    for (const char c : format) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '*' && c != '-' && c != '_')
            return {};
    }
    length = close + 1;
    return format;
}

std::string rawSourceHtml(std::string_view format, std::string_view text, Format output, bool block)
{
    if (format == "*" || sameFormat(format, "html"))
        return std::string(text);
    if (!(sameFormat(format, "latex") && output == Format::Latex))
        return {};
    std::string html = block ? "<pre class=\"raw latex\"><code>" : "<code class=\"raw latex\">";
    appendEscaped(html, text);
    html.append(block ? "</code></pre>\n" : "</code>");
    return html;
}

} // namespace mmd
