/*
 * Writes running text as HTML a character or a run at a time, keeping `previous` as the last
 * source character taken so that quote direction carries across calls. writeText first tries
 * abbreviations: a defined phrase of several words, then a bare run of letters, digits, dots and
 * hyphens. After that it copies whole runs of ordinary characters, and only the characters of
 * kTypographic reach the switch. Abbreviations records which abbreviations it has written, so each
 * is spelled out in full once per object. quoteStyleFor chooses the marks the switch uses for
 * quotes.
 */
#include "typography.h"

#include "text.h"

namespace mmd {

// A key whose third character is '-' keeps only its first two, so "nl-be" is read as "nl"; a key
// matching no branch, or an empty one, keeps QuoteStyle's default marks.
QuoteStyle quoteStyleFor(std::string_view language)
{
    std::string l = normalKey(language);
    if (l.size() > 2 && l[2] == '-')
        l.resize(2);
    QuoteStyle q;
    if (l == "german" || l == "de") {
        q = {"\xE2\x80\x9E", "\xE2\x80\x9C", "\xE2\x80\x9A", "\xE2\x80\x98"};
    } else if (l == "germanguillemets") {
        q = {"\xC2\xBB", "\xC2\xAB", "\xE2\x80\xBA", "\xE2\x80\xB9"};
    } else if (l == "french" || l == "fr") {
        q = {"\xC2\xAB\xC2\xA0", "\xC2\xA0\xC2\xBB", "\xE2\x80\xB9\xC2\xA0",
             "\xC2\xA0\xE2\x80\xBA"};
    } else if (l == "swedish" || l == "sv") {
        q = {"\xE2\x80\x9D", "\xE2\x80\x9D", "\xE2\x80\x99", "\xE2\x80\x99"};
    } else if (l == "dutch" || l == "nl") {
        q = {"\xE2\x80\x9E", "\xE2\x80\x9D", "\xE2\x80\x9A", "\xE2\x80\x99"};
    }
    return q;
}

namespace {

// Every byte of 0x80 and above counts, so each byte of a multi-byte UTF-8 letter is part of a
// word.
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || static_cast<unsigned char>(c) >= 0x80;
}

// Dots and hyphens belong to the run so that a dotted or hyphenated abbreviation is looked up
// whole; bytes above 0x7F never do.
bool isAbbreviationChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
        || c == '-';
}

// A quote opens after a blank, an opening bracket, a hyphen or '\x01'; after any other character
// it closes.
bool opensQuote(char previous)
{
    return previous == ' ' || previous == '\n' || previous == '\t' || previous == '('
        || previous == '[' || previous == '{' || previous == '-' || previous == '\x01';
}

// ^text^ or ~text~ from `at`, or ^text without a closing mark right after a word ("cm^3"):
// the script's text and where the script ends; an empty text for none.
std::string_view script(std::string_view text, size_t at, char previous, size_t &end)
{
    // For "x^2^ y", j stops at the second '^' and "2" is returned with `end` just past it; "^^" is
    // no pair, because the text between the marks would be empty.
    const char mark = text[at];
    size_t j = at + 1;
    while (j < text.size() && text[j] != mark && text[j] != ' ' && text[j] != '\n'
           && text[j] != '\t')
        ++j;
    if (j < text.size() && text[j] == mark && j > at + 1) {
        end = j + 1;
        return text.substr(at + 1, j - at - 1);
    }
    // With no closing mark, the script is the word characters after the mark, so "cm^3 " gives
    // "3". The empty result leaves `end` unset, and so does the case with no word character after
    // the mark.
    if (!isWordChar(previous))
        return {};
    j = at + 1;
    while (j < text.size() && isWordChar(text[j]))
        ++j;
    end = j;
    return text.substr(at + 1, j - at - 1);
}

// The characters writeText() writes otherwise than as they are; a run of the others is copied
// at once.
constexpr auto kTypographic = byteSet("\"'-.^~&<>");

bool isTypographic(char c)
{
    return kTypographic[static_cast<unsigned char>(c)];
}

} // namespace

// Keeps a reference to `titles`, which must outlive this object. Only keys containing a blank or
// tab go into m_words; single-word keys are reached through find() alone.
Abbreviations::Abbreviations(const std::unordered_map<std::string, std::string> &titles)
    : m_titles(titles)
{
    for (const auto &[abbreviation, title] : titles) {
        if (abbreviation.find_first_of(" \t") != std::string::npos)
            m_words.add(abbreviation);
    }
}

const std::string *Abbreviations::find(const std::string &abbreviation) const
{
    auto it = m_titles.find(abbreviation);
    return it == m_titles.end() ? nullptr : &it->second;
}

void Abbreviations::write(std::string &out, const std::string &abbreviation, std::string_view title)
{
    // insert() reports true only the first time, so for "HTML" with title T the first use writes
    // "T (<abbr title="T">HTML</abbr>)" and every later use writes just the <abbr>.
    const bool first = m_used.insert(abbreviation).second;
    if (first) {
        appendEscaped(out, title);
        out.append(" (");
    }
    out.append("<abbr title=\"");
    appendEscaped(out, title);
    out.append("\">");
    appendEscaped(out, abbreviation);
    out.append("</abbr>");
    if (first)
        out.push_back(')');
}

void writeText(std::string &out, std::string_view text, const QuoteStyle &quotes, char &previous,
               Abbreviations &abbreviations)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        // A lookup starts only where the previous character cannot belong to an abbreviation, so
        // "HTML" is not found inside "XHTML".
        if (!abbreviations.empty() && isAbbreviationChar(c) && !isAbbreviationChar(previous)) {
            const std::string *words = nullptr;
            if (const size_t length = abbreviations.matchWords(text, i, &words)) {
                // m_words holds only keys of `titles`, so find() succeeds for the phrase it
                // matched.
                abbreviations.write(out, *words, *abbreviations.find(*words));
                previous = text[i + length - 1];
                i += length;
                continue;
            }
            size_t j = i;
            while (j < n && isAbbreviationChar(text[j]))
                ++j;
            std::string word(text.substr(i, j - i));
            const std::string *title = abbreviations.find(word);
            // "MMD." at a sentence's end is "MMD" and a full stop
            for (int strip = 0;
                 !title && strip < 3 && j > i + 1 && (text[j - 1] == '.' || text[j - 1] == '-');
                 ++strip) {
                // For "MMD.." the loop drops the second dot, then the first, until a title is
                // found or three characters are gone; j > i + 1 keeps at least one character.
                word.pop_back();
                --j;
                title = abbreviations.find(word);
            }
            if (title) {
                abbreviations.write(out, word, *title);
                previous = text[j - 1];
                i = j;
                continue;
            }
        }
        if (!isTypographic(c)) {
            // up to the next character that is written otherwise, or that may start an
            // abbreviation
            size_t j = i + 1;
            if (abbreviations.empty()) {
                while (j < n && !isTypographic(text[j]))
                    ++j;
            } else {
                // When abbreviations exist, the run also stops where a new abbreviation-character
                // word begins, so that word gets its own lookup on the next pass.
                while (j < n && !isTypographic(text[j])
                       && !(isAbbreviationChar(text[j]) && !isAbbreviationChar(text[j - 1])))
                    ++j;
            }
            out.append(text.data() + i, j - i);
            previous = text[j - 1];
            i = j;
            continue;
        }
        switch (c) {
        case '"':
            out.append(opensQuote(previous) ? quotes.doubleOpen : quotes.doubleClose);
            break;
        case '\'':
            // Only a single quote with a word character on both sides is written as an apostrophe;
            // any other falls to the opening or closing mark.
            if (isWordChar(previous) && i + 1 < n && isWordChar(text[i + 1]))
                out.append("\xE2\x80\x99"); // an apostrophe: don't
            else
                out.append(opensQuote(previous) ? quotes.singleOpen : quotes.singleClose);
            break;
        case '-':
            // Three hyphens are tested before two so that "---" is not read as an en dash followed
            // by a hyphen. `previous` becomes '-', so a quote right after a dash opens.
            if (i + 2 < n && text[i + 1] == '-' && text[i + 2] == '-') {
                out.append("\xE2\x80\x94");
                i += 3;
                previous = '-';
                continue;
            }
            if (i + 1 < n && text[i + 1] == '-') {
                out.append("\xE2\x80\x93");
                i += 2;
                previous = '-';
                continue;
            }
            out.push_back('-');
            break;
        case '.':
            // "...." becomes one ellipsis followed by a plain '.'.
            if (i + 2 < n && text[i + 1] == '.' && text[i + 2] == '.') {
                out.append("\xE2\x80\xA6");
                i += 3;
                previous = '.';
                continue;
            }
            out.push_back('.');
            break;
        case '^':
        case '~':
            size_t end;
            // An empty script writes the mark itself. Otherwise `previous` becomes the script's
            // last character, so a quote after "x^2^" closes.
            if (const std::string_view inner = script(text, i, previous, end); !inner.empty()) {
                out.append(c == '^' ? "<sup>" : "<sub>");
                appendEscaped(out, inner);
                out.append(c == '^' ? "</sup>" : "</sub>");
                previous = inner.back();
                i = end;
                continue;
            }
            out.push_back(c);
            break;
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        default:
            out.push_back(c);
        }
        // Every character handled by the switch without a `continue` becomes `previous` and
        // advances by one.
        previous = c;
        ++i;
    }
}

} // namespace mmd
