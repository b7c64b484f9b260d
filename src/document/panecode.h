#pragma once

#include <QString>

// Colours in the page's code: fenced code that names a language highlight.js knows
// (`<pre><code class="python">`, or "language-python") is coloured by highlight.js (Debian's
// libjs-highlight.js), in the pane's own world like the math, never with the document's
// scripts, which stay off. Code in another language, or in none, stays plain.
//
// A block is coloured when it comes near the view (a screen above or below): it is a pass of
// window.quillweaveNearView (panescripts.h), as the math is,
// so a page with a megabyte of code shows as fast as without colours. A long block is coloured
// in pieces of kColouredPiece characters, one at a time between the page's other work, so that
// it never holds up scrolling for long; one over kLargestColouredBlock characters stays plain.
// Blocks that a live update puts in the page are found as they arrive.
//
// The colours are a theme of highlight.js's own, light or dark as the code's background is
// (the page style's, the document's own stylesheet's or a user's): the code keeps the page's
// background, font and padding, and takes only the theme's colours. The theme is an adopted
// stylesheet of the pane's own, which the page cannot see or remove.

// highlight.js's folder (Debian's libjs-highlight.js).
QString highlightFolder();

// The library and the pane's pass over the page, ready to inject after the document is parsed;
// empty when the library is not installed. The two themes are highlight.js theme files in
// highlightFolder()/styles.
QString paneCodeScript(const QString &lightTheme = QStringLiteral("github.css"),
                       const QString &darkTheme = QStringLiteral("atom-one-dark.css"));

constexpr int kLargestColouredBlock = 1024 * 1024;
constexpr int kColouredPiece = 8 * 1024;
