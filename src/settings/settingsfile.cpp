/*
 * Reads and writes the four-line settings file. Reading splits the bytes at any line-end
 * convention, takes the leading number of the first two lines, and clamps each into its list, so
 * any bytes give valid indexes. Writing puts out all four values in the fixed order, each ending
 * in "\n".
 */
#include "settings/settingsfile.h"

#include <limits>

// The stored index selects by position, so the order of these items is part of the file format.
const QStringList &fontSizeItems()
{
    static const QStringList items = {
        QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
        QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("24"),
    };
    return items;
}

const QStringList &fontNameItems()
{
    static const QStringList items = {
        QStringLiteral("Courier"),
        QStringLiteral("Courier New"),
        QStringLiteral("Andale Mono"),
        QStringLiteral("Monaco"),
    };
    return items;
}

qint32 leadingNumber(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == u'-' || line[at] == u'+')) {
        negative = line[at] == u'-';
        ++at;
    }
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr qint64 kLowest = std::numeric_limits<qint32>::min();
    qint64 value = 0;
    for (; at < line.size() && line[at] >= u'0' && line[at] <= u'9'; ++at) {
        // Taken as a negative sum, "-2147483648" reaches the lowest value exactly, while
        // "2147483648" reaches -2147483648, then is negated and clamped to 2147483647.
        value = value * 10 - (line[at].unicode() - u'0');
        // After clamping, the value times 10 minus a digit stays far inside 64 bits, so the sum
        // cannot overflow.
        if (value < kLowest)
            value = kLowest; // saturated; later digits cannot bring it back
    }
    // A line with no digits leaves the value 0, which stays 0.
    if (!negative)
        value = std::min<qint64>(-value, std::numeric_limits<qint32>::max());
    return static_cast<qint32>(value);
}

namespace {

// Splits at "\n", "\r\n" and "\r". The lines are taken as Latin-1: only ASCII digits, signs
// and blanks matter, and Latin-1 maps every other byte to some other character, never to one
// of those.
QList<QString> settingsLines(QByteArray bytes)
{
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    // A leading UTF-8 byte-order mark would otherwise stop the first line's number from being
    // read.
    if (bytes.startsWith(kUtf8Mark))
        bytes.remove(0, kUtf8Mark.size());
    QList<QString> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c != '\n' && c != '\r')
            continue;
        lines << QString::fromLatin1(bytes.mid(start, at - start));
        // "\r\n" ends a line once, not twice: "3\r\n1" gives "3" and "1".
        if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    // A last line with no line end is kept; a final line end adds no empty line.
    if (start < bytes.size())
        lines << QString::fromLatin1(bytes.mid(start));
    return lines;
}

qint32 indexInList(qint32 value, const QStringList &items)
{
    // For instance, 7 on the seven font sizes, or -1, becomes 0.
    return value >= 0 && value < items.size() ? value : 0;
}

} // namespace

StoredFontChoice parseSettingsFile(const QByteArray &bytes)
{
    const QList<QString> lines = settingsLines(bytes);
    const auto line = [&lines](qsizetype i) {
        // A missing line reads as empty, which leadingNumber turns into 0.
        return i < lines.size() ? lines[i] : QString();
    };
    return {indexInList(leadingNumber(line(0)), fontSizeItems()),
            indexInList(leadingNumber(line(1)), fontNameItems())};
}

QByteArray formatSettingsFile(const SettingsValues &values)
{
    QByteArray bytes;
    // The values are written as given; nothing here clamps them into their lists.
    bytes += QByteArray::number(values.fontSize) + '\n';
    bytes += QByteArray::number(values.fontType) + '\n';
    bytes += QByteArray(values.autoSave ? "True" : "False") + '\n';
    bytes += QByteArray::number(values.autoSaveTime) + '\n';
    return bytes;
}
