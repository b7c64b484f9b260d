#pragma once

#include "spelling/spellchecker.h"

#include <QList>
#include <QSet>
#include <QStringView>

// The words of a run of prose that are worth asking a dictionary about.
//
// A word is a run of letters (with their combining marks) that may hold an apostrophe (' or ’)
// or a hyphen between two letters: "don’t", "rock'n'roll", "well-known" are one word each; the
// quotes of 'quoted' and the hyphen of "-ish" are not part of any word. Hyphenated words come
// whole; the checker looks at their parts (see hyphenParts).
//
// Left out: words with a digit ("mp3", "2nd", "B2B"), single letters, words in all capitals
// ("NASA", "HTML") when `skipAllCaps` is on, and scripts written without spaces between words
// (Chinese, Japanese, Korean, Thai, Lao, Khmer, Myanmar, Yi): their characters end a word and
// are never checked, since a dictionary cannot tell where their words end.
QList<SpellChecker::Word> proseWords(QStringView text, bool skipAllCaps = true);

// The parts of a hyphenated word ("well-known" -> "well", "known"), as offsets in `word`; the
// whole word when it has no hyphen.
QList<SpellChecker::Word> hyphenParts(QStringView word);

// Whether `text` holds one of `words` as a word of its own or as a part of a hyphenated one
// (all-capital words included).
bool mentionsAnyWord(QStringView text, const QSet<QString> &words);

// Whether `c` is one of the apostrophes a word may hold.
constexpr bool isApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019';
}
