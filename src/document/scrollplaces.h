#pragma once

#include <QList>
#include <QString>

// Scroll sync between the editor and the preview, by sections: section k runs from the k-th
// heading (0-based) to the next one, section -1 from the top to the first heading. A place is
// a section and how far into it (0..1). Both sides count the same headings, so a place means
// the same part of the document in the text and on the page.
struct ScrollPlace
{
    int section = -1;
    double fraction = 0;
    friend bool operator==(const ScrollPlace &, const ScrollPlace &) = default;
};

// The lines (0-based) of the text's headings (see editor/headingrules.h): ATX lines ("# A" to
// "###### F") and setext headings (a text line underlined with "===" or "---"; the heading is
// the text line). Lines inside fenced code ("```" or "~~~") and a metadata block at the top
// ("Title: x" lines up to the first blank line) hold no heading.
QList<int> markdownHeadingLines(const QString &text);

// The place of (fractional) line `line` in a text of `lineCount` lines with those headings.
ScrollPlace placeOfLine(const QList<int> &headings, double line, int lineCount);
// The (fractional) line of `place`: the inverse of placeOfLine().
double lineOfPlace(const QList<int> &headings, const ScrollPlace &place, int lineCount);
