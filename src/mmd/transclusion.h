#pragma once

#include "document.h"

#include <string>

namespace mmd {

// Replaces each {{file}} outside code by that file's text (its own metadata dropped), read
// relative to the folder of the file that names it, or to "Transclude Base" when the metadata
// sets one. "{{name.*}}" picks name.html for HTML output (name.tex for LaTeX), then name.md
// and name.txt. Transcluded files are themselves transcluded, up to a depth of 8; a file that
// would include itself is left as written. Each file is read once however often it is
// included, and the included text is bounded by doc.budget: past it, the names stay as written
// and one warning says so.
//
// Only files inside the document's own folder are read: a document is untrusted input, and
// "{{/home/me/.ssh/id_rsa}}" must not copy a secret into a page that is then shared. A name
// that is refused or missing stays as written and a warning says why.
std::string transclude(std::string text, Document &doc);

// Replaces each [%key] outside code by the metadata value of `key` (compared as metadata keys
// are); an unknown key stays as written, and so does every key once the values substituted
// pass the document's budget (doc.budget, shared with transclusion; one warning then).
std::string substituteVariables(std::string text, Document &doc);

} // namespace mmd
