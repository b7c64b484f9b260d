#include "settings/settingsstore.h"

#include "app/quillweave.h"
#include "document/window1.h"
#include "settings/configfolder.h"
#include "settings/preferences.h"
#include "settings/settingsfile.h"

#include <cstdio>

namespace {
const QString kSettingsFileName = QStringLiteral("Quillweave.prefs");
}

FileItem settingsFileItem()
{
    return configFileItem(kSettingsFileName);
}

void loadSettingsFile()
{
    const FileItem file = settingsFileItem();
    if (!file.exists())
        return;
    const FileItem::ReadResult read = file.readAll();
    if (!read.bytes)
        return; // unreadable: as if there were no file
    const StoredFontChoice choice = parseSettingsFile(*read.bytes);

    App()->GlobalFontSize = choice.fontSize;
    App()->GlobalFontType = choice.fontType;
    // Selecting the items from code runs no change handler, so the editor is set here.
    class Preferences *preferences = Preferences(ShowIfNew::No);
    preferences->Event_Open();
    QPlainTextEdit *editor = Window1(ShowIfNew::No)->TextArea1;
    Preferences::setEditorTextSize(editor, preferences->selectedTextSize());
    Preferences::setEditorTextFont(editor, preferences->selectedTextFont());
}

bool saveSettingsFile()
{
    const Quillweave *app = App();
    const SettingsValues values {app->GlobalFontSize, app->GlobalFontType, app->AutoSavePref,
                                 app->AutoSaveTime};
    const FileItem file = settingsFileItem();
    const QString error = writeConfigFile(file, formatSettingsFile(values));
    if (error.isEmpty())
        return true;
    const QString report = QStringLiteral("Quillweave: the settings could not be saved to %1: %2\n")
                               .arg(file.isNull() ? kSettingsFileName : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}
