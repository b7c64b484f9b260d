#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QString>

// Edit > Spelling as the user left it. Kept in a file of its own beside the settings file,
// "Quillweave.spelling", so that the settings file keeps its four lines:
//
//     check: on
//     capitals: skip
//     language: en_GB
//
// "check" is "on" or "off"; it is on when the file or the line is missing or holds anything
// else, since checking is what a new user gets. "capitals" is "skip" (words in all capitals,
// such as acronyms, are not checked) or "check"; anything else means skip. "language" is the
// dictionary last chosen from the Language menu (empty: none chosen yet). Unknown lines are
// ignored.
struct SpellingChoice
{
    bool checkWhileTyping = true;
    bool skipAllCaps = true;
    QString language;
    friend bool operator==(const SpellingChoice &, const SpellingChoice &) = default;
};

SpellingChoice parseSpellingChoice(const QByteArray &bytes);
QByteArray formatSpellingChoice(const SpellingChoice &choice);

// "Quillweave.spelling" in the user's configuration folder; null when no such folder is known.
FileItem spellingChoiceFileItem();

// The choice as the file holds it now.
SpellingChoice spellingChoice();
// Writes the choice at once. A file that cannot be written is reported on standard error and
// the choice holds until the program ends: a dialog about it would only be in the way.
bool setSpellingChoice(const SpellingChoice &choice);
