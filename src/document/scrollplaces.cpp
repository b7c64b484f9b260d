#include "document/scrollplaces.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isAtxHeading(QStringView line)
{
    // Up to three blanks, one to six '#', then a blank or the end.
    static const QRegularExpression atx(QStringLiteral("^ {0,3}#{1,6}(?:[ \\t]|$)"));
    return atx.match(line).hasMatch();
}

bool isSetextUnderline(QStringView line)
{
    static const QRegularExpression underline(QStringLiteral("^ {0,3}(?:=+|-+)[ \\t]*$"));
    return underline.match(line).hasMatch();
}

// The fence that opens or closes fenced code: three or more backticks or tildes.
QStringView fenceOf(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() < 3 || (trimmed[0] != u'`' && trimmed[0] != u'~'))
        return {};
    qsizetype n = 0;
    while (n < trimmed.size() && trimmed[n] == trimmed[0])
        ++n;
    return n >= 3 ? trimmed.left(n) : QStringView();
}

bool isMetadataLine(QStringView line)
{
    static const QRegularExpression meta(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 _-]*:"));
    return meta.match(line).hasMatch();
}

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
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QList<int> headings;
    qsizetype i = 0;
    // A metadata block: the first line is "Key: value", the block ends at a blank line.
    if (!lines.isEmpty() && isMetadataLine(lines.first()) && !isAtxHeading(lines.first())) {
        while (i < lines.size() && !lines.at(i).trimmed().isEmpty())
            ++i;
    }
    QStringView fence;
    for (; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView f = fenceOf(line);
        if (!fence.isEmpty()) {
            if (!f.isEmpty() && f[0] == fence[0] && f.size() >= fence.size())
                fence = {};
            continue;
        }
        if (!f.isEmpty()) {
            fence = f;
            continue;
        }
        if (isAtxHeading(line)) {
            headings << int(i);
        } else if (i + 1 < lines.size() && !line.trimmed().isEmpty() && !line.startsWith(u"    ")
                   && !line.startsWith(u'\t') && isSetextUnderline(lines.at(i + 1))
                   && (i == 0 || lines.at(i - 1).trimmed().isEmpty())) {
            // Only a one-line paragraph counts: a longer paragraph's last line is rarely meant.
            headings << int(i);
            ++i;
        }
    }
    return headings;
}

ScrollPlace placeOfLine(const QList<int> &headings, double line, int lineCount)
{
    ScrollPlace place;
    while (place.section + 1 < headings.size() && headings.at(place.section + 1) <= line)
        ++place.section;
    const auto [start, end] = sectionLines(headings, place.section, lineCount);
    place.fraction = end > start ? std::clamp((line - start) / (end - start), 0.0, 1.0) : 0.0;
    return place;
}

double lineOfPlace(const QList<int> &headings, const ScrollPlace &place, int lineCount)
{
    const int section = std::clamp(place.section, -1, int(headings.size()) - 1);
    const auto [start, end] = sectionLines(headings, section, lineCount);
    return start + std::clamp(place.fraction, 0.0, 1.0) * (end - start);
}
