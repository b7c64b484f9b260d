/*
 * Keeps a shape and an ATX title for each line in step with the document for BlockTracker, which
 * calls spliceBlocks() when lines come or go, scanBlock() for each changed line, and settle() once
 * the edits end. scanBlock() sorts each edit into a title-only change or a shape change; settle()
 * then either retitles the touched headings or rebuilds the whole list from the shapes.
 */
#include "editor/outlinetracker.h"

#include <QTextBlock>
#include <QTextDocument>

#include <utility>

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
    // A changed line count moves every heading below it, so settle() must rebuild the list.
    if (removed != added)
        m_shapesChanged = true;
    splice(m_shapes, first, removed, added);
    splice(m_atxTitles, first, removed, added);
}

void OutlineTracker::scanBlock(const QTextBlock &block)
{
    const QString text = block.text();
    const int number = block.blockNumber();
    const LineShape shape = shapeOfLine(text);
    // Touched lines are collected only while no shape has changed; after that settle() rebuilds
    // everything and ignores them.
    if (!(shape == m_shapes[number]))
        m_shapesChanged = true;
    else if (!m_shapesChanged)
        m_touched << number;
    m_shapes[number] = shape;
    m_atxTitles[number] = shape.atxLevel ? headingTitle(text, true) : QString();
}

void OutlineTracker::settle()
{
    const QList<int> touched = std::exchange(m_touched, {});
    if (!std::exchange(m_shapesChanged, false)) {
        // The same headings on the same lines; a touched one may have new words.
        for (const int line : touched) {
            const int heading = m_model->headingOfLine(line);
            // Only a line that is itself a heading gets a new title; for a paragraph line
            // headingOfLine() returns the heading above it.
            if (heading >= 0 && m_model->headings().at(heading).line == line)
                m_model->setTitle(
                    heading,
                    m_shapes[line].atxLevel
                        ? m_atxTitles[line]
                        : headingTitle(document()->findBlockByNumber(line).text(), false));
        }
        return;
    }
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
