#pragma once

#include "editor/markdownspans.h"

#include <QPalette>
#include <QTextCharFormat>

#include <array>

// Whether `palette` is a dark desktop's: its window and base colours are dark on average. (Qt
// 6.4 has no colour-scheme hint; the palette is what the desktop's theme hands every program.)
bool isDarkPalette(const QPalette &palette);

// How each kind of span looks in the editor, worked out from the editor's palette so that it
// reads on a light and on a dark background alike: markup muted towards the background, code
// and math in a colour of their own, links in the palette's link colour. Formats are merged
// onto each other in the order the spans nest, so a theme's format sets only what it changes.
class HighlightTheme
{
public:
    HighlightTheme() = default;
    static HighlightTheme fromPalette(const QPalette &palette);

    QTextCharFormat format(SpanKind kind, int level = 0) const;
    // Merged onto a misspelt word, whatever else it shows.
    QTextCharFormat misspelt() const { return m_misspelt; }

private:
    std::array<QTextCharFormat, int(SpanKind::Html) + 1> m_formats;
    QTextCharFormat m_misspelt;
};
