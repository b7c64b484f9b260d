#pragma once

#include "files/fileitem.h"

#include <QString>

// The file called `name` in the user's configuration folder, where the settings file and the
// program's other small files of their own live; null when no such folder is known.
FileItem configFileItem(const QString &name);

// Writes `bytes` over `file`, making its folder first. Empty on success, otherwise the reason.
QString writeConfigFile(const FileItem &file, const QByteArray &bytes);
