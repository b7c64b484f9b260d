#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

namespace {

constexpr auto kProgramName = "quillweave";

QString absolutePathOf(const QString &argument, const QString &currentFolder)
{
    // Only a full "file:///..." URL: "file:notes.md" is a file name with a colon in it.
    if (argument.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
            return QDir::cleanPath(url.toLocalFile());
    }
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(argument));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QString &currentFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillweave: a Markdown and MultiMarkdown editor with a live preview."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("A document to open (.md, .markdown, .txt)."),
                                 QStringLiteral("[FILE...]"));

    CommandLine line;
    const bool parsed = parser.parse(arguments);
    // Help and version win over everything else on the line, errors included, as users of
    // other programs expect from "quillweave --help --bogus".
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = CommandLine::Action::ShowHelp;
        // The parser names the program by the path it was started with, or by a placeholder
        // before the application exists; the help names it as users type it.
        line.output = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        const qsizetype end = line.output.indexOf(QLatin1String(" [options]"));
        if (line.output.startsWith(usage) && end > usage.size())
            line.output.replace(usage.size(), end - usage.size(), QLatin1String(kProgramName));
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.output = QStringLiteral("Quillweave %1\n").arg(QStringLiteral(QW_VERSION));
        return line;
    }
    if (!parsed) {
        line.action = CommandLine::Action::Fail;
        line.output = QStringLiteral("%1: %2\nTry \u201c%1 --help\u201d for more information.\n")
                          .arg(QLatin1String(kProgramName), parser.errorText());
        return line;
    }
    for (const QString &argument : parser.positionalArguments()) {
        if (!argument.isEmpty())
            line.files << absolutePathOf(argument, currentFolder);
    }
    return line;
}
