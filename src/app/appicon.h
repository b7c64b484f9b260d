#pragma once

#include "files/fileitem.h"

#include <QIcon>

// The program's icon as installed beside it: the PNG sizes of share/icons/hicolor/*/apps/
// quillweave.png below `baseFolder` (the folder above bin/). When none is there, the desktop
// theme's "quillweave" icon, which may be null too.
QIcon applicationIcon(const FileItem &baseFolder);
