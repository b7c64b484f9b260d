#pragma once

#include <QString>

// Runs one command line through /bin/sh and waits, without a time limit, until it has ended.
struct ShellResult
{
    bool started = false; // false when /bin/sh itself could not be started
    bool crashed = false; // the shell was ended by a signal
    int exitCode = -1;
    QString errorText; // everything the command wrote on standard error
};

ShellResult runShell(const QString &commandLine);
