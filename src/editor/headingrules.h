#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// Which lines of a Markdown text are headings, as the converter makes them: ATX lines ("# A" to
// "###### F") and setext headings (a one-line paragraph underlined with "===" or "---"; the
// heading is the text line). Lines inside fenced code ("```" or "~~~") and a metadata block at
// the top ("Title: x" lines up to the first blank line) hold no heading.
//
// The rules work on the shape of each line alone (LineShape), so that an editor can keep the
// shapes of its lines and look at only the lines that changed; headingsOfShapes() then finds the
// headings from the shapes in one quick pass.

struct LineShape
{
    quint8 atxLevel = 0; // 1..6: the line is an ATX heading of that level
    char fence = 0; // '`' or '~': the line (trimmed) starts with three or more of these
    quint8 fenceLength = 0; // how many (at most 255)
    char underline = 0; // '=' or '-': the line could underline a setext heading
    bool blank = true;
    bool metadata = false; // "Key: value"
    bool indented = false; // four blanks or a tab: code, never a setext heading's text
    friend bool operator==(const LineShape &, const LineShape &) = default;
};

LineShape shapeOfLine(QStringView line);

struct HeadingLine
{
    int line = 0; // 0-based
    int level = 1; // 1..6; setext "=" is 1, "-" is 2
    friend bool operator==(const HeadingLine &, const HeadingLine &) = default;
};

QList<HeadingLine> headingsOfShapes(const std::vector<LineShape> &shapes);

// The headings of `text`, whose lines end in "\n".
QList<HeadingLine> markdownHeadings(QStringView text);

// The words a heading shows: an ATX line without its leading and closing hashes, a setext
// heading's line trimmed.
QString headingTitle(QStringView line, bool atx);
