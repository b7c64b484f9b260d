#pragma once

#include "files/fileitem.h"

#include <QString>

// The four lines of the About window's credit text, each ended by a line break.
QString aboutCreditText();

// The converter's licence notice from `resourcesFolder`, or a line saying that it is missing
// and why.
QString converterLicenceText(const FileItem &resourcesFolder);
