/*
 * Maps a fractional editor line to a heading section and a fraction through it, and back. Both
 * directions take their line ranges from sectionLines, which keeps the two inverse for the same
 * heading list and line count.
 */
#include "document/scrollplaces.h"

#include "editor/headingrules.h"

#include <algorithm>

namespace {

// The range of a section in lines: [start, end).
std::pair<double, double> sectionLines(const QList<int> &headings, int section, int lineCount)
{
    const double start = section < 0 ? 0 : headings.at(section);
    const double end = section + 1 < headings.size() ? headings.at(section + 1) : lineCount;
    return {start, std::max(end, start)};
}

} // namespace

QList<int> markdownHeadingLines(const QString &text)
{
    QList<int> lines;
    for (const HeadingLine &heading : markdownHeadings(text))
        lines << heading.line;
    return lines;
}

ScrollPlace placeOfLine(const QList<int> &headings, double line, int lineCount)
{
    ScrollPlace place;
    while (place.section + 1 < headings.size() && headings.at(place.section + 1) <= line)
        ++place.section;
    const auto [start, end] = sectionLines(headings, place.section, lineCount);
    // An empty section gives fraction 0, not a division by zero.
    place.fraction = end > start ? std::clamp((line - start) / (end - start), 0.0, 1.0) : 0.0;
    return place;
}

double lineOfPlace(const QList<int> &headings, const ScrollPlace &place, int lineCount)
{
    // A place from another heading list may name a section that is not here; it is clamped into
    // -1..size-1.
    const int section = std::clamp(place.section, -1, int(headings.size()) - 1);
    const auto [start, end] = sectionLines(headings, section, lineCount);
    return start + std::clamp(place.fraction, 0.0, 1.0) * (end - start);
}
