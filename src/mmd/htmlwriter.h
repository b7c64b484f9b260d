#pragma once

#include "document.h"

#include <memory>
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

// Writes a document parsed in pieces, as writeHtml() writes the whole: write() each piece's tree
// in order (the tree may be freed after), then finish() for the notes and the tables of
// contents; once write() has returned false (a note could not be kept) the writer is of no use. A
// note's references must all be in the piece that defines it. The pieces' trees are made from
// treeMemory().
class PieceWriter
{
public:
    // `expectedBytes`: about how long the page will be, room made for it at once.
    explicit PieceWriter(Document &doc, size_t expectedBytes = 0);
    ~PieceWriter();
    bool write(cmark_node *root);
    std::string finish();

private:
    struct State;
    Document &m_doc;
    std::unique_ptr<State> m_state;
    cmark_node *m_keeper;
};

} // namespace mmd
