#pragma once

#include "files/fileitem.h"

class Desktop;
class Dialogs;
class Printing;
class QMainWindow;
class RecoveryStore;
class SpellingWords;

// What a document window and its session take from the program around them. The host outlives
// every window it serves; the seams it hands out may be replaced between commands (tests script
// them), so they are asked for at each use, never kept.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    virtual Dialogs &dialogs() const = 0;
    virtual Desktop &desktop() const = 0;
    virtual Printing &printing() const = 0;
    // The folder above the program's bin/: the converter stands below it.
    virtual FileItem baseFolder() const = 0;
    // Where copies of unsaved text go; read once, when a window is made.
    virtual RecoveryStore *recoveryStore() const = 0;
    // Gives a new window the program's menu bar, and its shortcuts for when the bar is hidden.
    virtual void attachMenus(QMainWindow *window) const = 0;
    // Whether a new document window runs the save-and-preview tick.
    virtual bool startsSaveTick() const = 0;
    // The words every window's spell checker accepts (personal dictionary, Ignore).
    virtual SpellingWords &spellingWords() const = 0;
    // The stylesheet the document's page carries in place of the converter's own style (Window
    // > Page Style, the desktop's colours); null for the converter's own. Asked at each
    // conversion, so that a change of the desktop's colours shows with the next page.
    virtual FileItem pageStylesheet() const { return {}; }
};
