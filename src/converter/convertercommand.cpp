/*
 * Builds the shell line that runs the converter. converterFixedText gives the program's place
 * below the base folder and the format's -t flag. converterCommandLine puts the base folder before
 * that and adds the optional switches, the input and the output redirect after it.
 */
#include "converter/convertercommand.h"

QString converterFixedText(TargetFormat format)
{
    QString text = QStringLiteral("/libexec/quillweave/multimarkdown ");
    // The table allows only letters and digits in a flag: it needs no quoting for the shell.
    const std::string_view flag = outputFormat(format).converterFlag;
    // An empty flag, as for HTML, adds nothing, so the text ends with the program name and its
    // blank.
    if (!flag.empty()) {
        text += QStringLiteral("-t ")
            + QString::fromUtf8(flag.data(), static_cast<qsizetype>(flag.size()))
            + QLatin1Char(' ');
    }
    return text;
}

QString converterCommandLine(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output, const FileItem &documentFolder, PageMath math,
                             const FileItem &stylesheet)
{
    const QString mathOption = format == TargetFormat::Html && math == PageMath::Mathml
        ? QStringLiteral("--mathml ")
        : QString();
    const QString folderOption = documentFolder.isNull()
        ? QString()
        : QStringLiteral("--folder ") + documentFolder.shellPath() + QLatin1Char(' ');
    // The style switch needs both a stylesheet and HTML; a null stylesheet or any other format
    // leaves it out.
    const QString styleOption = stylesheet.isNull() || format != TargetFormat::Html
        ? QString()
        : QStringLiteral("--style ") + stylesheet.shellPath() + QLatin1Char(' ');
    return baseFolder.shellPath() + converterFixedText(format) + mathOption + folderOption
        + styleOption + input.shellPath() + QStringLiteral(" > ") + output.shellPath();
}
