#pragma once

#include "converter/convertercommand.h"
#include "files/filetype.h"

#include <QString>

// What differs between the four export commands.
struct ExportFormat
{
    TargetFormat target;
    FileType type; // the one type the save dialog offers
    QString suffix; // of the suggested name
};

ExportFormat exportFormat(TargetFormat target);
