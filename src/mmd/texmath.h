#pragma once

#include <string>
#include <string_view>

// TeX math from a document, made safe to hand to a TeX engine. A .tex exported from a
// stranger's document is compiled by its reader (lualatex runs \directlua even without shell
// escape, and \input, \openin or \read reach any file the reader may read), so the math in it
// keeps only what the preview's KaTeX can typeset and nothing that reaches files, Lua, catcodes
// or definitions.
namespace mmd {

// `tex` (the text between \( and \), or \[ and \]) with:
// - every control word KaTeX supports kept, except those that define, expand or reach outside
//   the formula (\def, \let, \newcommand, \expandafter, \href, \url, \includegraphics, \verb,
//   \message ...); every other control word (\input, \openin, \directlua, \catcode, \csname,
//   \usepackage, \special ...) and such a control symbol (\@, \(, \[ ...) written as visible
//   text, so the formula shows what was typed:
//     \input{/etc/passwd}  ->  \text{\textbackslash{}input}{/etc/passwd}
// - \begin{name} and \end{name} kept for KaTeX's environments (matrix, aligned, cases ...);
//   any other (filecontents, verbatim ...) written as text: \text{\textbackslash{}begin\{x\}}
// - the characters that change how TeX reads what follows made harmless: "^^" (TeX's way of
//   writing any character, a backslash included: ^^5c) never reaches the output, the second
//   caret becoming text; a bare %, # or $ is written as \%, \# or \$; control characters
//   become blanks; "</" gets a blank so the formula cannot end the HTML element carrying it.
// - a kept control word directly followed by a non-ASCII letter gets a blank after it, so that
//   XeTeX and LuaTeX (where such letters continue a name) read the name KaTeX read.
std::string safeTexMath(std::string_view tex);

// True when `name` (without its backslash) is a control word safeTexMath() keeps.
bool isKeptTexCommand(std::string_view name);

// True when `name` is an environment safeTexMath() keeps in \begin{...} and \end{...}.
bool isKeptTexEnvironment(std::string_view name);

} // namespace mmd
