/*
 * Helpers shared by the converter's passes: HTML and URL escaping, anchors, encoding checks and
 * conversion, input cleanup, and fence tracking. normalizedInput() checks the text with
 * isValidUtf8(), falls back to latin1ToUtf8(), then rewrites line ends, NULs and marker characters
 * in one pass that copies runs of ordinary bytes at once. FenceTracker keeps the open fence's
 * character and length between calls, so every line must be fed to it in order from the first.
 */
#include "text.h"

#include <cstdint>
#include <cstring>

namespace mmd {

// Copies each run of ordinary bytes with one append; `start` is the first byte not yet copied.
void appendEscaped(std::string &out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char *rep = nullptr;
        switch (text[i]) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '"':
            rep = "&quot;";
            break;
        default:
            // An ordinary byte only lengthens the pending run.
            continue;
        }
        out.append(text.substr(start, i - start));
        out.append(rep);
        start = i + 1;
    }
    // The tail after the last special character, or the whole text when there is none.
    out.append(text.substr(start));
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

void appendUrl(std::string &out, std::string_view url)
{
    // '%' is not encoded, so an existing %XX passes through unchanged. A blank (0x20) becomes
    // "%20", and the byte 0xC3 becomes "%C3".
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^'
            || c == '`' || c == '{' || c == '|' || c == '}') {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else if (c == '&') {
            // & and ' become entities because the result stands inside an attribute value.
            out.append("&amp;");
        } else if (c == '\'') {
            out.append("&#39;");
        } else {
            out.push_back(c);
        }
    }
}

std::string anchorFrom(std::string_view text)
{
    std::string id;
    id.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass whole, so multi-byte UTF-8 characters survive intact.
        if (b >= 0x80) {
            id.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            id.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                   || c == '.' || c == ':') {
            id.push_back(c);
        }
    }
    // Marker characters never reach an id.
    for (std::string_view mark : {kMarkOpen, kMarkClose}) {
        // The markers are bytes of 0x80 and above, which the loop above keeps, so they are erased
        // here. The search resumes at `at` because erase shifts the rest down.
        for (size_t at = id.find(mark); at != std::string::npos; at = id.find(mark, at))
            id.erase(at, mark.size());
    }
    return id;
}

bool isValidUtf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        // ASCII eight bytes at a time
        uint64_t word;
        // memcpy loads eight bytes without any alignment requirement; they are skipped when no
        // high bit is set.
        while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
            p += 8;
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // The lead byte gives the count of continuation bytes. A lone continuation byte
        // (0x80–0xBF) or a byte of 0xF8 and above returns false.
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // `extra` bytes must follow p, so fewer than extra + 1 remaining bytes is a truncated
        // sequence.
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3f);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates, and values past
        // U+10FFFF.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)
            || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // Each byte of 0x80 and above becomes two bytes; 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xc0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3f)));
        }
    }
    return out;
}

std::string normalizedInput(std::string_view raw, bool &wasLatin1)
{
    wasLatin1 = false;
    // The byte order mark is removed before the validity check.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    // `converted` must outlive `raw`, which then views it.
    std::string converted;
    if (!isValidUtf8(raw)) {
        converted = latin1ToUtf8(raw);
        raw = converted;
        wasLatin1 = true;
    }
    std::string out;
    out.reserve(raw.size() + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
        // the bytes kept as they are, at once
        size_t plain = i;
        // Only CR, NUL and 0xEE stop the run. In valid UTF-8, 0xEE leads the characters U+E000 to
        // U+EFFF.
        while (plain < raw.size() && raw[plain] != '\r' && raw[plain] != '\0'
               && raw[plain] != '\xEE')
            ++plain;
        out.append(raw.data() + i, plain - i);
        i = plain;
        if (i == raw.size())
            break;
        const char c = raw[i];
        if (c == '\r') {
            out.push_back('\n');
            // CRLF yields a single LF.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '\0') {
            out.append("\xEF\xBF\xBD");
        } else if (c == '\xEE' && i + 2 < raw.size() && raw[i + 1] == '\x80'
                   && static_cast<unsigned char>(raw[i + 2]) <= 0x8f) {
            out.append("\xEF\xBF\xBD");
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    // Empty input yields "\n".
    if (out.empty() || out.back() != '\n')
        out.push_back('\n');
    return out;
}

std::string withoutMarkdownAttribute(std::string_view html)
{
    std::string out;
    out.reserve(html.size());
    size_t from = 0;
    for (size_t at = html.find(" markdown="); at != std::string_view::npos;
         at = html.find(" markdown=", from)) {
        out.append(html.substr(from, at - from));
        // 10 is the length of " markdown=". The leading blank is removed together with the
        // attribute, so `<div markdown="1" class="x">` keeps a single blank before class.
        size_t stop = at + 10;
        if (stop < html.size() && (html[stop] == '"' || html[stop] == '\'')) {
            const size_t end = html.find(html[stop], stop + 1);
            // A value with no closing quote drops everything to the end of the HTML.
            stop = end == std::string_view::npos ? html.size() : end + 1;
        } else {
            // An unquoted value ends at a blank, '>' or '/'.
            while (stop < html.size() && html[stop] != ' ' && html[stop] != '>'
                   && html[stop] != '/')
                ++stop;
        }
        from = stop;
    }
    out.append(html.substr(from));
    return out;
}

std::string normalKey(std::string_view key)
{
    std::string out;
    for (const char c : key) {
        if (c == ' ' || c == '\t')
            continue;
        // Only ASCII letters are lowered; other bytes are kept unchanged.
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// Strips only blanks, tabs and LFs; the result views the caller's storage.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace mmd

namespace mmd {

bool FenceTracker::isCode(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // Inside list items a fence may be indented further than three blanks: any indentation
    // is accepted.
    size_t run = 0;
    // A blank or empty line gives c = 0 and therefore run 0.
    const char c = i < line.size() ? line[i] : 0;
    if (c == '`' || c == '~') {
        while (i + run < line.size() && line[i + run] == c)
            ++run;
    }
    if (m_char == 0) {
        // A backtick fence whose rest contains a backtick is not a fence. "```js" opens with
        // m_length 3.
        if (run >= 3 && (c == '~' || line.find('`', i + run) == std::string_view::npos)) {
            m_char = c;
            m_length = run;
            return true;
        }
        return false;
    }
    // The fence closes on the same character, at least as long, with only blanks after it. "````"
    // closes a ``` fence; "~~~" does not.
    if (c == m_char && run >= m_length && trimmed(line.substr(i + run)).empty()) {
        m_char = 0;
        m_length = 0;
    }
    // The closing fence and every line inside the fence count as code.
    return true;
}

} // namespace mmd
