#pragma once

#include "document.h"

#include <string>

namespace mmd {

// Turns the MultiMarkdown constructs that CommonMark does not know into text the CommonMark
// parser (with the GFM table, footnote, strikethrough and autolink extensions) reads as
// intended, leaving markers and fragments in `doc` for the HTML writer. Runs after
// transclusion and variables. Linear in the size of the text.
//
// Block constructs, line by line:
//   [>MMD]: MultiMarkdown       abbreviation definition: removed, kept in doc.abbreviations
//   [#key]: text  [?term]: text citation / glossary definition: a footnote definition
//   {{TOC}}  {{TOC:2-3}}        a marker paragraph
//   # Heading [label]           the label as a marker; every heading also gets a link
//                               definition "[Heading]: #heading" for cross-references
//   | a || b |  + [Caption]     a spanned cell marker; the caption as a marker in the table
//   Term / : definition         a "+" list whose items begin with the term / definition marks
//   <div markdown="1">          blank lines around the content, so it is read as Markdown
// Inline constructs, within each paragraph:
//   [^an inline note]  [#key]  [p. 4][#key]  [?term]  [>MMD]  [>(MD) Markdown]
//   {++ins++} {--del--} {~~old~>new~~} {==mark==} {>>comment<<}
//   $math$  $$math$$  \\(math\\)  \\[math\\]
//   ![alt](url "title" width=40px)   attributes after a link's or image's address
std::string prepare(const std::string &body, Document &doc);

} // namespace mmd
