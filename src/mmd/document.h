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
        Critic, // the address of an image standing for a CriticMarkup span: `html` holds its
                // opening tag, `extra` its closing one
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

// How much text a document may make of itself through transclusion and metadata variables:
// a few bytes that include a file several times over, each including the next, or a long
// value used thousands of times, would otherwise take minutes and gigabytes. Past the budget
// nothing more is included or substituted (the constructs stay as written), one warning says
// so, and the page is still written.
struct Budget
{
    // Text produced by including and substituting: a few long books, and converted in
    // well under a second.
    static constexpr size_t kBytes = 4u << 20;
    static constexpr size_t kInclusions = 10000; // files included, in all
    size_t bytes = kBytes;
    size_t inclusions = kInclusions;
    bool exhausted = false; // and warned about

    // True when `length` more bytes (and `files` more inclusions) fit; they are then spent.
    bool spend(size_t length, size_t files = 0)
    {
        if (exhausted || length > bytes || files > inclusions) {
            exhausted = true;
            return false;
        }
        bytes -= length;
        inclusions -= files;
        return true;
    }
};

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
    Budget budget;

    // Appends a fragment and returns its marker.
    std::string mark(Fragment fragment);
};

} // namespace mmd
