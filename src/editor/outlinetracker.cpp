#include "editor/outlinetracker.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

template<typename T>
void splice(std::vector<T> &entries, int first, int removed, int added)
{
    const auto at = entries.begin() + first;
    if (removed > added)
        entries.erase(at + added, at + removed);
    else if (added > removed)
        entries.insert(at + removed, added - removed, T());
}

} // namespace

OutlineTracker::OutlineTracker(QTextDocument *document, OutlineModel *model, QObject *parent)
    : BlockTracker(document, parent), m_model(model)
{
    start();
}

void OutlineTracker::spliceBlocks(int first, int removed, int added)
{
    splice(m_shapes, first, removed, added);
    splice(m_atxTitles, first, removed, added);
}

void OutlineTracker::scanBlock(const QTextBlock &block)
{
    const QString text = block.text();
    const int number = block.blockNumber();
    m_shapes[number] = shapeOfLine(text);
    m_atxTitles[number] = m_shapes[number].atxLevel ? headingTitle(text, true) : QString();
}

void OutlineTracker::settle()
{
    const QList<HeadingLine> lines = headingsOfShapes(m_shapes);
    QList<OutlineHeading> headings;
    headings.reserve(lines.size());
    for (const HeadingLine &heading : lines) {
        const bool atx = m_shapes[heading.line].atxLevel != 0;
        // Setext headings are few; their line is read here (its text may have changed without
        // the underline changing).
        const QString title = atx
            ? m_atxTitles[heading.line]
            : headingTitle(document()->findBlockByNumber(heading.line).text(), false);
        headings << OutlineHeading {heading.line, heading.level, title};
    }
    m_model->setHeadings(headings);
}
