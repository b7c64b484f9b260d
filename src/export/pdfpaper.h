#pragma once

#include "files/filetype.h"

#include <QLocale>

// What Export as PDF needs to know before anything is drawn: the paper and the file type.

enum class Paper { A4, Letter };

// The paper people in `territory` print on: US Letter where glibc's LC_PAPER says so (the
// United States, Canada, Mexico, most of Central America, Chile, Colombia, Venezuela,
// Bolivia, Puerto Rico, the Philippines), A4 everywhere else. An unknown territory (AnyTerritory,
// the C locale) gets A4.
Paper paperForTerritory(QLocale::Territory territory);

// The one type the save dialog offers for a PDF: "PDF File (*.pdf)".
FileType pdfFileType();
