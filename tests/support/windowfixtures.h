#pragma once

#include <QByteArray>
#include <QString>

class Window1;

// The document window holding a document as Open leaves it: `text` is written to `path`, opened
// through the program's Open path, and shown in the editor unmodified, in front. Null (and the
// test failed) when it could not be opened.
class Window1 *windowHoldingSavedText(const QString &path, const QByteArray &text);

// The document window bound to `path` (the file need not exist) with `text` typed over the
// editor as the user would: a document with unsaved changes.
class Window1 *windowWithEdits(const QString &path, const QString &text);
