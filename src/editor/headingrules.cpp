#include "editor/headingrules.h"

namespace {

bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Up to three blanks, one to six '#', then a blank or the end: the level, else 0.
int atxLevelOf(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 4 && line[i] == u' ')
        ++i;
    if (i > 3)
        return 0;
    qsizetype hashes = 0;
    while (i + hashes < line.size() && line[i + hashes] == u'#')
        ++hashes;
    if (hashes < 1 || hashes > 6)
        return 0;
    const qsizetype after = i + hashes;
    return after == line.size() || isBlankChar(line[after]) ? int(hashes) : 0;
}

// Up to three blanks, a run of '=' or of '-', then only blanks.
char underlineOf(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 4 && line[i] == u' ')
        ++i;
    if (i > 3 || i == line.size() || (line[i] != u'=' && line[i] != u'-'))
        return 0;
    const QChar mark = line[i];
    while (i < line.size() && line[i] == mark)
        ++i;
    while (i < line.size() && isBlankChar(line[i]))
        ++i;
    return i == line.size() ? char(mark.unicode()) : 0;
}

// "Key: value": a letter or digit, then letters, digits, blanks, '_' or '-', then ':'.
bool isMetadataLine(QStringView line)
{
    const auto isKeyStart = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    if (line.isEmpty() || !isKeyStart(line[0]))
        return false;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u':')
            return true;
        if (!isKeyStart(c) && c != u' ' && c != u'_' && c != u'-')
            return false;
    }
    return false;
}

} // namespace

LineShape shapeOfLine(QStringView line)
{
    LineShape shape;
    const QStringView trimmed = line.trimmed();
    shape.blank = trimmed.isEmpty();
    if (shape.blank)
        return shape;
    if (trimmed.size() >= 3 && (trimmed[0] == u'`' || trimmed[0] == u'~')) {
        qsizetype n = 0;
        while (n < trimmed.size() && trimmed[n] == trimmed[0])
            ++n;
        if (n >= 3) {
            shape.fence = char(trimmed[0].unicode());
            shape.fenceLength = quint8(std::min<qsizetype>(n, 255));
        }
    }
    shape.atxLevel = quint8(atxLevelOf(line));
    shape.underline = underlineOf(line);
    shape.metadata = isMetadataLine(line);
    shape.indented = line.startsWith(u"    ") || line.startsWith(u'\t');
    return shape;
}

QList<HeadingLine> headingsOfShapes(const std::vector<LineShape> &shapes)
{
    QList<HeadingLine> headings;
    const std::size_t count = shapes.size();
    std::size_t i = 0;
    // A metadata block: the first line is "Key: value", the block ends at a blank line.
    if (count > 0 && shapes[0].metadata && shapes[0].atxLevel == 0) {
        while (i < count && !shapes[i].blank)
            ++i;
    }
    char fence = 0;
    int fenceLength = 0;
    for (; i < count; ++i) {
        const LineShape &shape = shapes[i];
        if (fence) {
            if (shape.fence == fence && shape.fenceLength >= fenceLength)
                fence = 0;
            continue;
        }
        if (shape.fence) {
            fence = shape.fence;
            fenceLength = shape.fenceLength;
            continue;
        }
        if (shape.atxLevel) {
            headings << HeadingLine {int(i), shape.atxLevel};
        } else if (i + 1 < count && !shape.blank && !shape.indented && shapes[i + 1].underline
                   && (i == 0 || shapes[i - 1].blank)) {
            // Only a one-line paragraph counts: a longer paragraph's last line is rarely meant.
            headings << HeadingLine {int(i), shapes[i + 1].underline == '=' ? 1 : 2};
            ++i;
        }
    }
    return headings;
}

QList<HeadingLine> markdownHeadings(QStringView text)
{
    std::vector<LineShape> shapes;
    for (const QStringView line : text.tokenize(u'\n'))
        shapes.push_back(shapeOfLine(line));
    return headingsOfShapes(shapes);
}

QString headingTitle(QStringView line, bool atx)
{
    QStringView title = line.trimmed();
    if (!atx)
        return title.toString();
    while (title.startsWith(u'#'))
        title = title.mid(1);
    title = title.trimmed();
    // A closing sequence of hashes goes when a blank stands before it (or it is all there is).
    qsizetype end = title.size();
    while (end > 0 && title[end - 1] == u'#')
        --end;
    if (end < title.size() && (end == 0 || isBlankChar(title[end - 1])))
        title = title.left(end).trimmed();
    return title.toString();
}
