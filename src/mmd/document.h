#pragma once

#include "formats/outputformats.h"
#include "metadata.h"

#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace mmd {

// What the pre-passes leave for the HTML writer beside the Markdown text they hand to the
// CommonMark parser. A pre-pass replaces a construct the parser does not know by a marker
// (kMarkOpen, the fragment's index, kMarkClose) that the parser carries through as text; the
// writer puts the fragment's HTML in its place, or its source again inside code.
namespace fragment {

// HTML that stands in running text.
struct Html
{
    std::string html;
    std::string source;
};

// {{TOC}} or {{TOC:2-3}}: a paragraph of its own.
struct Toc
{
    std::string range; // "2-3", or "" for every level
    std::string source;
};

// The explicit [label] that ends a heading's text.
struct Label
{
    std::string id;
    std::string source; // " [label]"
};

// A table's caption, at the start of its first cell.
struct Caption
{
    std::string text; // its Markdown
    std::string id;
    bool bottom = false; // written after the table
};

// The locator of the citation just before it: "[p. 4][#key]".
struct Locator
{
    std::string text;
    std::string source;
    bool notCited = false; // "[Not cited][#key]": listed, and nothing marks the place
};

// key="value" attributes of the link or image just before it, as HTML.
struct Attributes
{
    std::string html;
};

enum class NoteKind { Footnote, Citation, Glossary };

// The label of a note: an inline footnote, a citation or a glossary entry, at its references
// and at the start of its definition's text.
struct NoteLabel
{
    NoteKind kind;
    std::string source; // the key, or an inline footnote's text, as written
    std::string term; // the key trimmed: a glossary entry's term, a citation's key
};

// [>MMD]: an abbreviation, in full at its first use.
struct Abbreviation
{
    std::string abbreviation;
    std::string source;
    std::string title;
};

// The address of an image standing for a CriticMarkup span, whose content is the image's
// description: the writer puts the span's tags around it.
struct Critic
{
    std::string open;
    std::string close;
};

} // namespace fragment

using Fragment = std::variant<fragment::Html, fragment::Toc, fragment::Label, fragment::Caption,
                              fragment::Locator, fragment::Attributes, fragment::NoteLabel,
                              fragment::Abbreviation, fragment::Critic>;

// The text a fragment's marker stands for in the document, written again inside code.
std::string_view sourceOf(const Fragment &fragment);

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
