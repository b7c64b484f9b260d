#pragma once

#include "editor/blocktracker.h"
#include "editor/headingrules.h"
#include "editor/outlinemodel.h"

#include <QString>

#include <vector>

// Feeds an OutlineModel with the headings of a document while it is edited: the shape of each
// line is kept (LineShape) and only changed lines are looked at again. While the changed lines
// keep their shapes and the line count stays (typing in a paragraph or in a heading's words),
// only the titles of the headings among them are brought up to date; otherwise one quick pass
// over the shapes finds the headings again.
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
    bool m_shapesChanged = true; // since the last settle(): lines came or went, or a shape changed
    QList<int> m_touched; // lines looked at again since the last settle(), shapes unchanged
};
