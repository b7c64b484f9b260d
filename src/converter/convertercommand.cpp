#include "converter/convertercommand.h"

QString converterFixedText(TargetFormat format)
{
    const QString converter = QStringLiteral("/libexec/quillweave/multimarkdown ");
    switch (format) {
    case TargetFormat::Html:
        return converter;
    case TargetFormat::Rtf:
        return converter + QStringLiteral("-t rtf ");
    case TargetFormat::Latex:
        return converter + QStringLiteral("-t latex ");
    case TargetFormat::OpenDocument:
        return converter + QStringLiteral("-t odf ");
    }
    return converter;
}

QString converterCommandLine(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output, const FileItem &documentFolder)
{
    const QString folderOption = documentFolder.isNull()
        ? QString()
        : QStringLiteral("--folder ") + documentFolder.shellPath() + QLatin1Char(' ');
    return baseFolder.shellPath() + converterFixedText(format) + folderOption + input.shellPath()
        + QStringLiteral(" > ") + output.shellPath();
}
