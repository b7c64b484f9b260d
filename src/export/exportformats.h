#pragma once

#include "files/filetype.h"
#include "formats/outputformats.h"

#include <QString>

// What differs between the export commands, as the save dialog and the suggested name need it;
// read from the output formats' table (formats/outputformats.h).
struct ExportFormat
{
    TargetFormat target;
    FileType type; // the one type the save dialog offers
    QString suffix; // of the suggested name
};

// A value outside TargetFormat gets HTML's format, as the table's lookup does.
ExportFormat exportFormat(TargetFormat target);
