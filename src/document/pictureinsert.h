#pragma once

#include <QObject>
#include <QStringList>

class DocumentHost;
class Document;
class QImage;
class QMimeData;
class QPlainTextEdit;
class QTextCursor;

// Pictures into the document's text: a picture file dropped or pasted into the editor becomes
// "![name](relative/path)" linked from the document's folder, and a pasted bitmap is saved as a
// PNG in the "images" folder beside the document and linked the same way. A picture from
// outside the document's folder (which the preview would not show) is copied into "images"
// after asking. Nothing there is ever overwritten: a new name is found, and a copy already
// there with the same bytes is linked again instead of copied twice. A document without a file
// has no folder to link from: the user is told to save it first.
//
// The links and names are computed in picturelinks.h; this unit does the asking, the files and
// the typing. It sits on the editor as an event filter (drops, the paste key, the context menu's
// Paste) and is the editor's child, so that the program's Edit > Paste finds it (of()).
class PictureInsert : public QObject
{
    Q_OBJECT

public:
    PictureInsert(DocumentHost &host, Document *document, QPlainTextEdit *editor);

    // The unit on `editor`, or null when it has none.
    static PictureInsert *of(const QPlainTextEdit *editor);

    // Whether `data` holds pictures this unit takes: URLs that are all local picture files, or
    // a bitmap without text. Anything else is left to the editor and the program's file drops.
    static bool holdsPictures(const QMimeData *data);

    // Whether a drop of `data` on the editor is this unit's: pictures, on an editable text.
    bool takesDrop(const QMimeData *data) const;

    // Puts the pictures `data` holds at `cursor`, in one undo step. True when `data` held
    // pictures: they were inserted, or the user was told why not, or cancelled.
    bool insert(const QMimeData *data, const QTextCursor &cursor);
    // The clipboard's pictures at the caret; false when it holds none (the editor pastes text).
    bool paste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool insertFiles(const QStringList &paths, const QTextCursor &cursor);
    bool insertBitmap(const QImage &image, const QTextCursor &cursor);
    // The path of a copy of `picture` in the pictures folder (an equal copy already there, or
    // a new one); empty when it could not be made (shown).
    QString copyIntoFolder(const QString &picture);
    void type(const QStringList &relativePaths, QTextCursor cursor);
    bool hasFolder();
    void showContextMenu(const QPoint &position, const QPoint &globalPosition);

    DocumentHost &m_host;
    Document *m_document;
    QPlainTextEdit *m_editor;
};
