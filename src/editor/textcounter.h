#pragma once

#include "editor/blocktracker.h"
#include "editor/textcount.h"

#include <vector>

class QTextCursor;

// The words and characters of a document (see countLine), kept up to date line by line: a
// change counts its lines again and the total moves by the difference.
class TextCounter : public BlockTracker
{
    Q_OBJECT

public:
    explicit TextCounter(QTextDocument *document, QObject *parent = nullptr);

    // The document's count; up to date when isSettled().
    TextCount total() const { return m_total; }
    // The count of the selection of `cursor` (of a document that isSettled()): the lines it
    // covers whole are taken from the count, its ends are counted.
    TextCount countOfSelection(const QTextCursor &cursor) const;

protected:
    void spliceBlocks(int first, int removed, int added) override;
    void scanBlock(const QTextBlock &block) override;
    void settle() override { }

private:
    std::vector<TextCount> m_lines;
    TextCount m_total;
};
