#pragma once

// Reads the settings file at start-up and applies it to the Preferences window and the editor.
void loadSettingsFile();
// Writes the four settings to the settings file at quit.
void saveSettingsFile();
