#include "editor/editorgeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

// A class derived from QPlainTextEdit may name its protected members; a pointer to one of
// them, taken here, is then called on any editor. No object of this class is ever made.
struct Protected : QPlainTextEdit
{
    static QTextBlock firstVisibleBlockOf(const QPlainTextEdit *editor)
    {
        return (editor->*(&Protected::firstVisibleBlock))();
    }
    static QPointF contentOffsetOf(const QPlainTextEdit *editor)
    {
        return (editor->*(&Protected::contentOffset))();
    }
};

} // namespace

QTextBlock EditorGeometry::firstVisibleBlock(const QPlainTextEdit *editor)
{
    return Protected::firstVisibleBlockOf(editor);
}

QPointF EditorGeometry::contentOffset(const QPlainTextEdit *editor)
{
    return Protected::contentOffsetOf(editor);
}

std::pair<int, int> EditorGeometry::visibleBlockNumbers(const QPlainTextEdit *editor)
{
    const QTextDocument *document = editor->document();
    QTextBlock block = firstVisibleBlock(editor);
    // While the editor takes in a new text its first visible block may be gone for a moment.
    if (!block.isValid())
        block = document->lastBlock();
    const int first = block.blockNumber();
    const qreal bottom = editor->viewport()->height();
    // As the editor's own paint walks them: each block's height from the layout, down to the
    // first block that reaches the bottom.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal top = contentOffset(editor).y();
    int last = first;
    while (block.isValid()) {
        last = block.blockNumber();
        top += layout->blockBoundingRect(block).height();
        if (top >= bottom)
            break;
        block = block.next();
    }
    return {first, last};
}
