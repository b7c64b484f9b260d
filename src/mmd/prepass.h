#pragma once

#include "document.h"

#include <string>

namespace mmd {

// Turns the MultiMarkdown constructs that CommonMark does not know into text the CommonMark
// parser (with the GFM table, footnote, strikethrough and autolink extensions) reads as
// intended, leaving markers and fragments in `doc` for the HTML writer. Runs after
// transclusion and variables. Linear in the size of the text.
//
// The units: prepass.cpp (the block pass: definitions, headings, definition lists, markdown="1"
// elements), tables.cpp, linkattributes.cpp, notes.cpp and inlines.cpp (the inline pass).
//
// Block constructs, line by line:
//   [>MMD]: MultiMarkdown       abbreviation definition: removed, kept in doc.abbreviations
//   [#key]: text  [?term]: text citation / glossary definition: a footnote definition
//   {{TOC}}  {{TOC:2-3}}        a marker paragraph
//   # Heading [label]           the label as a marker; every heading (ATX or setext) also
//   Heading [label] / ----      gets a link definition "[Heading]: #heading" for
//                               cross-references
//   | a || b |  + [Caption]     a spanned cell marker; the caption (before or after the
//                               table) as a marker in the table; a table without a header
//                               or with several header rows, and one blank line between
//                               rows, as one header row and markers the writer reads
//   Term / : definition         a "+" list whose items begin with the term / definition marks
//   <div markdown="1">          blank lines around the content, so it is read as Markdown
// Inline constructs, within each paragraph:
//   [^an inline note]  [#key]  [p. 4][#key]  [][#key]  [Not cited][#key]  [#a note in place]
//   [?term]  [?(Term) its definition]  [>MMD]  [>(MD) Markdown]
//   {++ins++} {--del--} {~~old~>new~~} {==mark==} {>>comment<<}
//   $math$  $$math$$  \\(math\\)  \\[math\\]
//   ![alt](url "title" width=40px)   attributes after a link's or image's address
//   `<b>raw</b>`{=html}              raw source for one output format (rawsource.h)
//
// `definitionsAt`, when given, is set to where the text ends and the definitions the pass adds
// after it (inline notes' texts, the headings' cross-reference links) begin; `referencesAt` to
// where the headings' cross-reference links begin: one line "[text]: #id" each, after a blank
// line, up to the end.
std::string prepare(const std::string &body, Document &doc, size_t *definitionsAt = nullptr,
                    size_t *referencesAt = nullptr);

} // namespace mmd
