#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

namespace {

constexpr auto kProgramName = "quillweave";

QString absolutePathOf(const QString &argument, const QString &currentFolder)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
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
        // The parser names the program after the running application, which does not exist
        // yet when help is asked for.
        line.output = parser.helpText().replace(QLatin1String("<executable_name>"),
                                                QLatin1String(kProgramName));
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
