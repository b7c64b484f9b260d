#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The text side of the editor's typing aids (TypingAids): what Enter, Tab, Shift+Tab and the
// emphasis keys do to a line, as plain functions of the line's text.

// The start of a line: block-quote marks, then a list item's indentation, marker and task box.
// Offsets are into the line; without a list item, indentEnd == markerEnd == contentStart ==
// the end of the blanks after the quote marks.
struct LinePrefix
{
    enum class Kind { None, Bullet, Ordered };
    Kind kind = Kind::None;
    qsizetype quoteEnd = 0; // after "> > " (0 without quote marks)
    qsizetype indentEnd = 0; // after the item's indentation
    qsizetype markerEnd = 0; // after "-", "*", "+", "1." or "1)"
    qsizetype spacingEnd = 0; // after the blanks that follow the marker
    qsizetype contentStart = 0; // after a task box ("[ ] ", "[x] ") too
    bool task = false;
    bool isListItem() const { return kind != Kind::None; }
    bool isQuote() const { return quoteEnd > 0; }
};

LinePrefix linePrefix(QStringView line);

// An edit of one line: [start, end) of it replaced by `text` (which may hold line ends), the
// caret then at `caret` counted from the line's start.
struct LineEdit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    qsizetype caret = 0;
    friend bool operator==(const LineEdit &, const LineEdit &) = default;
};

// Enter with the caret at `column` of `line`: in a list item or a block quote, the next line
// starts with the same marks ("- ", the next number "2.", an open task box "- [ ] ", "> ");
// on an item with no text the marker goes instead and the list ends (a quote stays a quote
// around a list: "> - " becomes "> "). Nothing when Enter should just break the line: outside
// lists and quotes, or with the caret before the item's text.
std::optional<LineEdit> enterEdit(QStringView line, qsizetype column);

// How far Tab moves a list item: the width of its marker and the blanks after it ("- " is 2,
// "1. " is 3), which is where the text of the item it nests under starts.
qsizetype listIndentWidth(const LinePrefix &prefix);

// The blanks at the start of `line` after its quote marks, counted in characters.
qsizetype leadingBlanks(QStringView line);

// How many characters at `from` of `line` make up to `width` columns of indentation: a tab
// is a whole step by itself.
qsizetype outdentLength(QStringView line, qsizetype from, qsizetype width);

// The bold ("**", markers 2) and italic ("*", markers 1) toggle on a selection of `length`
// characters that begins with `head` and ends with `tail` (up to 3 characters each), with
// `before` (up to 3) in front of it and `after` behind it on its line. Emphasis around the
// selection ("**|word|**") or at its ends ("|**word**|") is taken away; otherwise the
// selection is wrapped. "***" is both: italic inside bold.
enum class EmphasisAction { Wrap, RemoveAround, RemoveInside };

EmphasisAction emphasisAction(QStringView before, QStringView head, QStringView tail,
                              qsizetype length, QStringView after, int markers);
