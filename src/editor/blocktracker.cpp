/*
 * Keeps one waiting flag per block of a text document, sets flags for the blocks each contents
 * change touches, and passes waiting blocks to scanBlock in time-limited slices run by a
 * zero-interval single-shot timer. spliceBlocks is told of every replacement of blocks. When a
 * pass finds nothing left to scan after a change, settle runs and settled is emitted. Changes are
 * followed only after start.
 */
#include "editor/blocktracker.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <limits>

BlockTracker::BlockTracker(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    // Each slice works until kSliceMs is used up.
    connect(&m_slice, &QTimer::timeout, this, [this] { work(kSliceMs); });
}

void BlockTracker::start()
{
    // A document reports its changes only once it has a layout (an editor's document has one).
    m_document->documentLayout();
    connect(m_document, &QTextDocument::contentsChange, this, &BlockTracker::contentsChanged);
    // Every block of the document starts out waiting.
    replace(0, 0, m_document->blockCount());
}

void BlockTracker::contentsChanged(int position, int removed, int added)
{
    // The blocks from the one holding `position` to the one holding the end of the new text are
    // new; the difference in the block count says how many old ones they replace.
    const int oldCount = int(m_waitingBlocks.size());
    const int newCount = m_document->blockCount();
    // Typing a line break in block 1 of 3 blocks gives 4 blocks: first 1, two new blocks,
    // removedBlocks 2 - (4 - 3) = 1.
    const int last = std::clamp(position + added, 0, std::max(0, m_document->characterCount() - 1));
    const int first = m_document->findBlock(std::max(0, position)).blockNumber();
    const int addedBlocks = m_document->findBlock(last).blockNumber() - first + 1;
    const int removedBlocks = addedBlocks - (newCount - oldCount);
    Q_UNUSED(removed);
    // Numbers that do not fit the old flags make every block wait again.
    if (first < 0 || addedBlocks < 1 || removedBlocks < 0 || first + removedBlocks > oldCount)
        replace(0, oldCount, newCount); // a change we cannot place: everything waits
    else
        replace(first, removedBlocks, addedBlocks);
}

void BlockTracker::replace(int first, int removed, int added)
{
    // Removed blocks that were still waiting no longer count.
    for (int i = first; i < first + removed; ++i)
        m_waiting -= m_waitingBlocks[i] ? 1 : 0;
    const auto at = m_waitingBlocks.begin() + first;
    if (removed > added) {
        m_waitingBlocks.erase(at + added, at + removed);
    } else if (added > removed) {
        m_waitingBlocks.insert(at + removed, added - removed, true);
    }
    std::fill(m_waitingBlocks.begin() + first, m_waitingBlocks.begin() + first + added, true);
    m_waiting += added;
    spliceBlocks(first, removed, added);
    // If the new blocks are the only waiting ones, scanning starts at them; otherwise at the
    // earlier of the two starts.
    m_firstWaiting = m_waiting == added ? first : std::min(m_firstWaiting, first);
    m_settleDue = true;
    if (!m_slice.isActive())
        m_slice.start();
}

void BlockTracker::settleNow()
{
    m_slice.stop();
    work(std::numeric_limits<qint64>::max());
}

void BlockTracker::work(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // The scan starts at the first waiting block and skips blocks already scanned.
    QTextBlock block = m_document->findBlockByNumber(m_firstWaiting);
    int number = m_firstWaiting;
    int sinceCheck = 0;
    while (m_waiting > 0 && block.isValid()) {
        if (m_waitingBlocks[number]) {
            scanBlock(block);
            m_waitingBlocks[number] = false;
            --m_waiting;
            // The clock is read every eight scanned blocks; an unfinished pass resumes at the next
            // block on a new slice.
            if (++sinceCheck == 8) {
                sinceCheck = 0;
                if (clock.elapsed() >= budgetMs) {
                    m_firstWaiting = number + 1;
                    m_slice.start();
                    return;
                }
            }
        }
        block = block.next();
        ++number;
    }
    // Reached only with nothing left: m_firstWaiting at the block count means no block waits.
    m_waiting = 0;
    m_firstWaiting = int(m_waitingBlocks.size());
    // settle runs once per batch of changes, not on every empty pass.
    if (m_settleDue) {
        m_settleDue = false;
        settle();
        Q_EMIT settled();
    }
}
