#pragma once

#include "files/fileitem.h"

#include <QByteArray>

// Whether the preview follows the typing (Window > Preview While Typing). The choice is kept in
// a file of its own beside the settings file, "Quillweave.live", so that the settings file
// keeps its four lines. The file holds one line, "on" or "off"; anything else, and no file at
// all, mean off: the preview then changes on Save only.

bool parsePreviewWhileTyping(const QByteArray &bytes);
QByteArray formatPreviewWhileTyping(bool on);

// "Quillweave.live" in the user's preferences folder; null when no such folder is known.
FileItem previewWhileTypingFileItem();

// The choice as the file holds it now.
bool previewWhileTyping();
// Writes the choice at once. A file that cannot be written is reported on standard error and
// the choice holds until the program ends: a dialog about it would only be in the way.
bool setPreviewWhileTyping(bool on);
