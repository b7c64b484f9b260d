#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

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

// Writes running text as HTML: escaped, with smart quotes, dashes (-- en, --- em) and
// ellipses, ^super^ and ~sub~ scripts (no blank inside), and each bare word that is a defined
// abbreviation wrapped in <abbr>. `previous` is the character before `text` in the same block
// (' ' at its start): it decides whether a quote opens or closes, across inline elements.
void writeText(std::string &out, std::string_view text, const QuoteStyle &quotes, char &previous,
               const std::unordered_map<std::string, std::string> &abbreviations);

} // namespace mmd
