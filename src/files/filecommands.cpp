#include "files/filecommands.h"

#include "app/quillweave.h"
#include "converter/outputnames.h"
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "files/filetype.h"
#include "files/newproject.h"
#include "platform/dialogs.h"
#include "settings/recentdocuments.h"

#include <QFileInfo>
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

// The document's own page beside it, when it is there and not older than the document;
// otherwise the pane shows its hint. Never another document's page.
void showOwnPreview(class Window1 *window)
{
    const FileItem file = window->openFile();
    const PreviewName preview = savePreviewName(window->DocName());
    const FileItem page = file.parent().child(preview.fileName);
    const QFileInfo pageInfo(page.path());
    if (pageInfo.isFile() && pageInfo.lastModified() >= QFileInfo(file.path()).lastModified())
        window->HTMLViewer1->LoadPage(page, preview.fragment);
    else
        window->HTMLViewer1->clearPage();
}

} // namespace

void newDocument(NewForm form)
{
    auto *existing = existingWindow1();
    if (existing && !existing->maybeSave())
        return;
    if (form == NewForm::Menu)
        Window1(ShowIfNew::No)->setVisible(false);
    // The menu form brings the document window back, in whatever state it is; the welcome
    // form leaves everything where it was.
    const auto giveBack = [form] {
        if (form == NewForm::Menu)
            showDocumentWindow();
    };

    const QString path = App()->dialogs().askSaveFile(kSuggestedName, documentFileTypes());
    if (path.isEmpty()) {
        giveBack();
        return;
    }
    const FileItem file(path);
    const QString error = file.writeAll(QByteArray());
    if (!error.isEmpty()) {
        App()->dialogs().showMessage(
            tr("The file \u201c%1\u201d could not be created.").arg(file.nativePath()), error);
        giveBack();
        return;
    }
    auto *window = Window1(ShowIfNew::No);
    window->Conversions->stopAll();
    window->document()->startNew(file);
    window->HTMLViewer1->clearPage();
    hideWelcome();
    showDocumentWindow();
    window->setTextUpdated(false);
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

    if (auto *existing = existingWindow1(); existing && !existing->maybeSave())
        return OpenResult::Kept;
    auto *window = Window1(ShowIfNew::No);
    window->Conversions->stopAll();
    window->document()->load(file, *document, *read.bytes);
    showOwnPreview(window);
    hideWelcome();
    showDocumentWindow();
    window->setTextUpdated(false);
    rememberRecentDocument(file.path());
    return OpenResult::Opened;
}

void restoreDocument(const FileItem &file, const DecodedDocument &text)
{
    auto *window = Window1(ShowIfNew::No);
    window->Conversions->stopAll();
    window->document()->restore(file, text);
    window->HTMLViewer1->clearPage();
    hideWelcome();
    showDocumentWindow();
}

void saveDocument()
{
    auto *window = Window1();
    if (!window->saveDocumentFile())
        return;

    // Save returns once the text is on disk; the page follows when the converter is done, and a
    // Save before that supersedes the running conversion.
    const FileItem file = window->openFile();
    const PreviewName preview = savePreviewName(window->DocName());
    window->Conversions->startPreview(
        App()->baseFolder(), file, file.parent().child(preview.fileName), preview.fragment,
        tr("The document was saved, but its preview could not be made."));
    window->TextArea1->setFocus();
}

void closeDocument()
{
    auto *window = Window1();
    if (!window->maybeSave())
        return;
    // The document is closed: the hidden window holds nothing that a later command could
    // take for it (a declined edit, its page, its file).
    window->Conversions->stopAll();
    window->forgetDocument();
    window->setVisible(false);
    NewProject()->setVisible(true);
}
