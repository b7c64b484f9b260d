#include "export/printlayout.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr QChar kBlank = u' ';

// Below this code point two neighbouring code units are always two characters: combining
// marks, joiners and surrogates all lie above it, and a paragraph holds no CR LF pair.
constexpr char16_t kFirstJoiningCodePoint = 0x300;

// Steps through the characters (grapheme clusters) of one paragraph. Plain text needs no
// Unicode tables; the boundary finder is made only when a character might span code units.
class CharacterWalker
{
public:
    explicit CharacterWalker(QStringView text) : m_text(text) { }

    // The position just after the character that starts at `pos`.
    qsizetype next(qsizetype pos)
    {
        const qsizetype size = m_text.size();
        if (pos + 1 >= size)
            return size;
        if (isSimple(pos) && isSimple(pos + 1))
            return pos + 1;
        finder().setPosition(pos);
        const qsizetype after = finder().toNextBoundary();
        return after < 0 ? size : after;
    }

    // The start of the character that ends at `pos`.
    qsizetype previous(qsizetype pos)
    {
        if (pos <= 1)
            return 0;
        if (isSimple(pos - 1) && isSimple(pos - 2))
            return pos - 1;
        finder().setPosition(pos);
        const qsizetype before = finder().toPreviousBoundary();
        return before < 0 ? 0 : before;
    }

    // A blank that is a character of its own (no combining mark rides on it).
    bool isBlankAt(qsizetype pos) { return m_text[pos] == kBlank && next(pos) == pos + 1; }

private:
    bool isSimple(qsizetype pos) const { return m_text[pos].unicode() < kFirstJoiningCodePoint; }

    QTextBoundaryFinder &finder()
    {
        if (!m_finder)
            m_finder.emplace(QTextBoundaryFinder::Grapheme, m_text);
        return *m_finder;
    }

    QStringView m_text;
    std::optional<QTextBoundaryFinder> m_finder;
};

// The widths of single characters, each asked of the width function once per layout.
class CharacterWidths
{
public:
    explicit CharacterWidths(const TextWidthFunction &width) : m_width(width) { }

    double of(QStringView character)
    {
        if (character.size() != 1)
            return m_width(character);
        if (m_known.empty()) {
            m_known.assign(std::numeric_limits<char16_t>::max() + 1, false);
            m_widths.resize(m_known.size());
        }
        const char16_t unit = character.front().unicode();
        if (!m_known[unit]) {
            m_widths[unit] = m_width(character);
            m_known[unit] = true;
        }
        return m_widths[unit];
    }

private:
    const TextWidthFunction &m_width;
    std::vector<bool> m_known;
    std::vector<double> m_widths;
};

// Where one line ends: the line is [start, end), the next one starts at `next` (end + 1 when
// a blank is dropped at the break, end when a word is broken).
struct LineBreak
{
    qsizetype end;
    qsizetype next;
};

class ParagraphWrapper
{
public:
    ParagraphWrapper(QStringView paragraph, double pageWidth, const TextWidthFunction &width,
                     CharacterWidths &widths)
        : m_text(paragraph),
          m_pageWidth(pageWidth),
          m_width(width),
          m_widths(widths),
          m_walker(paragraph)
    { }

    LineBreak lineFrom(qsizetype start) { return fit(start, scan(start)); }

private:
    // The line from `start` by the sum of its characters' widths.
    LineBreak scan(qsizetype start)
    {
        double sum = 0;
        qsizetype lastCut = -1; // the last blank with something other than blanks before it
        bool printable = false; // a character other than a blank since `start`
        for (qsizetype pos = start; pos < m_text.size();) {
            const qsizetype after = m_walker.next(pos);
            const bool blank = m_text[pos] == kBlank && after == pos + 1;
            if (blank) {
                // The stretch has reached the page width: it ends here, whole.
                if (pos > start && sum >= m_pageWidth)
                    return {pos, pos + 1};
                if (printable)
                    lastCut = pos;
            } else {
                printable = true;
            }
            sum += m_widths.of(m_text.sliced(pos, after - pos));
            if (sum > m_pageWidth) {
                if (lastCut >= 0)
                    return {lastCut, lastCut + 1};
                // A word wider than the page: what fits stays, the rest goes on.
                if (pos > start)
                    return {pos, pos};
                return {after, after}; // one character wider than the page stands alone
            }
            pos = after;
        }
        return {m_text.size(), m_text.size()};
    }

    // The line measured whole; shortened while it is wider than the page and holds more than
    // one character. With widths that add up, the first measure already fits.
    LineBreak fit(qsizetype start, LineBreak line)
    {
        while (line.end > start && m_walker.next(start) < line.end
               && m_width(m_text.sliced(start, line.end - start)) > m_pageWidth) {
            const qsizetype cut = lastCutBefore(start, line.end);
            if (cut >= 0) {
                line = {cut, cut + 1};
            } else {
                const qsizetype end = m_walker.previous(line.end);
                line = {end, end};
            }
        }
        return line;
    }

    qsizetype lastCutBefore(qsizetype start, qsizetype end)
    {
        qsizetype firstPrintable = start;
        while (firstPrintable < end && m_text[firstPrintable] == kBlank)
            ++firstPrintable;
        for (qsizetype pos = end - 1; pos > firstPrintable; --pos) {
            if (m_walker.isBlankAt(pos))
                return pos;
        }
        return -1;
    }

    QStringView m_text;
    double m_pageWidth;
    const TextWidthFunction &m_width;
    CharacterWidths &m_widths;
    CharacterWalker m_walker;
};

} // namespace

bool isPrintLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QList<PrintLineSpan> wrapPrintLines(QStringView text, double pageWidth,
                                    const TextWidthFunction &width)
{
    QList<PrintLineSpan> lines;
    CharacterWidths widths(width);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && !isPrintLineEnd(text[end]))
            ++end;

        ParagraphWrapper wrapper(text.sliced(pos, end - pos), pageWidth, width, widths);
        qsizetype start = 0;
        do {
            const LineBreak line = wrapper.lineFrom(start);
            lines.append({pos + start, line.end - start});
            start = line.next;
        } while (start < end - pos);

        pos = end;
        if (pos < text.size()) {
            const bool crlf = text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n';
            pos += crlf ? 2 : 1;
        }
    }
    return lines;
}

int printLinesPerPage(double pageHeight, double lineHeight)
{
    if (!(lineHeight > 0))
        return 1;
    const double lines = std::floor(pageHeight / lineHeight);
    if (!(lines >= 1)) // also a page height that is not a number
        return 1;
    if (lines >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(lines);
}

QList<QStringList> layoutPrintPages(const QString &text, double pageWidth, double pageHeight,
                                    double lineHeight, const TextWidthFunction &width)
{
    const QList<PrintLineSpan> lines = wrapPrintLines(text, pageWidth, width);
    const qsizetype perPage = printLinesPerPage(pageHeight, lineHeight);

    // Empty lines after the last line with text are printed only on that line's page.
    qsizetype lastWithText = lines.size() - 1;
    while (lastWithText >= 0 && lines.at(lastWithText).length == 0)
        --lastWithText;
    const qsizetype pageOfLast = lastWithText < 0 ? 0 : lastWithText / perPage;
    const qsizetype count = qMin(lines.size(), (pageOfLast + 1) * perPage);

    QList<QStringList> pages;
    for (qsizetype first = 0; first < count; first += perPage) {
        QStringList page;
        const qsizetype last = qMin(count, first + perPage);
        page.reserve(last - first);
        for (qsizetype k = first; k < last; ++k)
            page.append(text.mid(lines.at(k).start, lines.at(k).length));
        pages.append(page);
    }
    if (pages.isEmpty())
        pages.append(QStringList());
    return pages;
}
