/*
 * Ties the Outline choice to its own file in the configuration folder, with the format, reading
 * and writing left to the switch-file helpers.
 */
#include "settings/outlinesetting.h"

#include "settings/configfolder.h"
#include "settings/switchfile.h"

FileItem outlineShownFileItem()
{
    return configFileItem(QStringLiteral("Quillweave.outline"));
}

bool outlineShown()
{
    return readSwitchFile(outlineShownFileItem());
}

bool setOutlineShown(bool on)
{
    return writeSwitchFile(outlineShownFileItem(), on, QStringLiteral("the Outline choice"));
}
