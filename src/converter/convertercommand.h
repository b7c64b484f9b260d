#pragma once

#include "files/fileitem.h"
#include "formats/outputformats.h"

#include <QString>

// The command line that runs the converter for one of its target formats.

// Where the converter stands below the base folder (the folder above the program's bin/),
// followed by the format's -t option from the output formats' table and one blank. HTML, the
// converter's default output, has no option.
//   "/libexec/quillweave/multimarkdown -t rtf "
QString converterFixedText(TargetFormat format);

// How an HTML page carries its math: as TeX for the pane's typesetter (the preview and the page
// beside the document, which must stay quick to make), or typeset as MathML for a browser that
// runs no script (an HTML export; the converter runs pandoc for it).
enum class PageMath { Tex, Mathml };

// The whole line for /bin/sh, in five parts with nothing in between:
//   base folder, fixed text, input, " > ", output
// Every path is written in shell form, so no file name can change what the shell runs:
//   '/opt/qw'/libexec/quillweave/multimarkdown -t rtf '/home/a/notes.md' > '/home/a/notes.rtf'
// With a `documentFolder`, the input is a copy of a document's text kept elsewhere, and the
// converter reads what the text names (transclusion) from the document's folder:
//   '/opt/qw'/libexec/quillweave/multimarkdown --folder '/home/a' '/run/user/1000/q/text.md' > ...
// HTML with PageMath::Mathml adds "--mathml " after the fixed text; other formats ignore `math`.
// With a `stylesheet`, an HTML page carries it in place of the converter's own style:
//   ... multimarkdown --style '/home/a/my style.css' '/home/a/notes.md' > ...
QString converterCommandLine(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output, const FileItem &documentFolder = {},
                             PageMath math = PageMath::Tex, const FileItem &stylesheet = {});
