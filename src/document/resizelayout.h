#pragma once

#include <QRect>

// Where the document window's controls stand for a content area of W x H pixels: two equal
// panes with 20-pixel margins and a 20-pixel gap, the 200-pixel full-screen hint centred in the
// bottom 20 pixels. Half pixels are truncated, the same way for every value.
struct Window1Layout
{
    QRect editor;
    QRect preview;
    QRect hint;
};

Window1Layout layoutForSize(int width, int height);
