/*
 * Watches the editor and its viewport for the paste key, the context menu and drags, and turns
 * data that holds pictures into Markdown picture links typed at a cursor. Data counts as pictures
 * when every URL in it is a local picture file, or when it is a bitmap without text. Files inside
 * the document's folder are linked by their relative path; files outside are copied into the
 * picture folder once the user agrees; a bitmap is saved there as a new PNG. Each of these needs
 * the document to have a file, and each new file takes the document's permission bits.
 */
#include "document/pictureinsert.h"

#include "document/document.h"
#include "document/documenthost.h"
#include "document/picturelinks.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

#include <memory>

namespace {

// All or nothing: one URL that is not a local file empties the list, so a drag that mixes web
// links with files is not treated as pictures.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

// Also all or nothing: one file that is not a picture empties the list, and the data is then left
// to the editor's own handling.
QStringList picturePaths(const QMimeData *data)
{
    const QStringList paths = localFiles(data);
    for (const QString &path : paths) {
        if (!isPictureFile(path))
            return {};
    }
    return paths;
}

// The folder as the file system resolves it, so that a picture reached through a link to a
// place outside the folder counts as outside.
QString resolved(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist; the cleaned path stands in so
    // that a comparison can still be made.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

// Made a child of the editor so that of() finds it and it goes with the editor; key presses come
// to the editor, while drags and drops come to the viewport.
PictureInsert::PictureInsert(DocumentHost &host, Document *document, QPlainTextEdit *editor)
    : QObject(editor), m_host(host), m_document(document), m_editor(editor)
{
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

// Null for a null editor, or for one that was never given a PictureInsert.
PictureInsert *PictureInsert::of(const QPlainTextEdit *editor)
{
    return editor ? editor->findChild<PictureInsert *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// When the data has URLs, they alone decide. A bitmap counts only without text beside it, so data
// offering both is pasted as text.
bool PictureInsert::holdsPictures(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasUrls())
        return !picturePaths(data).isEmpty();
    return data->hasImage() && !data->hasText();
}

bool PictureInsert::takesDrop(const QMimeData *data) const
{
    return holdsPictures(data) && !m_editor->isReadOnly();
}

// False only when the data is not taken, so that the caller can fall back to a plain paste. Once
// taken it returns true even when the user cancels or a step fails, because a message has already
// been shown.
bool PictureInsert::insert(const QMimeData *data, const QTextCursor &cursor)
{
    if (!takesDrop(data))
        return false;
    if (data->hasUrls())
        return insertFiles(picturePaths(data), cursor);
    return insertBitmap(qvariant_cast<QImage>(data->imageData()), cursor);
}

bool PictureInsert::paste()
{
    return insert(QGuiApplication::clipboard()->mimeData(), m_editor->textCursor());
}

bool PictureInsert::hasFolder()
{
    if (!m_document->file().isNull())
        return true;
    m_host.dialogs().showMessage(tr("Save the document first."),
                                 tr("A picture is linked from the document's folder, and this "
                                    "document has no file yet."));
    return false;
}

bool PictureInsert::insertFiles(const QStringList &paths, const QTextCursor &cursor)
{
    if (!hasFolder())
        return true;
    // The folder and each picture are both resolved, so a link that leads out of the folder counts
    // as outside.
    const QString folder = resolved(m_document->file().parent().path());
    QStringList links;
    QStringList outside;
    for (const QString &path : paths) {
        if (const std::optional<QString> relative = relativePicturePath(folder, resolved(path)))
            links << *relative;
        else
            outside << path;
    }
    if (!outside.isEmpty()) {
        const FileItem pictures = m_document->file().parent().child(kPictureFolderName);
        const QString question = outside.size() == 1
            ? tr("\u201c%1\u201d is outside the document's folder.")
                  .arg(QFileInfo(outside.first()).fileName())
            : tr("%1 pictures are outside the document's folder.").arg(outside.size());
        // Any answer but Copy types nothing, not even the links to pictures already inside the
        // folder.
        if (m_host.dialogs().askChoice(
                question,
                tr("The page shows only pictures from the document's folder. Copy into "
                   "\u201c%1\u201d?")
                    .arg(pictures.nativePath()),
                {tr("Copy"), tr("Cancel")})
            != 0)
            return true;
        // In the order they came, the copies after the pictures already in the folder.
        for (const QString &path : outside) {
            const QString copy = copyIntoFolder(path);
            // A failed copy stops everything before any link is typed; copies already made stay in
            // the folder.
            if (copy.isEmpty())
                return true;
            // The copy lies below the document's folder, so a relative path is expected here.
            links << *relativePicturePath(folder, resolved(copy));
        }
    }
    type(links, cursor);
    return true;
}

// Returns the path of the copy, or an empty string once a message has been shown. The whole
// picture is read into memory, both to write it and to compare it with what is already there.
QString PictureInsert::copyIntoFolder(const QString &picture)
{
    Dialogs &dialogs = m_host.dialogs();
    const FileItem source(picture);
    const FileItem::ReadResult read = source.readAll();
    if (!read.bytes) {
        dialogs.showMessage(tr("The picture could not be copied."),
                            tr("\u201c%1\u201d: %2").arg(source.nativePath(), read.error));
        return {};
    }
    const FileItem pictures = m_document->file().parent().child(kPictureFolderName);
    if (!QDir().mkpath(pictures.path())) {
        dialogs.showMessage(
            tr("The picture could not be copied."),
            tr("The folder \u201c%1\u201d could not be made.").arg(pictures.nativePath()));
        return {};
    }
    // A name is taken when something else is there; the same picture copied before is reused.
    const QString name = freshPictureName(source.name(), [&](const QString &candidate) {
        // A candidate is taken when something is there that differs from the source or cannot be
        // read. If photo.png already holds the same bytes, it is not taken, the name is reused and
        // nothing is written again.
        const FileItem there = pictures.child(candidate);
        if (!there.exists())
            return false;
        const FileItem::ReadResult existing = there.readAll();
        return !existing.bytes || *existing.bytes != *read.bytes;
    });
    const FileItem target = pictures.child(name);
    // Writes only when the name is new, so a reused copy keeps its file and its permissions.
    if (!target.exists()) {
        if (const QString error = target.writeAll(*read.bytes); !error.isEmpty()) {
            dialogs.showMessage(tr("The picture could not be copied."),
                                tr("\u201c%1\u201d: %2").arg(target.nativePath(), error));
            return {};
        }
        // As private as the document it belongs to, like the document's page.
        QFile::setPermissions(target.path(), QFile::permissions(m_document->file().path()));
    }
    return target.path();
}

// The PNG is encoded in memory before the folder is made, so an encoding failure leaves no empty
// folder behind.
bool PictureInsert::insertBitmap(const QImage &image, const QTextCursor &cursor)
{
    if (image.isNull() || !hasFolder())
        return true;
    Dialogs &dialogs = m_host.dialogs();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        dialogs.showMessage(tr("The pasted picture could not be saved as PNG."));
        return true;
    }
    const FileItem pictures = m_document->file().parent().child(kPictureFolderName);
    if (!QDir().mkpath(pictures.path())) {
        dialogs.showMessage(
            tr("The pasted picture could not be saved."),
            tr("The folder \u201c%1\u201d could not be made.").arg(pictures.nativePath()));
        return true;
    }
    // Any file there takes the name, so each paste makes a new file and never reuses one.
    const QString name = freshPictureName(
        pastedPictureName(QDateTime::currentDateTime()),
        [&](const QString &candidate) { return pictures.child(candidate).exists(); });
    const FileItem target = pictures.child(name);
    if (const QString error = target.writeAll(png); !error.isEmpty()) {
        dialogs.showMessage(tr("The pasted picture could not be saved."),
                            tr("\u201c%1\u201d: %2").arg(target.nativePath(), error));
        return true;
    }
    QFile::setPermissions(target.path(), QFile::permissions(m_document->file().path()));
    // The link is built from the folder name and the new name, because the file was written into
    // that folder.
    type({QLatin1String(kPictureFolderName) + QLatin1Char('/') + name}, cursor);
    return true;
}

// All the links go in as one edit block, so a single undo removes them. Any selection the cursor
// holds is replaced, and focus returns to the editor after a dialog or a drop.
void PictureInsert::type(const QStringList &relativePaths, QTextCursor cursor)
{
    QStringList markdown;
    for (const QString &path : relativePaths)
        markdown << pictureMarkdown(path);
    cursor.beginEditBlock();
    cursor.insertText(markdown.join(QLatin1Char('\n')));
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

// Called only when the clipboard holds pictures and the editor can be edited.
void PictureInsert::showContextMenu(const QPoint &position, const QPoint &globalPosition)
{
    QMenu *menu = m_editor->createStandardContextMenu(position);
    // The standard Paste would insert the files' addresses as text.
    if (auto *pasteAction = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        // Dropping the action's connections keeps the standard paste from running as well; if
        // insert() does not take the clipboard by then, the editor pastes as usual.
        pasteAction->disconnect();
        connect(pasteAction, &QAction::triggered, this, [this] {
            if (!paste())
                m_editor->paste();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

bool PictureInsert::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // When paste() does not take the clipboard, the event goes on to the editor's own paste.
        if (watched == m_editor && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return paste();
        break;
    case QEvent::ContextMenu: {
        if (!holdsPictures(QGuiApplication::clipboard()->mimeData()) || m_editor->isReadOnly())
            break;
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A menu event on the editor is mapped into the viewport's coordinates, in which the
        // viewport's own menu events already come.
        const QPoint position = watched == m_editor
            ? m_editor->viewport()->mapFrom(m_editor, menuEvent->pos())
            : menuEvent->pos();
        showContextMenu(position, menuEvent->globalPos());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags are handled only on the viewport, where the editor itself receives them.
        if (watched != m_editor->viewport() || !holdsPictures(drag->mimeData())
            || m_editor->isReadOnly())
            break;
        // The picture is read, never taken from where it is.
        if (!(drag->possibleActions() & Qt::CopyAction))
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (watched != m_editor->viewport() || !holdsPictures(drop->mimeData())
            || m_editor->isReadOnly() || !(drop->possibleActions() & Qt::CopyAction))
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The position is read now, while the drop event still holds it.
        const QTextCursor at = m_editor->cursorForPosition(drop->position().toPoint());
        // Asked and copied once the drop has ended: the dragging program waits for it. The
        // data goes with the drag, so what is needed is taken now.
        auto copy = std::make_shared<QMimeData>();
        if (drop->mimeData()->hasUrls())
            copy->setUrls(drop->mimeData()->urls());
        else
            copy->setImageData(drop->mimeData()->imageData());
        // Queued, so that the dialogs and copying run after the drop has returned to the dragging
        // program.
        QMetaObject::invokeMethod(
            this, [this, copy, at] { insert(copy.get(), at); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
