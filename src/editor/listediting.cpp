/*
 * Reads the start of a Markdown line (quote marks, list indentation, a bullet or number marker, a
 * task box) and works out from it what Enter, Tab, Shift+Tab and the emphasis toggles do.
 * linePrefix() is the scan the rest builds on: enterEdit() and leadingBlanks() take their offsets
 * from it, and listIndentWidth() takes its result. No function keeps state; each works only on the
 * text it is given.
 */
#include "editor/listediting.h"

namespace {

bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(QStringView line, qsizetype i)
{
    while (i < line.size() && isBlankChar(line[i]))
        ++i;
    return i;
}

// The '*' at the end of `text` / at its start, at most 3.
qsizetype starsAtEnd(QStringView text)
{
    // The count stops at 3, since "***" is the widest run the toggle treats as emphasis.
    qsizetype n = 0;
    while (n < 3 && n < text.size() && text[text.size() - 1 - n] == u'*')
        ++n;
    return n;
}

qsizetype starsAtStart(QStringView text)
{
    qsizetype n = 0;
    while (n < 3 && n < text.size() && text[n] == u'*')
        ++n;
    return n;
}

// Runs of `left` and `right` stars around some text make it bold (markers 2) or italic (1):
// "**x**" bold, "*x*" italic, "***x***" both.
bool isEmphasised(qsizetype left, qsizetype right, int markers)
{
    const qsizetype around = std::min(left, right);
    // Bold needs at least 2 stars on both sides; italic needs exactly 1 or 3, so "**x**" (min 2)
    // is not italic.
    return markers == 2 ? around >= 2 : around == 1 || around == 3;
}

} // namespace

LinePrefix linePrefix(QStringView line)
{
    LinePrefix prefix;
    // Quote marks: ">" with blanks before and one blank after each.
    qsizetype i = 0;
    // Each pass takes one ">" after any blanks, and quoteEnd moves past it and one space after it:
    // "> > x" gives quoteEnd 4.
    for (;;) {
        const qsizetype mark = skipBlanks(line, i);
        if (mark >= line.size() || line[mark] != u'>')
            break;
        i = mark + 1;
        if (i < line.size() && line[i] == u' ')
            ++i;
        prefix.quoteEnd = i;
    }
    const qsizetype indentEnd = skipBlanks(line, prefix.quoteEnd);
    prefix.indentEnd = prefix.markerEnd = prefix.spacingEnd = prefix.contentStart = indentEnd;

    qsizetype marker = indentEnd;
    LinePrefix::Kind kind = LinePrefix::Kind::None;
    if (marker < line.size()
        && (line[marker] == u'-' || line[marker] == u'*' || line[marker] == u'+')) {
        ++marker;
        kind = LinePrefix::Kind::Bullet;
    } else {
        // At most 9 digits are taken, so the number and the one after it fit in toLongLong(); a
        // longer run of digits is not a marker.
        qsizetype digits = 0;
        while (marker + digits < line.size() && digits < 9 && line[marker + digits] >= u'0'
               && line[marker + digits] <= u'9')
            ++digits;
        if (digits > 0 && marker + digits < line.size()
            && (line[marker + digits] == u'.' || line[marker + digits] == u')')) {
            marker += digits + 1;
            kind = LinePrefix::Kind::Ordered;
        }
    }
    // A marker stands alone: a blank or the line's end follows it ("-x" and "---" are text).
    if (kind == LinePrefix::Kind::None || (marker < line.size() && !isBlankChar(line[marker])))
        return prefix;
    prefix.kind = kind;
    prefix.markerEnd = marker;
    prefix.spacingEnd = prefix.contentStart = skipBlanks(line, marker);
    const qsizetype box = prefix.spacingEnd;
    // A box of "[ ]", "[x]" or "[X]" counts only right after the marker's blanks and before a
    // blank or the line's end: "- [x]" gives task with contentStart 5.
    if (box + 2 < line.size() && line[box] == u'[' && line[box + 2] == u']'
        && (line[box + 1] == u' ' || line[box + 1] == u'x' || line[box + 1] == u'X')
        && (box + 3 == line.size() || isBlankChar(line[box + 3]))) {
        prefix.task = true;
        prefix.contentStart = skipBlanks(line, box + 3);
    }
    return prefix;
}

std::optional<LineEdit> enterEdit(QStringView line, qsizetype column)
{
    const LinePrefix prefix = linePrefix(line);
    if (!prefix.isListItem() && !prefix.isQuote())
        return std::nullopt;
    // With the caret among the quote marks or the marker, Enter just breaks the line.
    if (column < prefix.contentStart)
        return std::nullopt;

    if (line.mid(prefix.contentStart).trimmed().isEmpty()) {
        // Enter on an empty item ends the list; on an empty quote line, the quote.
        const qsizetype from = prefix.isListItem() ? prefix.quoteEnd : 0;
        return LineEdit {from, line.size(), QString(), from};
    }

    QString next = line.left(prefix.quoteEnd).toString();
    if (prefix.isListItem()) {
        next += line.mid(prefix.quoteEnd, prefix.indentEnd - prefix.quoteEnd);
        if (prefix.kind == LinePrefix::Kind::Bullet) {
            next += line[prefix.indentEnd];
        } else {
            const QStringView digits
                = line.mid(prefix.indentEnd, prefix.markerEnd - 1 - prefix.indentEnd);
            QString number = QString::number(digits.toLongLong() + 1);
            // "01." goes on as "02.": leading zeros keep the width.
            if (digits.size() > 1 && digits[0] == u'0')
                number = number.rightJustified(digits.size(), u'0');
            next += number + line[prefix.markerEnd - 1];
        }
        QStringView spacing = line.mid(prefix.markerEnd, prefix.spacingEnd - prefix.markerEnd);
        // A marker at the line's end has no blanks after it; one space is added so that the next
        // item reads "- ".
        next += spacing.isEmpty() ? QStringLiteral(" ") : spacing.toString();
        if (prefix.task)
            next += QStringLiteral("[ ] ");
    } else if (!next.endsWith(u' ')) {
        next += u' ';
    }
    // Nothing is removed: the text after the caret moves down behind the new marks, and the caret
    // lands after them at column + next.size().
    next.prepend(u'\n');
    return LineEdit {column, column, next, column + next.size()};
}

qsizetype listIndentWidth(const LinePrefix &prefix)
{
    // At least 1 even with no blanks after the marker, so Tab always moves the item; "- " gives 2.
    return std::max<qsizetype>(1, prefix.spacingEnd - prefix.indentEnd);
}

qsizetype leadingBlanks(QStringView line)
{
    const LinePrefix prefix = linePrefix(line);
    return prefix.indentEnd - prefix.quoteEnd;
}

qsizetype outdentLength(QStringView line, qsizetype from, qsizetype width)
{
    // Otherwise only spaces are counted, up to `width`, stopping at the first tab or other
    // character.
    if (from < line.size() && line[from] == u'\t')
        return 1;
    qsizetype n = 0;
    while (n < width && from + n < line.size() && line[from + n] == u' ')
        ++n;
    return n;
}

EmphasisAction emphasisAction(QStringView before, QStringView head, QStringView tail,
                              qsizetype length, QStringView after, int markers)
{
    // Stars just outside the selection are looked at first, before the selection's own ends.
    if (isEmphasised(starsAtEnd(before), starsAtStart(after), markers))
        return EmphasisAction::RemoveAround;
    const qsizetype open = starsAtStart(head), close = starsAtEnd(tail);
    // The selection must be longer than both markers together and not all stars, so a selection of
    // just "****" for bold is wrapped, not emptied.
    if (length > 2 * markers && open < length && isEmphasised(open, close, markers))
        return EmphasisAction::RemoveInside;
    return EmphasisAction::Wrap;
}
