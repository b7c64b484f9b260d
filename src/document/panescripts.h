#pragma once

#include <QString>

// The scripts the preview pane runs in its own world (QWebEngineScript::ApplicationWorld), never
// in the page's: the page's own world has JavaScript off. They read the document's page and
// change it only in the ways documented here.

// Lays out and paints only the top-level blocks of a long page near the view; to run when the
// document is created, and paneLayoutEndScript() once it is parsed, which keeps short pages
// laid out whole.
QString paneLayoutScript();
QString paneLayoutEndScript();

// The pane's math typesetter, to run after KaTeX (katex.min.js) in the same world; it defines
// window.quillweaveTypeset(root) and typesets the page it is injected into. `katexCssUrl` is
// the KaTeX stylesheet the page links once it shows math.
QString paneMathScript(const QString &katexCssUrl);

// The live page's side of PreviewPane::showLive (window.quillweaveLive).
QString paneLiveScript();
