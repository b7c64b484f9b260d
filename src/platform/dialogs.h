#pragma once

#include "files/filetype.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The modal dialogs of the program. The system implementation shows Qt's dialogs; tests hand
// the application a scripted fake.
class Dialogs
{
public:
    enum class SaveChoice { Save, DontSave, Cancelled };

    virtual ~Dialogs() = default;

    // A save dialog offering `types` with `suggestedName`, showing `startFolder` (when empty,
    // the folder of the last file chosen, else the home folder); the chosen absolute path, or
    // an empty string when the user cancelled.
    virtual QString askSaveFile(const QString &suggestedName, const QList<FileType> &types,
                                const QString &startFolder = {})
        = 0;
    // An open dialog offering `types`; the chosen absolute path, or empty when cancelled.
    virtual QString askOpenFile(const QList<FileType> &types) = 0;
    // The caution alert before a document with unsaved changes is closed: "Save" (default)
    // and "Don't Save".
    virtual SaveChoice askSaveChanges() = 0;
    // A question with the given buttons, the first the default; the index of the button
    // pressed, or -1 when the question was dismissed (Escape, the close box).
    virtual int askChoice(const QString &text, const QString &detail, const QStringList &buttons)
        = 0;
    // A message with an OK button; `detail` is the smaller explanatory text, if any.
    virtual void showMessage(const QString &text, const QString &detail = {}) = 0;
};
