/*
 * Long lines are broken in two passes: the first finds the longest line and returns nothing when
 * every line fits, the second copies the text and cuts each long line where pieceEnd says.
 */
#include "document/longlines.h"

namespace {

// Where the piece starting at `from` ends: after the last space in its last quarter, else at
// the limit, moved back so that a surrogate pair stays whole.
qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype limit)
{
    const qsizetype hardEnd = from + limit;
    // Only the last quarter is searched, so a piece keeps at least three quarters of the limit,
    // and with a limit of at least 4 the cut always lies past `from`. With limit 8 and from 0,
    // indices 7 and 6 are tried, and a space at 6 ends the piece at 7.
    for (qsizetype i = hardEnd - 1; i >= hardEnd - limit / 4; --i) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))
            return i + 1;
    }
    return text.at(hardEnd - 1).isHighSurrogate() ? hardEnd - 1 : hardEnd;
}

} // namespace

std::optional<BrokenLines> breakLongLines(const QString &text, qsizetype limit)
{
    Q_ASSERT(limit >= 4);
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = qMax(longest, end - start);
        start = end + 1;
    }
    if (longest <= limit)
        return std::nullopt;

    BrokenLines out;
    out.longest = longest;
    out.text.reserve(text.size() + text.size() / limit + 1);
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        qsizetype from = start;
        while (end - from > limit) {
            const qsizetype cut = pieceEnd(text, from, limit);
            out.text += QStringView(text).mid(from, cut - from);
            out.text += QLatin1Char('\n');
            from = cut;
        }
        out.text += QStringView(text).mid(from, end - from);
        // A newline is put back only where one stood, so "ab\n" stays "ab\n" and text without a
        // final newline gains none.
        if (end < text.size())
            out.text += QLatin1Char('\n');
        start = end + 1;
    }
    return out;
}
