/*
 * Reads and writes the spelling choices as "key: value" lines. Parsing starts from the defaults
 * and overrides only the keys it knows, so missing, unknown or malformed lines leave the defaults,
 * and a later repeat of a key wins. Formatting always writes "check" and "capitals", and
 * "language" only once one is chosen.
 */
#include "settings/spellingsetting.h"

#include "settings/configfolder.h"

#include <QList>

#include <cstdio>

namespace {
const QString kSpellingFileName = QStringLiteral("Quillweave.spelling");
}

SpellingChoice parseSpellingChoice(const QByteArray &bytes)
{
    SpellingChoice choice;
    for (const QByteArray &line : bytes.split('\n')) {
        // A line with no colon is skipped; the split is at the first colon, so a value may hold
        // colons.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // Trimming also removes a "\r", so files with "\r\n" line ends read the same.
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "check")
            choice.checkWhileTyping = value != "off";
        else if (key == "capitals")
            choice.skipAllCaps = value != "check";
        else if (key == "language")
            choice.language = QString::fromUtf8(value);
    }
    return choice;
}

QByteArray formatSpellingChoice(const SpellingChoice &choice)
{
    QByteArray bytes = choice.checkWhileTyping ? "check: on\n" : "check: off\n";
    bytes += choice.skipAllCaps ? "capitals: skip\n" : "capitals: check\n";
    // An empty language is left out, and a missing line reads back as empty, so the choice comes
    // back the same.
    if (!choice.language.isEmpty())
        bytes += "language: " + choice.language.toUtf8() + '\n';
    return bytes;
}

FileItem spellingChoiceFileItem()
{
    return configFileItem(kSpellingFileName);
}

SpellingChoice spellingChoice()
{
    const FileItem file = spellingChoiceFileItem();
    // The null check covers a configuration folder that is not known.
    if (file.isNull() || !file.exists())
        return {};
    const FileItem::ReadResult read = file.readAll();
    return read.bytes ? parseSpellingChoice(*read.bytes) : SpellingChoice {};
}

bool setSpellingChoice(const SpellingChoice &choice)
{
    const FileItem file = spellingChoiceFileItem();
    const QString error = writeConfigFile(file, formatSpellingChoice(choice));
    if (error.isEmpty())
        return true;
    const QString report
        = QStringLiteral("Quillweave: the spelling choices could not be saved to %1: %2\n")
              .arg(file.isNull() ? kSpellingFileName : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}
