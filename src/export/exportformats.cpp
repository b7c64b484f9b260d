#include "export/exportformats.h"

ExportFormat exportFormat(TargetFormat target)
{
    switch (target) {
    case TargetFormat::Html:
        break;
    case TargetFormat::Rtf:
        return {
            target,
            {QStringLiteral("RTF File (*.rtf)"), QStringLiteral("RTF"), {QStringLiteral("rtf")}},
            QStringLiteral(".rtf")};
    case TargetFormat::Latex:
        return {
            target,
            {QStringLiteral("LaTeX File (*.tex)"), QStringLiteral("TEX"), {QStringLiteral("tex")}},
            QStringLiteral(".tex")};
    case TargetFormat::OpenDocument:
        return {
            target,
            {QStringLiteral("ODT File (*.odt)"), QStringLiteral("ODT"), {QStringLiteral("odt")}},
            QStringLiteral(".odt")};
    }
    return {
        TargetFormat::Html,
        {QStringLiteral("HTML File (*.html)"), QStringLiteral("HTML"), {QStringLiteral("html")}},
        QStringLiteral(".html")};
}
