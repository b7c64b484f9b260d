/*
 * Carries out a document window's commands (new, open, save, save as, export, print, close) by
 * joining the host's dialogs to the Document, its conversions, the live preview and the PDF
 * export. Each switch to another document goes through enter(), which stops running conversions
 * before the new text loads and then shows or clears the pane. Saves come in two kinds: a command
 * asks the user about a missing file, a read-only file or a change on disk, while the tick asks
 * nobody and writes only when m_textUpdated is set. After a successful write, diskInStep() is
 * emitted and a preview page conversion starts. maybeSave() comes before every step that lets the
 * current text go.
 */
#include "document/documentsession.h"

#include "converter/outputnames.h"
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/documenthost.h"
#include "document/livepreview.h"
#include "document/pdfexport.h"
#include "document/pictureinsert.h"
#include "document/previewpane.h"
#include "document/recoverystore.h"
#include "export/exportformats.h"
#include "export/pdfpaper.h"
#include "export/printcommand.h"
#include "files/filetype.h"
#include "platform/dialogs.h"
#include "settings/recentdocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

namespace {

// The text a let-go document shows. reset() leaves it unmodified, so it never counts as unsaved.
const QString kInitialText = QStringLiteral("Type your Markdown text here.");
const QString kSuggestedName = QStringLiteral("Example.md");

// Equal items match at once. Otherwise both canonical paths are compared, which resolves symbolic
// links and "..". An empty canonical path (the file does not exist) never matches, so two missing
// files match only when their FileItems are equal.
bool sameFile(const FileItem &a, const FileItem &b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a.path()).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b.path()).canonicalFilePath();
}

// The title names the file by its short name, and readOnlyDetail() gives the full native path.
QString readOnlyText(const FileItem &file)
{
    return DocumentSession::tr("\u201c%1\u201d is read-only.").arg(file.name());
}

QString readOnlyDetail(const FileItem &file)
{
    return DocumentSession::tr("You may not change \u201c%1\u201d. Save your text under "
                               "another name.")
        .arg(file.nativePath());
}

} // namespace

// The base folder and the page stylesheet are handed on as functions, so each run asks the host
// again, as DocumentHost requires of its seams.
DocumentSession::DocumentSession(DocumentHost &host, QPlainTextEdit *editor, PreviewPane *pane,
                                 QObject *parent)
    : QObject(parent),
      m_host(host),
      m_editor(editor),
      m_pane(pane),
      m_document(new Document(editor, host.recoveryStore(), this)),
      m_conversions(new DocumentConversions(pane, this)),
      m_live(new LivePreview(
          m_document, editor, pane, [this] { return m_host.baseFolder(); }, this)),
      m_pdf(new PdfExport(pane, this))
{
    m_live->setStylesheet([this] { return m_host.pageStylesheet(); });
    // A window starts with the initial text, no file and nothing unsaved.
    m_document->reset(kInitialText);
    // Lives on the editor, which owns it.
    new PictureInsert(host, m_document, editor);
    // Preview and export failures arrive after the command that started them has returned, so they
    // are shown from here.
    connect(m_conversions, &DocumentConversions::failed, this,
            [this](const QString &text, const QString &detail) {
                m_host.dialogs().showMessage(text, detail);
            });
    connect(m_pdf, &PdfExport::failed, this, [this](const QString &text, const QString &detail) {
        m_host.dialogs().showMessage(text, detail);
    });
    // For example, with character "€" and reread true, the detail joins the Latin-1 sentence and
    // the UTF-8 sentence with one space.
    connect(
        m_document, &Document::encodingChanged, this,
        [this](const QString &character, bool reread) {
            QString detail
                = tr("It was read as Latin-1, which cannot hold \u201c%1\u201d.").arg(character);
            if (reread)
                detail += QLatin1Char(' ')
                    + tr("The parts of it that were UTF-8 already were kept as they were, "
                         "and now show as the characters they stand for.");
            m_host.dialogs().showMessage(
                tr("\u201c%1\u201d is now saved as UTF-8.").arg(m_document->name()), detail);
        });
    connect(m_pane, &PreviewPane::openDocumentRequested, this,
            &DocumentSession::openLinkedDocument);
    // Quitting closes no hidden window: the conversions stop here, leaving nothing behind.
    connect(qApp, &QCoreApplication::aboutToQuit, m_conversions, &DocumentConversions::stopAll);
    connect(qApp, &QCoreApplication::aboutToQuit, m_live, &LivePreview::stop);
    connect(qApp, &QCoreApplication::aboutToQuit, m_pdf, &PdfExport::stop);
}

DocumentSession::~DocumentSession() = default;

// Stopping first means no conversion of the previous document can write its page or report a
// failure once the new document shows. load() runs synchronously in between, so lambdas that
// capture locals by reference remain valid.
void DocumentSession::enter(const std::function<void()> &load, Page page)
{
    m_conversions->stopAll();
    m_pdf->stop();
    load();
    if (page == Page::OwnIfCurrent)
        showOwnPreview();
    else
        m_pane->clearPage();
    Q_EMIT documentShown();
}

// The document's own page beside it, when it is there and not older than the document;
// otherwise the pane shows its hint. Never another document's page.
void DocumentSession::showOwnPreview()
{
    const FileItem page = currentOwnPage();
    if (!page.isNull())
        m_pane->LoadPage(page, savePreviewName(m_document->name()).fragment);
    else
        m_pane->clearPage();
}

// The page counts only when it is a file modified at or after the document. For example, a
// document saved at 10:05 with a page written at 10:04 gives a null item, and the pane shows its
// hint.
FileItem DocumentSession::currentOwnPage() const
{
    const FileItem file = m_document->file();
    if (file.isNull())
        return {};
    const FileItem page = file.parent().child(savePreviewName(m_document->name()).fileName);
    const QFileInfo pageInfo(page.path());
    return pageInfo.isFile() && pageInfo.lastModified() >= QFileInfo(file.path()).lastModified()
        ? page
        : FileItem();
}

// Only a current own page is remade in the new style; the live preview restyles its own page.
void DocumentSession::restyle()
{
    const FileItem page = currentOwnPage();
    if (!page.isNull())
        m_conversions->startPreview(m_host.baseFolder(), m_document->file(), page,
                                    savePreviewName(m_document->name()).fragment,
                                    tr("The page could not be made in its new style."),
                                    m_host.pageStylesheet());
    m_live->restyle();
}

// The Menu form hides the window while the save dialog is open, and giveBack() shows it again on
// each path that gives up.
bool DocumentSession::newDocument(NewForm form)
{
    if (!maybeSave())
        return false;
    if (form == NewForm::Menu)
        Q_EMIT windowHideRequested();
    const auto giveBack = [this, form] {
        if (form == NewForm::Menu)
            Q_EMIT windowShowRequested();
    };

    Dialogs &dialogs = m_host.dialogs();
    const QString path = dialogs.askSaveFile(kSuggestedName, documentFileTypes());
    if (path.isEmpty()) {
        giveBack();
        return false;
    }
    const FileItem file(path);
    // Writing zero bytes creates the file, so startNew() receives a file that exists empty on
    // disk, as it requires. A failure here leaves the current document loaded.
    const QString error = file.writeAll(QByteArray());
    if (!error.isEmpty()) {
        dialogs.showMessage(
            tr("The file \u201c%1\u201d could not be created.").arg(file.nativePath()), error);
        giveBack();
        return false;
    }
    enter([this, &file] { m_document->startNew(file); }, Page::None);
    m_textUpdated = false;
    rememberRecentDocument(file.path());
    return true;
}

void DocumentSession::openDocument()
{
    const QString path = m_host.dialogs().askOpenFile(openFileTypes());
    if (!path.isEmpty())
        openPath(path);
}

// The file is read and decoded before maybeSave(), so a file that cannot be opened never makes the
// user decide about the current text. The result is Failed (unreadable or binary), Kept (save
// prompt cancelled) or Opened.
DocumentSession::OpenResult DocumentSession::openPath(const QString &path)
{
    const FileItem file(path);
    const FileItem::ReadResult read = file.readAll();
    // A null read.bytes means the read failed, and read.error holds the reason shown below.
    const std::optional<DecodedDocument> decoded
        = read.bytes ? decodeDocument(*read.bytes) : std::nullopt;
    if (!decoded) {
        m_host.dialogs().showMessage(
            tr("The selected file is not a text file."),
            read.bytes ? tr("\u201c%1\u201d holds binary data.").arg(file.nativePath())
                       : tr("\u201c%1\u201d: %2").arg(file.nativePath(), read.error));
        return OpenResult::Failed;
    }
    if (!maybeSave())
        return OpenResult::Kept;
    enter([&] { m_document->load(file, *decoded, *read.bytes); }, Page::OwnIfCurrent);
    m_textUpdated = false;
    rememberRecentDocument(file.path());
    return OpenResult::Opened;
}

// The user is asked only when the target exists and lies outside the document's folder, or when
// the document has no file. Every other path goes straight to openPath(), which reports a missing
// file itself.
void DocumentSession::openLinkedDocument(const QString &path)
{
    const FileItem target(path);
    const FileItem document = m_document->file();
    if (target.exists() && (document.isNull() || !target.liesWithin(document.parent()))) {
        const QString real = QFileInfo(target.path()).canonicalFilePath();
        QString detail = document.isNull()
            ? tr("The document has no folder yet; the link leads to another file.")
            : tr("The link leads outside the document's folder (\u201c%1\u201d).")
                  .arg(document.parent().nativePath());
        // When the link's path differs from its canonical path, the question names the real file
        // and the detail names the symbolic link.
        if (!real.isEmpty() && real != target.path())
            detail += QLatin1Char(' ')
                + tr("It names \u201c%1\u201d, a symbolic link to that file.")
                      .arg(target.nativePath());
        const int answer = m_host.dialogs().askChoice(
            tr("Open \u201c%1\u201d in the editor?")
                .arg(QDir::toNativeSeparators(real.isEmpty() ? target.path() : real)),
            detail, {tr("Open"), tr("Cancel")});
        // Any answer other than Open, including dismissing the dialog, leaves the current document
        // as it is.
        if (answer != 0)
            return;
    }
    openPath(path);
}

void DocumentSession::restore(const FileItem &file, const DecodedDocument &text)
{
    enter([&] { m_document->restore(file, text); }, Page::None);
}

// A tick with nothing new since its last write returns false without touching the disk. Only the
// tick clears m_textUpdated, and only after a write that succeeded.
bool DocumentSession::save(SaveKind kind)
{
    if (kind == SaveKind::Tick && !m_textUpdated)
        return false;
    if (!write(kind))
        return false;
    startPage(kind);
    if (kind == SaveKind::Tick)
        m_textUpdated = false;
    else
        m_editor->setFocus();
    return true;
}

bool DocumentSession::write(SaveKind kind)
{
    if (!(kind == SaveKind::Command ? writeForCommand() : writeForTick()))
        return false;
    Q_EMIT diskInStep();
    return true;
}

// The checks run in order: no file leads to Save As, a read-only file offers Save As, then a
// change on disk needs confirmation. A file that was deleted on disk is written again without
// asking.
bool DocumentSession::writeForCommand()
{
    Dialogs &dialogs = m_host.dialogs();
    if (m_document->file().isNull())
        return writeAs();
    if (m_document->file().isReadOnly())
        return offerSaveAs(readOnlyText(m_document->file()), readOnlyDetail(m_document->file()));
    if (m_document->changedOnDisk()) {
        const bool gone = !m_document->file().exists();
        if (!gone
            && dialogs.askChoice(
                   tr("\u201c%1\u201d was changed by another program since you opened or saved "
                      "it.")
                       .arg(m_document->name()),
                   tr("Saving replaces that program's version with yours."),
                   {tr("Save Anyway"), tr("Cancel")})
                != 0)
            return false;
    }
    const QString error = m_document->save();
    if (!error.isEmpty())
        return offerSaveAs(tr("Your changes were not saved."), error);
    return true;
}

bool DocumentSession::offerSaveAs(const QString &text, const QString &detail)
{
    if (m_host.dialogs().askChoice(text, detail, {tr("Save As\u2026"), tr("Cancel")}) != 0)
        return false;
    return writeAs();
}

// The dialog repeats until a save succeeds or the user cancels. Choosing the current file, even
// through another path or a link, falls back to writeForCommand() so the read-only and on-disk
// checks still apply.
bool DocumentSession::writeAs()
{
    Dialogs &dialogs = m_host.dialogs();
    const FileItem current = m_document->file();
    const QString suggested = current.isNull() ? kSuggestedName : m_document->name();
    for (;;) {
        const QString path = dialogs.askSaveFile(suggested, documentFileTypes());
        if (path.isEmpty())
            return false;
        const FileItem target(path);
        if (!current.isNull() && sameFile(target, current))
            return writeForCommand();
        if (target.isReadOnly()) {
            if (dialogs.askChoice(readOnlyText(target), readOnlyDetail(target),
                                  {tr("Save As\u2026"), tr("Cancel")})
                != 0)
                return false;
            // Save As… on a read-only target reopens the file dialog.
            continue;
        }
        const QString error = m_document->saveAs(target);
        if (error.isEmpty()) {
            rememberRecentDocument(target.path());
            return true;
        }
        if (dialogs.askChoice(tr("Your changes were not saved."), error,
                              {tr("Save As\u2026"), tr("Cancel")})
            != 0)
            return false;
    }
}

bool DocumentSession::saveAs()
{
    if (!writeAs())
        return false;
    Q_EMIT diskInStep();
    startPage(SaveKind::Command);
    m_editor->setFocus();
    return true;
}

// The tick's messages carry no file name, since there may be no file to name.
bool DocumentSession::writeForTick()
{
    // The tick has nobody to ask: without a file and its folder it can only say so, and tries
    // again at its next run.
    const FileItem file = m_document->file();
    if (file.isNull() || file.parent().isNull()) {
        m_host.dialogs().showMessage(tr("Something bad happened"));
        return false;
    }
    const QString error = m_document->save();
    if (!error.isEmpty()) {
        m_host.dialogs().showMessage(tr("Something bad happened"), error);
        return false;
    }
    return true;
}

// A command save writes the page under savePreviewName(), and a tick writes it under
// tickPreviewName(). Each kind has its own failure text.
void DocumentSession::startPage(SaveKind kind)
{
    // The save returns once the text is on disk; the page follows when the converter is done,
    // and a save before that supersedes the running conversion.
    const FileItem file = m_document->file();
    const PreviewName preview = kind == SaveKind::Command ? savePreviewName(m_document->name())
                                                          : tickPreviewName(m_document->name());
    m_conversions->startPreview(
        m_host.baseFolder(), file, file.parent().child(preview.fileName), preview.fragment,
        kind == SaveKind::Command ? tr("The document was saved, but its preview could not be "
                                       "made.")
                                  : tr("The preview could not be made."),
        m_host.pageStylesheet());
}

// The conversions are stopped before forget(), so none can load a page into the pane after it is
// cleared.
bool DocumentSession::close()
{
    if (!maybeSave())
        return false;
    // The document is closed: the window holds nothing that a later command could take for it
    // (a declined edit, its page, its file).
    m_conversions->stopAll();
    m_pdf->stop();
    forget();
    Q_EMIT closed();
    return true;
}

// Returns a null item when the document has no file, when the user cancels, or when the chosen
// target is the document itself. The dialog opens in the document's folder.
FileItem DocumentSession::askExportTarget(const QString &suffix, const FileType &type)
{
    Dialogs &dialogs = m_host.dialogs();
    const FileItem document = m_document->file();
    if (document.isNull()) {
        dialogs.showMessage(tr("There is nothing to export yet."),
                            tr("The document has no file. Save it first, then export."));
        return {};
    }
    const QString path = dialogs.askSaveFile(exportSuggestedName(m_document->name(), suffix),
                                             {type}, document.parent().path());
    if (path.isEmpty())
        return {};
    const FileItem target(path);
    if (sameFile(target, document)) {
        // The document would be replaced by its own export.
        dialogs.showMessage(tr("The document cannot be exported over itself."),
                            tr("Choose another file name for the export."));
        return {};
    }
    return target;
}

void DocumentSession::exportAs(TargetFormat target)
{
    const ExportFormat format = exportFormat(target);
    if (const FileItem file = askExportTarget(format.suffix, format.type); !file.isNull()) {
        // The export runs beside the event loop; a failure is reported when it ends.
        m_conversions->startExport(
            m_host.baseFolder(), format.target, m_document->file(), file,
            tr("The document could not be exported to \u201c%1\u201d.").arg(file.nativePath()));
    }
    m_editor->setFocus();
}

void DocumentSession::exportPdf()
{
    if (const FileItem file = askExportTarget(QStringLiteral(".pdf"), pdfFileType());
        !file.isNull()) {
        // Beside the event loop, with its sign and Stop in the pane; a failure is reported
        // when it ends.
        m_pdf->start(m_host.baseFolder(), m_document->file(), file,
                     PdfExport::layoutFor(QLocale()));
    }
    m_editor->setFocus();
}

void DocumentSession::print()
{
    // Document::text() keeps no-break spaces and line separators, so the printout holds the text
    // exactly.
    const QString failure = printText(m_host.printing(), m_document->text());
    if (!failure.isEmpty())
        m_host.dialogs().showMessage(failure);
}

// Save returns the result of write() and starts no page conversion. A failed or cancelled Save As
// therefore keeps the document and stops the caller.
bool DocumentSession::maybeSave()
{
    if (!m_document->isModified())
        return true;
    switch (m_host.dialogs().askSaveChanges()) {
    case Dialogs::SaveChoice::Save:
        // Only the text: the document is about to go, its page would be made for nobody.
        return write(SaveKind::Command);
    case Dialogs::SaveChoice::DontSave:
        return true;
    case Dialogs::SaveChoice::Cancelled:
        return false;
    }
    // Reached only for a value outside the three listed cases, and treated as Cancel.
    return false;
}

void DocumentSession::forget()
{
    // reset() is also what removes the recovery copy.
    m_document->reset(kInitialText);
    m_textUpdated = false;
    // After the reset, whose text change would start a conversion of the initial text.
    m_live->stop();
    m_pane->clearPage();
}

void DocumentSession::release()
{
    m_conversions->stopAll();
    m_pdf->stop();
    // The changes were saved or declined: the recovery copy goes with the window.
    m_document->reset(kInitialText);
    m_live->stop();
}

// If the document is still modified after maybeSave(), the user chose Don't Save, and forget()
// drops the text. Without asking, the text goes to the recovery store under the file's path and is
// flushed at once, instead of waiting for the Document's delayed copy.
bool DocumentSession::commit(bool mayAsk)
{
    if (!m_document->isModified())
        return true;
    if (mayAsk) {
        if (!maybeSave())
            return false;
        if (m_document->isModified())
            forget(); // the user chose not to save
        return true;
    }
    RecoveryStore *recovery = m_host.recoveryStore();
    recovery->write(m_document->file().path(), m_document->bytesToWrite());
    recovery->flush();
    return true;
}

void DocumentSession::reload()
{
    const QString error = m_document->reload();
    if (!error.isEmpty()) {
        m_host.dialogs().showMessage(tr("The document could not be reloaded."), error);
        return;
    }
    // After a reload the editor's text equals the file, so the next tick has nothing new to write.
    m_textUpdated = false;
    Q_EMIT diskInStep();
}

void DocumentSession::keepMine()
{
    m_document->keepMine();
    Q_EMIT diskInStep();
}

void DocumentSession::setPreviewWhileTyping(bool on)
{
    // The two calls belong together: pages keep being written but are not loaded while the pane
    // follows the typing.
    m_conversions->setPagesShownLive(on);
    m_live->setEnabled(on);
}
