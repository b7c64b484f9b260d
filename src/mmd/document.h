#pragma once

#include "formats/outputformats.h"
#include "metadata.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace mmd {

// What the pre-passes leave for the HTML writer beside the Markdown text they hand to the
// CommonMark parser. A pre-pass replaces a construct the parser does not know by a marker
// (kMarkOpen, the fragment's index, kMarkClose) that the parser carries through as text; the
// writer puts the fragment's HTML in its place, or its source again inside code.
struct Fragment
{
    enum class Kind {
        Html, // `html` stands in running text
        Toc, // {{TOC}}; `html` holds the level range "2-3" or ""
        Label, // an explicit [label] of a heading or table
        Caption, // a table's caption; `extra` holds its id, `source` "bottom" when it follows
                 // the table
        Locator, // the locator of the citation just before it; `extra` kNotCited
        Attributes, // key="value" attributes of the link or image just before it
        FootnoteLabel, // the label of an inline footnote
        CitationLabel, // the label of a citation; `extra` holds the key
        GlossaryLabel, // the label of a glossary entry; `extra` holds the term
        Abbreviation, // [>MMD]: `html` holds the abbreviation, `extra` its title
    };
    Kind kind;
    std::string html;
    std::string source;
    std::string extra;
};

// The locator "Not cited": the source is listed, and nothing marks the place.
inline constexpr std::string_view kNotCited = "not cited";

// The program's own output formats (formats/outputformats.h), so that both sides name them
// from one table.
using Format = ::TargetFormat;

struct Document
{
    Metadata meta;
    std::string folder; // the document's folder, for transclusion
    Format format = Format::Html;
    std::vector<Fragment> fragments;
    std::unordered_map<std::string, std::string> abbreviations; // used bare in the text
    // Attributes given on a link definition ("[cat]: cat.png width=40px"), by its address,
    // for the links and images that use it.
    std::unordered_map<std::string, std::string> definitionAttributes;
    std::vector<std::string> warnings; // one line each, for standard error

    // Appends a fragment and returns its marker.
    std::string mark(Fragment fragment);
};

} // namespace mmd
