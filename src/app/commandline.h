#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The program takes documents to open and the two usual
// questions, --help and --version, which it answers on standard output without needing a
// display; the desktop entry starts it as "quillweave %F".
struct CommandLine
{
    enum class Action {
        Run, // start, opening `files`
        ShowHelp, // print `output`, exit 0
        ShowVersion, // print `output`, exit 0
        Fail // print `output` on standard error, exit 2
    };
    Action action = Action::Run;
    QStringList files; // absolute paths, in the order given
    QString output;
};

// Reads `arguments` (the program's name first), resolving relative file names against
// `currentFolder`. "file://" URLs, which some launchers hand over instead of paths, are taken
// as their local paths; "--" ends the options, so "quillweave -- -notes.md" opens "-notes.md".
// An unknown option fails with the parser's message and a pointer to --help.
CommandLine parseCommandLine(const QStringList &arguments, const QString &currentFolder);
