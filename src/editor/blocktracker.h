#pragma once

#include <QObject>
#include <QTimer>

#include <vector>

class QTextBlock;
class QTextDocument;

// Keeps something known about every block (line) of a document and brings it up to date after
// each change by looking at the changed blocks only. A change marks its blocks as waiting; they
// are looked at from the event loop, a slice of at most kSliceMs at a time, so that a large
// change (a 10 MB document loaded) never holds the window, and a burst of keystrokes costs one
// visit. When no block waits any more, settle() runs and settled() is emitted.
//
// A subclass keeps its own per-block vector in step through spliceBlocks() and fills an entry
// in scanBlock().
class BlockTracker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSliceMs = 4;

    // Nothing runs until start(): the subclass is complete by then.
    explicit BlockTracker(QTextDocument *document, QObject *parent = nullptr);

    QTextDocument *document() const { return m_document; }
    // No block is waiting: what the subclass knows matches the text.
    bool isSettled() const { return m_waiting == 0 && !m_settleDue; }
    // Looks at every waiting block at once, however long it takes (tests, and a caller that
    // needs the answer now).
    void settleNow();

Q_SIGNALS:
    void settled();

protected:
    // Begins following the document: every block waits.
    void start();
    // The blocks [first, first + removed) were replaced by `added` blocks, which wait.
    virtual void spliceBlocks(int first, int removed, int added) = 0;
    // `block` changed (or is new): look at it again.
    virtual void scanBlock(const QTextBlock &block) = 0;
    // Every block has been looked at since the last change.
    virtual void settle() = 0;

private:
    void contentsChanged(int position, int removed, int added);
    void replace(int first, int removed, int added);
    void work(qint64 budgetMs);

    QTextDocument *m_document;
    std::vector<bool> m_waitingBlocks;
    int m_waiting = 0; // how many entries of m_waitingBlocks are set
    int m_firstWaiting = 0; // no block before this one waits
    bool m_settleDue = false;
    QTimer m_slice;
};
