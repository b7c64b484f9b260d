#pragma once

#include "converter/converterrun.h"

// Converts `input` into `output` as ConverterRun does, returning once the converter has
// ended. Runs a local event loop that leaves user input alone; for tests, benchmarks and
// other code without a window. The windows use ConverterRun and stay live.
ConverterResult RunConverter(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output);
