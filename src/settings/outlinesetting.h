#pragma once

#include "files/fileitem.h"

// Whether the document window shows its outline (Window > Outline), kept in
// "Quillweave.outline" in the user's preferences folder (see switchfile.h); off until chosen.

// The file; null when no preferences folder is known.
FileItem outlineShownFileItem();
bool outlineShown();
bool setOutlineShown(bool on);
