/*
 * Keeps one count per line in m_lines, in block order, and keeps m_total equal to their sum.
 * spliceBlocks resizes m_lines when blocks are removed or added, and takes the removed counts out
 * of the total. scanBlock then counts one line again and moves the total by the difference.
 * countOfSelection adds the stored counts of the lines a selection covers whole to fresh counts of
 * its two ends.
 */
#include "editor/textcounter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TextCounter::TextCounter(QTextDocument *document, QObject *parent) : BlockTracker(document, parent)
{
    start();
}

void TextCounter::spliceBlocks(int first, int removed, int added)
{
    // Every count in the spliced range leaves the total first. The slots of that range can then be
    // resized and zeroed without the total drifting.
    for (int i = first; i < first + removed; ++i)
        m_total -= m_lines[i];
    const auto at = m_lines.begin() + first;
    if (removed > added)
        m_lines.erase(at + added, at + removed);
    else if (added > removed)
        m_lines.insert(at + removed, added - removed, TextCount());
    std::fill(m_lines.begin() + first, m_lines.begin() + first + added, TextCount());
}

void TextCounter::scanBlock(const QTextBlock &block)
{
    // The block number indexes m_lines directly, so the vector must already have been spliced to
    // the document's block count.
    TextCount &line = m_lines[block.blockNumber()];
    m_total -= line;
    line = countLine(block.text());
    m_total += line;
}

TextCount TextCounter::countOfSelection(const QTextCursor &cursor) const
{
    if (!cursor.hasSelection())
        return {};
    QTextDocument *doc = document();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    const int startColumn = cursor.selectionStart() - first.position();
    const int endColumn = cursor.selectionEnd() - last.position();
    // A selection within one line is counted from its own characters. The flag passed says whether
    // the piece starts at column 0.
    if (first == last)
        return countLine(QStringView(first.text()).mid(startColumn, endColumn - startColumn),
                         startColumn == 0);
    TextCount count = countLine(QStringView(first.text()).mid(startColumn), startColumn == 0);
    const int lastNumber = last.blockNumber();
    // The lines strictly between the ends come from the stored counts. The bound on m_lines.size()
    // keeps the index inside the vector.
    for (int i = first.blockNumber() + 1; i < lastNumber && i < int(m_lines.size()); ++i)
        count += m_lines[i];
    count += countLine(QStringView(last.text()).left(endColumn), true);
    return count;
}
