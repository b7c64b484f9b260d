#pragma once

#include "converter.h"

#include <string>
#include <vector>

namespace mmd {

// The HTML handed to pandoc for an export, made safe to read: an image stays only when its
// address names a file inside the document's folder (`folder`), and then by its path relative
// to that folder; an absolute path elsewhere, a way out through "..", a symbolic link leading
// outside, a missing file and any URL with a scheme (http:, file:, data:, ...) or a network
// path ("//host/x") are left out, each named in `leftOut`, and their alternative text stays.
// Elements through which a writer could fetch or embed something else (iframe, object, embed,
// video, audio, source, track, svg, image, link, frame, picture, input, base) are dropped with
// their attributes, and so are script tags (their text stays as text): pandoc would read a
// <script type="math/tex"> as TeX and write it into a LaTeX export as it is.
std::string safeForExport(std::string_view html, const std::string &folder,
                          std::vector<std::string> &leftOut);

// Math as pandoc's HTML reader knows it: our <span class="math">\(x\)</span> (or \[x\]) becomes
// <script type="math/tex">x</script> (with "; mode=display"), so that exports carry real math,
// the TeX passed through safeTexMath() (texmath.h) for every format: LaTeX would run it, and
// RTF and OpenDocument then show a refused command as the text that was typed.
std::string mathForPandoc(std::string_view html);

// The page with its math typeset as MathML, for a browser that runs no script: in each
// <span class="math">\(x\)</span> (or \[x\]) the TeX gives way to pandoc's <math> element
// (display="block" for \[ \]), written from the TeX as safeTexMath() leaves it, which the
// element keeps in its <annotation encoding="application/x-tex">. All the page's formulas go
// to one pandoc run. A formula pandoc cannot read keeps its TeX; when pandoc cannot run or
// fails, the whole page keeps its TeX and `error` says why.
std::string mathAsMathml(std::string_view page, const std::string &folder, std::string &error);

// The HTML pandoc reads for an export of `page`: safeForExport(), then mathForPandoc().
std::string htmlForPandoc(std::string_view page, const std::string &folder,
                          std::vector<std::string> &leftOut);

// The arguments pandoc gets after "pandoc" for `format` (standalone; fonts for LaTeX that
// set any script under lualatex or xelatex while pdflatex still reads the Latin text).
// `notesFilter` is the Lua filter that makes our footnotes real notes again ("" for none).
std::vector<std::string> pandocArguments(Format format, const Converted &converted,
                                         const std::string &notesFilter);

// Runs pandoc in `folder` on `html` (standard input), its output going to our standard
// output. Returns pandoc's exit status, 127 when pandoc cannot be started (with `error` set).
int runPandoc(const std::vector<std::string> &args, const std::string &html,
              const std::string &folder, std::string &error);

// As runPandoc, but pandoc's standard output is collected into `output`.
int runPandocCollecting(const std::vector<std::string> &args, const std::string &input,
                        const std::string &folder, std::string &output, std::string &error);

} // namespace mmd
