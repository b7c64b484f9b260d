#pragma once

#include <QString>

// The scripts the preview pane runs in its own world (QWebEngineScript::ApplicationWorld), never
// in the page's: the page's own world has JavaScript off. They read the document's page and
// change it only in the ways documented here.

// Lays out and paints only the top-level blocks of a long page near the view, and nothing while
// the page is parsed; to run when the document is created, and paneLayoutEndScript() once it
// is parsed, which shows the page and keeps short pages laid out whole.
QString paneLayoutScript();
QString paneLayoutEndScript();

// A page of at least kLongPage top-level blocks is long: its blocks are kept in chunks, each
// ending before the first heading after kChunkBlocks blocks, or after kLongestChunk blocks.
constexpr int kLongPage = 1000;
constexpr int kChunkBlocks = 100;
constexpr int kLongestChunk = 400;

// A live page of at least kHeldPage characters of parts keeps its chunks after the first
// kShownFirst characters out of the page's nodes: each such chunk is written as its HTML text
// in a hidden raw-text element (a held chunk, see livePageText()) and becomes nodes when it
// comes near the view, when an update reaches into it, when scroll sync needs one of its
// headings or an anchor in it is followed. A large page then costs the engine's parser, layout
// and memory little more than its first screens.
constexpr qsizetype kHeldPage = 512 * 1024;
constexpr qsizetype kShownFirst = 128 * 1024;

// Runs work on top-level blocks as they come near the view (window.quillweaveNearView): the
// passes register with it, and the live page hands it the blocks an update brings. Its text
// comes first in each pass's script. The math typesetter is such a pass; another (colouring
// code, say) is a script made the same way: paneNearViewScript(), the library, then
// quillweaveNearView.add({pageWants, wants, run}) (see the comment of the script).
QString paneNearViewScript();

// A library's `source` made into the function window.`name`, which runs it when first called: a
// page that never needs the library (most pages have no math, many no code) does not pay for
// running it, only for the engine skimming its text.
QString paneLibrary(const QString &name, const QString &source);

// The pane's math typesetter with KaTeX (`katexSource`, katex.min.js) as a paneLibrary(), run by
// the first formula, and paneNearViewScript() in front (included); it typesets the page it is
// injected into, each block as it comes near the view. `katexCssUrl` is the KaTeX stylesheet
// the page links once it shows math.
QString paneMathScript(const QString &katexSource, const QString &katexCssUrl);

// The live page's side of PreviewPane::showLive (window.quillweaveLive).
QString paneLiveScript();
