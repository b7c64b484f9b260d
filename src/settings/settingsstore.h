#pragma once

#include "files/fileitem.h"

// "Quillweave.prefs" in the user's preferences folder: the generic configuration folder of
// the desktop ($XDG_CONFIG_HOME, normally ~/.config). Null when no such folder is known.
FileItem settingsFileItem();

// Start-up: when the settings file exists and can be read, its first two lines become
// GlobalFontSize and GlobalFontType, the Preferences window's pop-up menus select those items
// and the editor of the document window takes their size and font. A file that is missing or
// cannot be read leaves everything as it is.
void loadSettingsFile();

// Quit: writes the four settings to the settings file, replacing it whole and atomically, so a
// failure leaves the previous file as it was. A failure is reported on standard error, never
// in a dialog, which would hold up quitting. Returns whether the file was written.
bool saveSettingsFile();
