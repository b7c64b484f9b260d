#pragma once

#include "files/fileitem.h"
#include "settings/settingsfile.h"

#include <optional>

// "Quillweave.prefs" in the user's preferences folder: the generic configuration folder of
// the desktop ($XDG_CONFIG_HOME, normally ~/.config). Null when no such folder is known.
FileItem settingsFileItem();

// The font choice the settings file holds; nothing when the file is missing or cannot be read.
std::optional<StoredFontChoice> readSettingsFile();

// Writes the four settings to the settings file, replacing it whole and atomically, so a
// failure leaves the previous file as it was. A failure is reported on standard error, never
// in a dialog, which would hold up quitting. Returns whether the file was written.
bool writeSettingsFile(const SettingsValues &values);
