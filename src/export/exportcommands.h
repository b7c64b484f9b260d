#pragma once

#include "converter/convertercommand.h"

// Export as HTML, RTF, LaTeX or ODT: asks for a target file and has the converter write the
// document file, as last saved, into it. The editor has the focus afterwards on every path.
void exportDocument(TargetFormat target);
