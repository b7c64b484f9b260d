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
// Loads the document at `path` as Open does once a file is chosen (a link in the preview).
void openDocumentFile(const QString &path);
// Writes the editor's text to the document file, converts it and shows the preview.
void saveDocument();
// Offers to save unsaved changes, then hides the document window behind the welcome window.
void closeDocument();
