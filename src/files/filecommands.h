#pragma once

#include "files/documentcodec.h"

#include <QString>

class FileItem;

// The File menu's document commands and the welcome window's two buttons. They all work on
// the single document window and the single welcome window. Every command that lets the open
// document go asks about its unsaved changes first (Window1::maybeSave) and stops, leaving
// everything as it was, when the user cancels or the save fails.

enum class NewForm {
    Menu, // File > New: the document window is hidden while the dialog is up
    Welcome // "Start a New Document": nothing moves until a file is chosen
};

// Asks where the new document goes, creates the file empty and shows it in the document
// window, empty and unmodified.
void newDocument(NewForm form);
// Asks for a document and opens it (see openDocumentPath).
void openDocument();

enum class OpenResult {
    Opened,
    Kept, // the current document stays: the user cancelled its unsaved-changes question, or
          // it could not be saved
    Failed // the file could not be read as text; the message has been shown
};
// Opens the document at `path` in the document window: the command line, a dropped file, the
// recent list and links in the preview come here. A file that cannot be read as text is
// refused with a message before anything else happens. An opened document joins the recent
// documents.
OpenResult openDocumentPath(const QString &path);
// Writes the editor's text to the document file, converts it and shows the preview.
void saveDocument();
// Offers to save unsaved changes, then lets the document go and shows the welcome window.
void closeDocument();
// Start-up: unsaved text from a program that ended without saving, into the document window.
void restoreDocument(const FileItem &file, const DecodedDocument &text);
