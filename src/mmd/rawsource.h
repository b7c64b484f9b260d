#pragma once

#include "document.h"

#include <string>
#include <string_view>

namespace mmd {

// Raw source for one output format, as a span (`<b>x</b>`{=html}) or a fenced block whose info
// string is "{=html}": the HTML of the page for `text` written for `format` ("html", "latex",
// ... or "*" for every format) when the document is converted to `output`.
// - "html" and "*" are the page's own HTML, as written.
// - Another format's source is left out of the page, except "latex" in a LaTeX export, which
//   is shown as code (class "raw latex", its text escaped): the export reaches LaTeX through
//   pandoc's HTML reader, which carries no raw TeX, and a stranger's document must not put
//   commands into a .tex its reader compiles. `block` gives <pre><code> rather than <code>.
std::string rawSourceHtml(std::string_view format, std::string_view text, Format output,
                          bool block);

// "{=html}" -> "html"; empty when `info` (a fence's info string, or what follows a code span)
// does not start with such a mark. `length` is set to the mark's length.
std::string_view rawSourceFormat(std::string_view info, size_t &length);

} // namespace mmd
