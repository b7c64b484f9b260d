#pragma once

#include <QString>

// The File menu's document commands and the welcome window's two buttons. They all work on
// the single document window and the single welcome window.

enum class NewForm {
    Menu, // File > New: the document window is hidden while the dialog is up
    Welcome // "Start a New Document": nothing moves until a file is chosen
};

// Asks where the new document goes, creates the file empty and binds the document window to
// it. The editor keeps its text; it reaches the file at the next save.
void newDocument(NewForm form);
// Asks for a document and loads it into the document window.
void openDocument();

enum class OpenResult {
    Opened,
    Kept, // the user kept the current document at the unsaved-changes question
    Failed // the file could not be read as text; the message has been shown
};
// Open without the dialog, for a path that came from elsewhere (the command line, a drop, the
// recent documents): the same reading, message and unsaved-changes question as Open.
OpenResult openDocumentPath(const QString &path);
// Writes the editor's text to the document file, converts it and shows the preview.
void saveDocument();
// Offers to save unsaved changes, then hides the document window behind the welcome window.
void closeDocument();
