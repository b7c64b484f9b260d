#pragma once

#include "document.h"

#include <string>

struct cmark_node;

namespace mmd {

// Writes the body of the page for a parsed document in MultiMarkdown's HTML conventions:
// headings with their anchors (shifted by "Base Header Level"), footnotes, citations and
// glossary entries numbered apart and listed at the end (ids fn:N / fnref:N, cn:N, gn:N;
// classes footnote, reversefootnote, citation, glossary), the table of contents, tables with
// captions and spanned cells, definition lists, figures, smart typography by the document's
// language, and the pre-passes' fragments in place of their markers. The tables of contents
// spend doc.budget: past it, a {{TOC}} is left out and a warning says so once.
std::string writeHtml(cmark_node *root, Document &doc);

} // namespace mmd
