#pragma once

#include <QPointF>
#include <QTextBlock>

#include <utility>

class QPlainTextEdit;

// Where an editor's blocks are on screen, as QPlainTextEdit itself works it out when it
// paints: its first visible block and the offset of its content. The editor keeps both to
// itself (protected); asking it through cursorForPosition() instead walks and hit-tests the
// blocks on screen, which costs a good part of a keystroke when done for every paint.
namespace EditorGeometry {

QTextBlock firstVisibleBlock(const QPlainTextEdit *editor);
// The viewport position of the first visible block's top left corner.
QPointF contentOffset(const QPlainTextEdit *editor);
// The numbers of the first and the last block on screen (the last one at least the first).
std::pair<int, int> visibleBlockNumbers(const QPlainTextEdit *editor);

} // namespace EditorGeometry
