#pragma once

#include "converter/convertercommand.h"
#include "files/fileitem.h"

#include <QString>

struct ConverterResult
{
    bool ok = false;
    QString errorText; // the converter's standard error, or why it could not run
};

// Converts `input` into `output` with the converter below `baseFolder`, blocking until the
// converter has ended. The converter writes into a temporary file beside `output`, which
// replaces `output` only when the converter succeeded: a missing or failing converter never
// empties an existing preview or export.
ConverterResult RunConverter(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output);
