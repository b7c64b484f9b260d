/*
 * Builds and queries TermIndex. add trims a term and files it under its first word, lowered when
 * case is ignored. match takes the word at a position, looks up that word's terms and tries them
 * longest first, so the first full match is the longest one.
 */
#include "terms.h"

#include <algorithm>

namespace mmd {

namespace {

char lowered(char c, bool ignoreCase)
{
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || static_cast<unsigned char>(c) >= 0x80;
}

std::string TermIndex::firstWord(std::string_view text, size_t at) const
{
    std::string word;
    for (size_t i = at; i < text.size() && isWordByte(text[i]); ++i)
        word.push_back(lowered(text[i], m_ignoreCase));
    return word;
}

void TermIndex::add(std::string_view term)
{
    // Blanks here are space, tab and newline only, so a term padded with them is stored without
    // them.
    while (!term.empty() && isBlank(term.front()))
        term.remove_prefix(1);
    while (!term.empty() && isBlank(term.back()))
        term.remove_suffix(1);
    const std::string first = firstWord(term, 0);
    if (first.empty())
        return;
    // Indexing the map creates the bucket, but only after `first` is known to be non-empty, so a
    // term with no leading word byte (such as "-x") adds nothing.
    std::vector<std::string> &terms = m_byFirstWord[first];
    const std::string t(term);
    // Duplicates are found by exact bytes: with ignoreCase, "Wi Fi" and "wi fi" share a bucket and
    // both are kept.
    if (std::find(terms.begin(), terms.end(), t) != terms.end())
        return;
    terms.push_back(t);
    // The stable sort keeps insertion order among terms of equal length, so of two equally long
    // matches the one added first wins.
    std::stable_sort(terms.begin(), terms.end(), [](const std::string &a, const std::string &b) {
        return a.size() > b.size();
    });
}

size_t TermIndex::match(std::string_view text, size_t at, const std::string **term) const
{
    // A match must start a word: at the "i" of "Wi", or anywhere in the middle of a word, nothing
    // matches.
    if (m_byFirstWord.empty() || at >= text.size() || !isWordByte(text[at])
        || (at > 0 && isWordByte(text[at - 1])))
        return 0;
    const auto it = m_byFirstWord.find(firstWord(text, at));
    if (it == m_byFirstWord.end())
        return 0;
    for (const std::string &candidate : it->second) {
        size_t i = at;
        size_t k = 0;
        for (; k < candidate.size() && i < text.size(); ++k, ++i) {
            // A run of blanks in the term matches exactly one blank in the text. "Wi  Fi" matches
            // "Wi\nFi", but "Wi Fi" fails against "Wi  Fi" at the second space.
            if (isBlank(candidate[k])) {
                if (!isBlank(text[i]))
                    break;
                while (k + 1 < candidate.size() && isBlank(candidate[k + 1]))
                    ++k;
            } else if (lowered(text[i], m_ignoreCase) != lowered(candidate[k], m_ignoreCase)) {
                break;
            }
        }
        // The whole term must be consumed and not run into more word bytes: "Wi Fi" does not match
        // in "Wi Fix", nor in a text that ends at "Wi F".
        if (k == candidate.size() && (i >= text.size() || !isWordByte(text[i]))) {
            if (term)
                *term = &candidate;
            return i - at;
        }
    }
    return 0;
}

} // namespace mmd
