#pragma once

#include "terms.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace mmd {

// The quotation marks of a language, as MultiMarkdown's "Quotes Language" names them
// (english, german, germanguillemets, french, swedish, dutch) or as "Language" gives it
// (en, de, fr, sv, nl, ...).
struct QuoteStyle
{
    std::string_view doubleOpen = "\xE2\x80\x9C", doubleClose = "\xE2\x80\x9D";
    std::string_view singleOpen = "\xE2\x80\x98", singleClose = "\xE2\x80\x99";
};
QuoteStyle quoteStyleFor(std::string_view language);

// The document's abbreviations as they are written: the first use of each is written out in
// full, "Hypertext Markup Language (<abbr title="...">HTML</abbr>)", the later ones as the
// <abbr> alone.
class Abbreviations
{
public:
    explicit Abbreviations(const std::unordered_map<std::string, std::string> &titles);
    bool empty() const { return m_titles.empty(); }
    // The title of a defined abbreviation, or null.
    const std::string *find(const std::string &abbreviation) const;
    // The length of an abbreviation of several words ("Wi Fi") at `at`, or 0; `abbreviation`
    // is set to it as defined.
    size_t matchWords(std::string_view text, size_t at, const std::string **abbreviation) const
    {
        return m_words.match(text, at, abbreviation);
    }
    void write(std::string &out, const std::string &abbreviation, std::string_view title);

private:
    const std::unordered_map<std::string, std::string> &m_titles;
    TermIndex m_words {false}; // the abbreviations of several words
    std::unordered_set<std::string> m_used;
};

// Writes running text as HTML: escaped, with smart quotes, dashes (-- en, --- em) and
// ellipses, ^super^ and ~sub~ scripts (no blank inside), and each bare word that is a defined
// abbreviation wrapped in <abbr>. `previous` is the character before `text` in the same block
// (' ' at its start): it decides whether a quote opens or closes, across inline elements.
void writeText(std::string &out, std::string_view text, const QuoteStyle &quotes, char &previous,
               Abbreviations &abbreviations);

} // namespace mmd
