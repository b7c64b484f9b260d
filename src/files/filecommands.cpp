#include "files/filecommands.h"

#include "app/quillweave.h"
#include "converter/outputnames.h"
#include "converter/runconverter.h"
#include "document/previewpane.h"
#include "document/titlemarker.h"
#include "document/window1.h"
#include "files/documentcodec.h"
#include "files/filetype.h"
#include "files/newproject.h"
#include "platform/dialogs.h"
#include "settings/recentdocuments.h"

#include <QObject>
#include <QPlainTextEdit>

namespace {

const QString kSuggestedName = QStringLiteral("Example.md");

QString tr(const char *text)
{
    return QObject::tr(text);
}

void hideWelcome()
{
    if (auto *welcome = existingNewProject())
        welcome->setVisible(false);
}

void showDocumentWindow()
{
    auto *window = Window1();
    window->setVisible(true);
    window->raise();
    window->activateWindow();
}

// Binds the document window to `file`, which New has just created empty.
void bindNewFile(const FileItem &file)
{
    auto *window = Window1();
    window->DocName = file.name();
    window->setWindowTitle(file.name());
    window->openFile = file;
    window->resetDocumentFormat();
}

// Asks for a new document's file and creates it empty. False when the user cancelled.
bool chooseNewFile()
{
    const QString path = App()->dialogs().askSaveFile(kSuggestedName, documentFileTypes());
    if (path.isEmpty())
        return false;
    const FileItem file(path);
    const QString error = file.writeAll(QByteArray());
    if (!error.isEmpty()) {
        App()->dialogs().showMessage(
            tr("The file \u201c%1\u201d could not be created.").arg(file.nativePath()), error);
    }
    hideWelcome();
    showDocumentWindow();
    bindNewFile(file);
    return true;
}

// Writes the document, reporting a failure. True when the text is on disk.
bool writeOrReport(class Window1 *window)
{
    const QString error = window->writeDocument();
    if (error.isEmpty())
        return true;
    App()->dialogs().showMessage(tr("Your changes were not saved."), error);
    return false;
}

// Makes sure the document window has a file: one that New never got asks for one now.
bool ensureDocumentFile(class Window1 *window)
{
    if (!window->openFile.isNull())
        return true;
    const QString path = App()->dialogs().askSaveFile(kSuggestedName, documentFileTypes());
    if (path.isEmpty())
        return false;
    const FileItem file(path);
    window->DocName = file.name();
    window->openFile = file;
    window->resetDocumentFormat();
    window->setWindowTitle(withUnsavedMarker(file.name()));
    return true;
}

// The unsaved-changes question before the text leaves the editor. False: keep the text.
bool offerToSave(class Window1 *window)
{
    if (!hasUnsavedMarker(window->windowTitle()))
        return true;
    switch (App()->dialogs().askSaveChanges()) {
    case Dialogs::SaveChoice::Save:
        return ensureDocumentFile(window) && writeOrReport(window);
    case Dialogs::SaveChoice::DontSave:
        return true;
    case Dialogs::SaveChoice::Cancelled:
        return false;
    }
    return false;
}

} // namespace

void newDocument(NewForm form)
{
    if (form == NewForm::Menu)
        Window1(ShowIfNew::No)->setVisible(false);
    if (!chooseNewFile() && form == NewForm::Menu)
        showDocumentWindow();
}

void openDocument()
{
    const QString path = App()->dialogs().askOpenFile(openFileTypes());
    if (!path.isEmpty())
        openDocumentPath(path);
}

OpenResult openDocumentPath(const QString &path)
{
    const FileItem file(path);
    const FileItem::ReadResult read = file.readAll();
    const std::optional<DecodedDocument> document
        = read.bytes ? decodeDocument(*read.bytes) : std::nullopt;
    if (!document) {
        App()->dialogs().showMessage(
            tr("The selected file is not a text file."),
            read.bytes ? tr("\u201c%1\u201d holds binary data.").arg(file.nativePath())
                       : tr("\u201c%1\u201d: %2").arg(file.nativePath(), read.error));
        return OpenResult::Failed;
    }

    auto *window = existingWindow1();
    if (window && !offerToSave(window))
        return OpenResult::Kept;
    window = Window1(ShowIfNew::No);
    // Setting the text marks the document changed; the steps after it unmark the new document.
    window->TextArea1->setPlainText(document->text);
    window->setLoadedDocument(*document, *read.bytes);
    window->openFile = file;
    hideWelcome();
    showDocumentWindow();
    window->DocName = file.name();
    window->setWindowTitle(file.name());
    window->TextUpdated = false;
    rememberRecentDocument(file.path());
    return OpenResult::Opened;
}

void saveDocument()
{
    auto *window = Window1();
    if (!ensureDocumentFile(window) || !writeOrReport(window))
        return;

    const PreviewName preview = savePreviewName(window->DocName);
    const FileItem page = window->openFile.parent().child(preview.fileName);
    const ConverterResult converted
        = RunConverter(App()->baseFolder(), TargetFormat::Html, window->openFile, page);
    if (converted.ok) {
        window->HTMLViewer1->LoadPage(page, preview.fragment);
    } else {
        App()->dialogs().showMessage(
            tr("The document was saved, but its preview could not be made."), converted.errorText);
    }
    window->setWindowTitle(withoutUnsavedMarker(window->windowTitle()));
    window->TextArea1->setFocus();
}

void closeDocument()
{
    auto *window = Window1();
    if (hasUnsavedMarker(window->windowTitle())) {
        const Dialogs::SaveChoice choice = App()->dialogs().askSaveChanges();
        if (choice == Dialogs::SaveChoice::Save) {
            // The window stays when the text could not be written, so that nothing is lost.
            if (!ensureDocumentFile(window) || !writeOrReport(window))
                return;
        } else {
            // Declined changes must not reach the file through a running save-and-preview tick.
            window->TextUpdated = false;
        }
    }
    window->setVisible(false);
    NewProject()->setVisible(true);
}
