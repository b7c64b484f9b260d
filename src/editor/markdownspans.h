#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// What the editor's highlighting sees in a line of Markdown / MultiMarkdown: the constructs as
// ranges of a kind, and the runs of prose a spell checker may look at. This is the definition
// only; how each kind looks comes from HighlightTheme.
//
// Lines are scanned one at a time, in order: a line starts in the state the line before it
// ended in (a fence, the metadata block, display math still open...), so that an edit needs
// only its own line scanned again unless the state it ends in changes. It is an editor's
// approximation of the converter's reading, tuned to be quick and never wrong by much: the
// page is the converter's.

enum class SpanKind : quint8 {
    Markup, // characters that only mark up: # * _ ` [ ] ( ) > fences, a rule, a table's bars
    Heading, // a heading's text (ATX or setext); Span::level says which
    Emphasis,
    Strong,
    Strikethrough,
    Code, // a code span's text or a line of a code block
    LinkText,
    LinkTarget, // a link's address or reference label
    Image, // an image's alternative text
    Url, // an automatic link, a bare web address or an e-mail address
    BlockQuote,
    ListMarker, // "-", "1.", a task's "[ ]"
    MetadataKey,
    MetadataValue,
    NoteReference, // [^note] [#citation] [?glossary] [>abbreviation] in the text
    NoteDefinition, // the label that starts a note, citation, glossary or link definition
    CriticInsert,
    CriticDelete,
    CriticHighlight,
    CriticComment,
    Toc, // {{TOC}}
    Transclusion, // {{file}}
    Math,
    Html, // a tag or comment
};

// The kind's name as tests print it ("Heading").
QString spanKindName(SpanKind kind);

struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
    SpanKind kind = SpanKind::Markup;
    int level = 0; // a heading's level, 1-6; else 0
    friend bool operator==(const Span &, const Span &) = default;
};

struct TextRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRun &, const TextRun &) = default;
};

// The state before the first line of a document.
inline constexpr int kFirstLineState = 0;
// The state after a blank line: the fairest guess for a line whose line before is not known.
inline constexpr int kBlankLineState = 1;

struct ScannedLine
{
    // In the order they nest: a span that holds others comes before them (a heading before
    // the emphasis in it), so formats merged in this order show both.
    QList<Span> spans;
    // The line's prose: what is left when code, addresses, math, HTML, metadata keys, note
    // labels and markup are taken out. In order, not empty, not overlapping.
    QList<TextRun> prose;
    // The state the next line starts in (never negative).
    int state = kFirstLineState;
};

// Scans `line` (without its line end), which starts in `state` (kFirstLineState for the
// first line, else the state of the line before). `nextLine` is the line after it, null at
// the end: a line of "=" or "-" under a paragraph line makes it a heading.
ScannedLine scanLine(QStringView line, int state, QStringView nextLine = {});

// True when a line that starts in `state` is inside a fenced code block (its closing fence
// included).
bool stateIsCode(int state);

// True when `line` underlines the paragraph line above it as a heading ("===" or "---").
bool isSetextUnderline(QStringView line);
