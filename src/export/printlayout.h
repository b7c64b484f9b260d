#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>

// The width of a piece of text as it is drawn on the page, in the units of the page size.
using TextWidthFunction = std::function<double(QStringView)>;

// One printed line: the characters text[start, start + length).
struct PrintLineSpan
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const PrintLineSpan &, const PrintLineSpan &) = default;
};

// True for the characters that end a line of the text: LF, CR (CR LF together end one line),
// and the Unicode line and paragraph separators, which the editor also shows as line breaks.
bool isPrintLineEnd(QChar c);

// Cuts `text` into the lines to print, in order; no line holds a line end.
//
// Each line of the text (a paragraph) is wrapped on its own. A line stops at a blank only once
// the stretch since the line start is at least `pageWidth` wide, and that blank is not printed:
// a stretch exactly as wide as the page is printed whole. When a stretch grows strictly wider
// than the page, it is cut at the last blank that has something other than blanks before it
// on the line; the blank at the cut is not printed, blanks before it stay at the line's end,
// blanks at the start of a paragraph stay at the start of its first line. A word that has no
// such blank before it and is wider than the page is broken at the page width (as many
// characters as fit, at least one). Only blanks (U+0020) are break positions; tabs are not.
// Characters are never split: a surrogate pair or a letter with its combining marks moves as
// one.
//
// An empty paragraph prints as one empty line; a line end at the very end of the text ends the
// last line and starts none; a blank that ends a paragraph where the line is full leaves no
// empty line after it.
//
// Widths are summed character by character and each line is measured whole once before it is
// taken, so the work grows with the length of the text. Should the whole line measure wider
// than its characters' sum (kerning), the line is shortened until it fits.
QList<PrintLineSpan> wrapPrintLines(QStringView text, double pageWidth,
                                    const TextWidthFunction &width);

// How many lines a page holds: Floor(pageHeight / lineHeight), at least one.
int printLinesPerPage(double pageHeight, double lineHeight);

// The pages to print: the lines of wrapPrintLines() filled into pages of printLinesPerPage()
// lines. Empty lines at the end of the text that would start a page of their own are not
// printed, so no blank page follows the text; an empty text gives one page with no lines.
QList<QStringList> layoutPrintPages(const QString &text, double pageWidth, double pageHeight,
                                    double lineHeight, const TextWidthFunction &width);
