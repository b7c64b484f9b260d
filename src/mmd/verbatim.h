#pragma once

#include "text.h"

#include <string_view>

namespace mmd {

// Follows the blocks whose lines are shown as written, line by line: fenced code, indented
// code and raw HTML blocks. Feed every line of the text in order; a line inside such a block
// is one no MultiMarkdown construct may touch.
//
// Indented code (four blanks or a tab) starts after a blank line or a heading; inside a list
// item or a note's definition, four blanks past the column its text starts at (less than that
// and the lines are its further paragraphs).
// A raw HTML block starts at a line opening with a block element's tag (<div>, <table>, ...),
// a comment, <pre>, <script>, <style> or <textarea>, and ends as CommonMark ends it (a blank
// line, or the closing tag of the last four kinds). A tag with markdown="1" starts none.
class VerbatimLines
{
public:
    enum class Kind { Prose, Fenced, Indented, Html };

    Kind classify(std::string_view line);
    bool isOpen() const { return m_fences.isOpen(); }
    std::string closingLine() const { return m_fences.closingLine(); }
    // Set after the caller read a line as prose: indented code may follow a heading.
    void afterHeading() { m_blankBefore = true; }
    // With `html` false, raw HTML blocks are prose (for passes that read inside them).
    void readHtml(bool html) { m_readHtml = html; }

private:
    bool opensHtml(std::string_view bare);
    void followContainers(std::string_view line, size_t indent);

    FenceTracker m_fences;
    bool m_blankBefore = true; // the previous line was blank (or there was none)
    bool m_indented = false; // inside indented code
    // The column where the text of the open list item or note starts (0 for none): its
    // indented lines are its paragraphs, and code is indented four past it.
    size_t m_container = 0;
    size_t m_codeIndent = 4;
    bool m_readHtml = true;
    // Inside a raw HTML block: what ends it ("" for a blank line).
    bool m_html = false;
    std::string_view m_htmlEnd;
};

// Calls `each(line)` for every line of `text` (with its line break) outside code, and appends
// the lines of fenced and indented code to `out` as they are.
template<typename Each>
void forEachProseLine(std::string_view text, std::string &out, Each &&each)
{
    VerbatimLines verbatim;
    verbatim.readHtml(false);
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (verbatim.classify(line) != VerbatimLines::Kind::Prose)
            out.append(line);
        else
            each(line);
    }
}

} // namespace mmd
