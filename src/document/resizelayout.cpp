/*
 * Computes where the editor, preview and hint stand from the content area's width and height, in
 * fixed pixel steps.
 */
#include "document/resizelayout.h"

Window1Layout layoutForSize(int width, int height)
{
    // At width 1200 the half is 570: both panes are 570 wide and the preview starts at x 610.
    const double half = (width - 60) / 2.0;
    const int paneWidth = static_cast<int>(half);
    const int paneHeight = height - 40;
    Window1Layout layout;
    layout.editor = QRect(20, 20, paneWidth, paneHeight);
    layout.preview = QRect(static_cast<int>(half + 40), 20, paneWidth, paneHeight);
    layout.hint = QRect(static_cast<int>(width / 2.0 - 100), height - 20, 200, 20);
    return layout;
}
