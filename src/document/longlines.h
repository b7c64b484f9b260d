#pragma once

#include <QString>

#include <optional>

// The editor lays out a whole line for every keystroke in it, so a line of megabytes (data
// or minified text on one line) costs seconds per key. Such a document is shown with its long
// lines broken into pieces, read-only: the pieces are for the eye only and never saved.

// Lines longer than this many characters are broken; a keystroke in a line this long costs
// about 20 ms on a slow machine.
inline constexpr qsizetype kLongLineLimit = 50000;

struct BrokenLines
{
    QString text; // the text with every long line broken into pieces of at most `limit`
    qsizetype longest = 0; // the longest line of the original, in characters
};

// `text` with each line longer than `limit` broken into pieces, preferably after a space in
// the last quarter of a piece and never inside a surrogate pair; nothing when no line is
// that long.
std::optional<BrokenLines> breakLongLines(const QString &text, qsizetype limit = kLongLineLimit);
