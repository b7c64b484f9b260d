#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

// Files dropped on the welcome window or the document window (its editor and preview
// included) open through the Open path, unsaved-changes question and all, instead of the
// editor inserting their "file://" URLs as text; pictures dropped on the editor go into the text
// (PictureInsert) instead. Dropped text and links to web pages are left
// to the widget under the pointer, so the editor still inserts them. Installed once on the
// application, so that windows created later are covered too.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The local files among the URLs of dragged data, in order.
QStringList droppedFilePaths(const QMimeData *data);
