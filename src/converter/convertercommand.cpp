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
                             const FileItem &output)
{
    return baseFolder.shellPath() + converterFixedText(format) + input.shellPath()
        + QStringLiteral(" > ") + output.shellPath();
}
