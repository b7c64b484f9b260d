#include "app/filedrops.h"

#include "app/newproject.h"
#include "app/quillweave.h"
#include "document/pictureinsert.h"
#include "document/window1.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QWidget>

namespace {

bool isDocumentDropTarget(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    QWidget *window = widget->window();
    return qobject_cast<class Window1 *>(window) || qobject_cast<class NewProject *>(window);
}

// Pictures dropped on the document's editor are put into the text by the editor's own
// PictureInsert, not opened.
bool isPictureDropOnEditor(QObject *watched, const QMimeData *data)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *window = widget ? qobject_cast<class Window1 *>(widget->window()) : nullptr;
    if (!window || watched != window->TextArea1->viewport())
        return false;
    const PictureInsert *pictures = PictureInsert::of(window->TextArea1);
    return pictures && pictures->takesDrop(data);
}

} // namespace

QStringList droppedFilePaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    if (!isDocumentDropTarget(watched))
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    if (isPictureDropOnEditor(watched, drop->mimeData()))
        return false;
    const QStringList paths = droppedFilePaths(drop->mimeData());
    if (paths.isEmpty())
        return false;

    // The file is read, never taken: a drag that offers only to move it (the source would
    // delete it after the drop) is refused rather than inserted as text.
    if (drop->possibleActions() & Qt::CopyAction)
        drop->setDropAction(Qt::CopyAction);
    else if (drop->possibleActions() & Qt::LinkAction)
        drop->setDropAction(Qt::LinkAction);
    else {
        drop->ignore();
        return true;
    }
    drop->accept();
    if (type == QEvent::Drop) {
        // Opened once the drop has ended: the unsaved-changes question and the messages are
        // modal, and the dragging program waits for the drop to finish.
        const QString path = paths.first();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [path] { App()->openDocumentPath(path); },
            Qt::QueuedConnection);
    }
    return true;
}
