#pragma once

#include "converter/convertercommand.h"
#include "files/documentcodec.h"
#include "files/fileitem.h"
#include "files/filetype.h"

#include <QObject>
#include <QString>

#include <functional>

class Document;
class DocumentConversions;
class DocumentHost;
class LivePreview;
class PdfExport;
class PreviewPane;
class QPlainTextEdit;

// The open document and what is done with it: New, Open, Save, Close, Restore, Export and
// Print, the one unsaved-changes guard (maybeSave) in front of every command that would drop
// the text, the document's conversions, its live preview and its recovery copy.
//
// The session works on the editor and the preview pane of its window and takes everything
// else from its host (the dialogs, the printer, the base folder, the recovery store). It never
// shows or hides a window itself: it says what it needs through its signals, and the program
// around it decides which window is in front.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    DocumentSession(DocumentHost &host, QPlainTextEdit *editor, PreviewPane *pane, QObject *parent);
    ~DocumentSession() override;

    Document *document() const { return m_document; }
    DocumentConversions *conversions() const { return m_conversions; }
    LivePreview *live() const { return m_live; }

    // The text changed since the last save-and-preview tick (TextUpdated).
    bool textUpdated() const { return m_textUpdated; }
    void setTextUpdated(bool updated) { m_textUpdated = updated; }

    // Where New comes from. From the menu the document window steps aside while the dialog is
    // up and comes back, in whatever state it is, when nothing was made; from the welcome
    // window nothing moves until a file is chosen.
    enum class NewForm { Menu, Welcome };
    // Asks where the new document goes, creates the file empty and shows it, empty and
    // unmodified; it joins the recent documents. False when the user cancelled or the file could
    // not be made (shown).
    bool newDocument(NewForm form);

    enum class OpenResult {
        Opened,
        Kept, // the current document stays: its unsaved-changes question was cancelled, or it
              // could not be saved
        Failed // the file could not be read as text; the message has been shown
    };
    // Asks for a document and opens it (see openPath).
    void openDocument();
    // Opens the document at `path`. A file that cannot be read as text is refused with a
    // message before anything else happens. An opened document joins the recent documents.
    OpenResult openPath(const QString &path);
    // A link in the page to another document: opened through openPath, after asking when the
    // file (its symbolic links followed) lies outside the document's folder, naming it; a
    // document without a file has no folder, so every such link asks. A link to a file that is
    // not there gets openPath's message without a question.
    void openLinkedDocument(const QString &path);

    // What a save is for: the Save command asks for a file when the document has none and
    // about another program's change, and refreshes the preview beside the document; the
    // save-and-preview tick does neither, and writes only when the text changed since its last
    // run. Both write the text the same way and start the page the same way.
    enum class SaveKind { Command, Tick };
    // Writes the editor's text to the document file and starts its page; the page follows when
    // the converter is done. False when nothing was written (a failure was shown).
    bool save(SaveKind kind = SaveKind::Command);

    // Save As: asks for a file, writes the editor's text there through the same safe write as
    // Save, and from then on the document is that file (title, recent documents, its page
    // beside it, the live preview's folder, the watcher); the previous file is left as it was.
    // The document's own file chosen again is a plain Save. False when nothing was written.
    bool saveAs();

    // Offers to save unsaved changes, then lets the document go; closed() follows.
    bool close();
    // Start-up: unsaved text from a program that ended without saving.
    void restore(const FileItem &file, const DecodedDocument &text);
    // Asks for a target file and converts the document, as last saved, into it.
    void exportAs(TargetFormat format);
    // Asks for a target file and makes a PDF of the document's page, as last saved (see
    // PdfExport), on the paper of the user's locale.
    void exportPdf();
    PdfExport *pdfExport() const { return m_pdf; }
    // Prints the editor's text as it stands, unsaved edits included.
    void print();

    // Before the text leaves the editor: when it has unsaved changes, asks whether to save
    // them. True when the command may go on: saved, or the user chose not to save. False when
    // the user cancelled or the save failed (shown): nothing may close.
    bool maybeSave();
    // The document is let go: no file, the initial text, unmodified, no recovery copy, no page.
    void forget();
    // The window is closing: every conversion stops and the document goes, recovery copy too.
    void release();
    // The desktop's session is ending. With `mayAsk`, unsaved changes are asked about as on
    // Quit; without, they stay in the recovery copy, written now, and are offered at the next
    // start. False when the user cancelled or the save failed.
    bool commit(bool mayAsk);

    // The outside-change notice's two answers.
    void reload();
    void keepMine();

    // With it on, the page follows the typing, and Save's page is written but not loaded.
    void setPreviewWhileTyping(bool on);

    // The page's style changed (DocumentHost::pageStylesheet()): the page beside the document,
    // when it is there and up to date, is made again from the document as last saved, and the
    // page that follows the typing from the text as it is.
    void restyle();

Q_SIGNALS:
    // A document was put in the window (New, Open, Restore): the window comes to the front.
    void documentShown();
    // New from the menu: the window steps aside while the dialog is up ...
    void windowHideRequested();
    // ... and comes back when nothing was made.
    void windowShowRequested();
    // Close let the document go: the window may go and the welcome window come back.
    void closed();
    // The file on disk is the editor's text again (saved or reloaded): an outside-change
    // notice no longer applies.
    void diskInStep();

private:
    // Asks where an export goes (a `type` file named like the document, with `suffix`, in its
    // folder); null, with the reason shown, when the document has no file or the export would
    // replace it, and null when the user cancelled.
    FileItem askExportTarget(const QString &suffix, const FileType &type);
    // Every way a document enters the window: the running conversions stop, `load` puts the
    // text in, the page is the document's own or none, and the window comes to the front.
    enum class Page { None, OwnIfCurrent };
    void enter(const std::function<void()> &load, Page page);
    void showOwnPreview();
    // The document's own page beside it, when it is there and not older than the document.
    FileItem currentOwnPage() const;
    bool write(SaveKind kind);
    bool writeForCommand();
    bool writeForTick();
    // Asks for a file and writes the text there (see saveAs), asking again while the chosen
    // file cannot be written and the user wants another.
    bool writeAs();
    // Says why the text cannot be saved where it is and offers Save As or Cancel; true when
    // the text was then saved under another name.
    bool offerSaveAs(const QString &text, const QString &detail);
    void startPage(SaveKind kind);

    DocumentHost &m_host;
    QPlainTextEdit *m_editor;
    PreviewPane *m_pane;
    Document *m_document;
    DocumentConversions *m_conversions;
    LivePreview *m_live;
    PdfExport *m_pdf;
    bool m_textUpdated = true;
};
