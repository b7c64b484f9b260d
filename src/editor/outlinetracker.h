#pragma once

#include "editor/blocktracker.h"
#include "editor/headingrules.h"
#include "editor/outlinemodel.h"

#include <QString>

#include <vector>

// Feeds an OutlineModel with the headings of a document while it is edited: the shape of each
// line is kept (LineShape) and only changed lines are looked at again, so a keystroke in a
// 10 MB document costs one line and one quick pass over the shapes.
class OutlineTracker : public BlockTracker
{
    Q_OBJECT

public:
    OutlineTracker(QTextDocument *document, OutlineModel *model, QObject *parent = nullptr);

protected:
    void spliceBlocks(int first, int removed, int added) override;
    void scanBlock(const QTextBlock &block) override;
    void settle() override;

private:
    OutlineModel *m_model;
    std::vector<LineShape> m_shapes;
    std::vector<QString> m_atxTitles; // the title of each ATX line, so settle() reads no text
};
