#pragma once

#include <array>
#include <string>
#include <string_view>

// Small text helpers shared by the converter's passes. All text is UTF-8 in std::string.
namespace mmd {

// A table of the bytes in `bytes`: a pass that treats only a few bytes specially looks each
// byte up in it, and copies a run of the others at once.
constexpr std::array<bool, 256> byteSet(std::string_view bytes)
{
    std::array<bool, 256> set {};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Appends `text` to `out` with &, <, > and " escaped for HTML text and attribute values.
void appendEscaped(std::string &out, std::string_view text);
std::string escaped(std::string_view text);

// Appends a URL for an href or src attribute: HTML-escaped, with bytes that may not stand in a
// URL (blanks, controls, non-ASCII) percent-encoded; existing %XX escapes are kept.
void appendUrl(std::string &out, std::string_view url);

// The anchor MultiMarkdown derives from a heading's (or label's) text: ASCII letters lowered,
// blanks and punctuation dropped except - _ . :, other (non-ASCII) characters kept as they are.
//   "Heading One"  -> "headingone"      "Café au lait" -> "caféaulait"
std::string anchorFrom(std::string_view text);

// True when `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);

// Reads Latin-1 bytes as the characters they stand for, in UTF-8.
std::string latin1ToUtf8(std::string_view text);

// The input as the passes expect it: UTF-8 (Latin-1 text is converted and `wasLatin1` set),
// without a byte order mark, with CRLF and lone CR made LF, NUL and the private-use characters
// the passes use as markers replaced by U+FFFD, and ending with a line break.
std::string normalizedInput(std::string_view raw, bool &wasLatin1);

// Lower-cased (ASCII) with every blank removed: how metadata keys are compared.
//   "Base Header Level" -> "baseheaderlevel"
std::string normalKey(std::string_view key);

std::string_view trimmed(std::string_view text);

// The HTML without its markdown="..." attributes: MultiMarkdown's switch for reading an
// element's content as Markdown, which the page has no use for.
//   <div markdown="1" class="x">  ->  <div class="x">
std::string withoutMarkdownAttribute(std::string_view html);

// Markers placed in the text by the pre-passes and read back by the HTML writer. They are
// private-use characters, which normalizedInput() removes from the user's text, so a marker
// can only come from a pass.
inline constexpr std::string_view kMarkOpen = "\xEE\x80\x80"; // U+E000, then an index
inline constexpr std::string_view kMarkClose = "\xEE\x80\x81"; // U+E001
inline constexpr std::string_view kTermMark = "\xEE\x80\x82"; // U+E002: a definition-list term
inline constexpr std::string_view kDefinitionMark = "\xEE\x80\x83"; // U+E003: its definition
inline constexpr std::string_view kSpanMark = "\xEE\x80\x84"; // U+E004: a cell spanned over
// U+E005 opens a table's body row that is one more header row (a header of several rows);
// U+E006 fills the cells of the stand-in header row of a table that has none.
inline constexpr std::string_view kHeaderRowMark = "\xEE\x80\x85";
inline constexpr std::string_view kNoHeaderMark = "\xEE\x80\x86";
// U+E007 opens a table's body row that starts another section of the body (<tbody>).
inline constexpr std::string_view kBodyRowMark = "\xEE\x80\x87";
// U+E008 follows kDefinitionMark on a definition set off from its term by a blank line, which
// is written as paragraphs.
inline constexpr std::string_view kLooseDefinitionMark = "\xEE\x80\x88";

} // namespace mmd

namespace mmd {

// Follows fenced code blocks line by line: feed every line in order; true when the line is a
// fence or lies inside fenced code, where no MultiMarkdown construct is read.
class FenceTracker
{
public:
    bool isCode(std::string_view line);
    bool isOpen() const { return m_char != 0; }
    // The line that closes the open fence.
    std::string closingLine() const { return std::string(m_length, m_char); }

private:
    char m_char = 0;
    size_t m_length = 0;
};

} // namespace mmd
