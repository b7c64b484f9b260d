#pragma once

#include "files/fileitem.h"

#include <QString>

// The target formats of the converter and the command line that runs it.
enum class TargetFormat { Html, Rtf, Latex, OpenDocument };

// Where the converter stands below the base folder (the folder above the program's bin/),
// followed by the format's option and one blank. HTML is the converter's default output.
//   "/libexec/quillweave/multimarkdown -t rtf "
QString converterFixedText(TargetFormat format);

// The whole line for /bin/sh, in five parts with nothing in between:
//   base folder, fixed text, input, " > ", output
// Every path is written in shell form, so no file name can change what the shell runs:
//   '/opt/qw'/libexec/quillweave/multimarkdown -t rtf '/home/a/notes.md' > '/home/a/notes.rtf'
// With a `documentFolder`, the input is a copy of a document's text kept elsewhere, and the
// converter reads what the text names (transclusion) from the document's folder:
//   '/opt/qw'/libexec/quillweave/multimarkdown --folder '/home/a' '/run/user/1000/q/text.md' > ...
QString converterCommandLine(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output, const FileItem &documentFolder = {});
