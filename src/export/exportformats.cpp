/*
 * Builds an ExportFormat from the table row for `target`. The extension serves as both the
 * dialog's file pattern and, with a leading dot, the suggested name's suffix.
 */
#include "export/exportformats.h"

namespace {

QString fromTable(std::string_view text)
{
    // The size is passed explicitly, so the view needs no terminating null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ExportFormat exportFormat(TargetFormat target)
{
    const OutputFormat &row = outputFormat(target);
    const QString extension = fromTable(row.extension);
    return {row.id,
            {fromTable(row.dialogLabel), fromTable(row.typeCode), {extension}},
            QLatin1Char('.') + extension};
}
