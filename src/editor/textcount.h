#pragma once

#include <QStringView>

// Words and characters as a writer counts them, line by line.
//
// Characters: every character of the text (a character outside the Basic Multilingual Plane is
// one), line ends not counted.
//
// Words: what stands between blanks and holds a letter or digit ("don't", "well-known", "e.g."
// and a bare web address are one word each), with two exceptions:
// - Chinese and Japanese are written without blanks: each Han, Hiragana or Katakana character
//   is a word, as word processors count them (Korean, written with blanks, counts by blanks).
// - Markup is not prose: list markers ("-", "1.", "[ ]"), block-quote marks, heading hashes,
//   emphasis marks, the destinations of links and images ("[text](url)" counts "text"), HTML
//   tags and <autolinks>, footnote markers ("[^1]"), code fence lines and link reference
//   definitions ("[id]: http://...") hold no words.
struct TextCount
{
    qint64 words = 0;
    qint64 characters = 0;
    TextCount &operator+=(const TextCount &other)
    {
        words += other.words;
        characters += other.characters;
        return *this;
    }
    TextCount &operator-=(const TextCount &other)
    {
        words -= other.words;
        characters -= other.characters;
        return *this;
    }
    friend bool operator==(const TextCount &, const TextCount &) = default;
};

// The count of one line (no line end inside). `atLineStart` says the text is the start of its
// line, where list markers and block-quote marks stand; a piece from inside a line (the end of
// a selection) has none.
TextCount countLine(QStringView line, bool atLineStart = true);

// Minutes to read `words` at an average reading pace, rounded up; 0 for no words.
int readingMinutes(qint64 words);

inline constexpr int kWordsPerMinute = 230;
