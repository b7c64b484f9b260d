#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QString>

// A choice that is on or off (Preview While Typing, the outline), kept in a small file of its
// own in the configuration folder beside the settings file, so that the settings file keeps
// its four lines. The file holds one line, "on" or "off"; anything else, and no file at all,
// mean off.

bool parseSwitch(const QByteArray &bytes);
QByteArray formatSwitch(bool on);

// The choice kept in the file `file` (see configFileItem()).
bool readSwitchFile(const FileItem &file);
// Writes the choice at once. A file that cannot be written is reported on standard error,
// naming `what` ("the Outline choice"), and false is returned: a dialog about it would only be
// in the way, and the choice holds until the program ends.
bool writeSwitchFile(const FileItem &file, bool on, const QString &what);
