/*
 * Ties the settings format to "Quillweave.prefs" in the configuration folder. Reading gives
 * nothing for a missing or unreadable file, so callers can tell a stored choice from none, and
 * writing reports a failure on standard error.
 */
#include "settings/settingsstore.h"

#include "settings/configfolder.h"

#include <cstdio>

namespace {
const QString kSettingsFileName = QStringLiteral("Quillweave.prefs");
}

FileItem settingsFileItem()
{
    return configFileItem(kSettingsFileName);
}

std::optional<StoredFontChoice> readSettingsFile()
{
    const FileItem file = settingsFileItem();
    if (!file.exists())
        return std::nullopt;
    const FileItem::ReadResult read = file.readAll();
    if (!read.bytes)
        return std::nullopt; // unreadable: as if there were no file
    return parseSettingsFile(*read.bytes);
}

bool writeSettingsFile(const SettingsValues &values)
{
    const FileItem file = settingsFileItem();
    const QString error = writeConfigFile(file, formatSettingsFile(values));
    if (error.isEmpty())
        return true;
    const QString report = QStringLiteral("Quillweave: the settings could not be saved to %1: %2\n")
                               .arg(file.isNull() ? kSettingsFileName : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    // The report is flushed at once so it is not held in a buffer.
    std::fflush(stderr);
    return false;
}
