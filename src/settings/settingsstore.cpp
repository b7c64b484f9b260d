#include "settings/settingsstore.h"

void loadSettingsFile()
{
}

void saveSettingsFile()
{
}
