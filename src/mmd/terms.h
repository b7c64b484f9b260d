#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mmd {

// Terms of one or more words (glossary terms, abbreviations) found where they stand in running
// text: at a word's start, the longest term written there, its words apart by any one blank or
// line break, and not followed by a letter or digit. Looking one up costs the terms that start
// with the same run of letters and digits, so running text is read in linear time.
//   add("Wi Fi");  match("a Wi\nFi card", 2) == 5
class TermIndex
{
public:
    explicit TermIndex(bool ignoreCase) : m_ignoreCase(ignoreCase) { }

    void add(std::string_view term);
    bool empty() const { return m_byFirstWord.empty(); }
    // The length of the longest term at `at` (0 for none), and that term as it was added.
    size_t match(std::string_view text, size_t at, const std::string **term = nullptr) const;

private:
    std::string firstWord(std::string_view text, size_t at) const;

    bool m_ignoreCase;
    std::unordered_map<std::string, std::vector<std::string>> m_byFirstWord; // longest first
};

// A letter or digit of a word (any byte of a non-ASCII character counts).
bool isWordByte(char c);

} // namespace mmd
