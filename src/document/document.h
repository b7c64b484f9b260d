#pragma once

#include "files/documentcodec.h"
#include "files/fileitem.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QPlainTextEdit;
class RecoveryStore;
class TextMirror;

// The open document: its file, how the file was encoded, who the file on disk was when it was
// loaded or last saved, and whether the editor holds changes that are not on disk. The
// modified state is the editor's own (QTextDocument::isModified); everything that shows it,
// such as the window title, is derived from modificationChanged.
//
// While there are unsaved changes, a copy of the text goes to the recovery store a moment
// after the last edit; it goes away when the changes are saved or the document is let go.
class Document : public QObject
{
    Q_OBJECT

public:
    Document(QPlainTextEdit *editor, RecoveryStore *recovery, QObject *parent = nullptr);
    // Destroying a document leaves its recovery copy where it is: only letting the document go
    // (reset(), a save, load) removes it, so an orderly end with unsaved text still keeps it.

    FileItem file() const { return m_file; }
    // The file's name, or "Default" while the document has no file.
    QString name() const;
    bool isModified() const;
    // The editor's text exactly: unlike QPlainTextEdit::toPlainText(), no-break spaces and
    // line separators are kept. Lines end in "\n". While long lines are shown broken, the
    // text as read, without the breaks.
    QString text() const;

    // The document was read with lines too long for the editor to stay quick: it shows them
    // broken into pieces and cannot be edited (see longlines.h).
    bool linesBroken() const { return !m_wholeText.isNull(); }
    // The longest line, in characters, while lines are shown broken.
    qsizetype longestLine() const { return m_longestLine; }
    // Shows the long lines whole and lets them be edited, however slow that is.
    void showWholeLines();

    // The document read from `file`: the editor shows it, unmodified.
    void load(const FileItem &file, const DecodedDocument &document, const QByteArray &bytes);
    // A new, empty document in `file`, which exists empty on disk.
    void startNew(const FileItem &file);
    // The text given, bound to `file` (null for none), with changes not on disk.
    void restore(const FileItem &file, const DecodedDocument &document);
    // Back to no file and `initialText`, unmodified: the document is let go.
    void reset(const QString &initialText);
    // Gives a document without a file the file it will be saved in.
    void bindFile(const FileItem &file);

    // Writes the editor's text over the file. Returns an empty string on success, otherwise
    // a message naming the file and the reason, ready to show. A Latin-1 document whose text
    // gained a character Latin-1 cannot hold is written as UTF-8 (see encodeDocument), and
    // encodingChanged() says so; when parts of it that were UTF-8 already now read as their
    // characters, the editor shows the text the file holds, as one step that can be undone.
    QString save();
    // Writes the editor's text to `target`, in the document's encoding and line ends and
    // through the same safe write as save(), and makes `target` the document's file: its name,
    // its watcher, the live preview's folder follow (fileChanged). The previous file is left
    // as it was. On failure nothing changes and the message is returned, as save() does.
    QString saveAs(const FileItem &target);
    // The bytes a save writes now: the file's own bytes when the text is as it was read, so
    // that a document saved without an edit stays byte for byte the same.
    QByteArray bytesToWrite() const;
    // bytesToWrite() in two steps: the text is taken now, and the function returned encodes it
    // on any thread, later. Taking it costs a copy of the list of its pieces (see TextMirror);
    // joining and encoding them, which grow with the text, wait for the function.
    std::function<QByteArray()> bytesToWriteLater() const;

    // The file on disk is no longer the one loaded or last saved here: another program
    // changed, replaced or deleted it.
    bool changedOnDisk() const;
    // Takes the file's current content (it must be readable text); empty string on success.
    QString reload();
    // Keeps the editor's text over another program's change: from now on it counts as
    // unsaved, and the next save writes it without asking.
    void keepMine();

Q_SIGNALS:
    void modificationChanged(bool modified);
    // The file or its name changed (load, New, bind, reset).
    void fileChanged();
    // Another program changed or deleted the file since it was loaded or saved here.
    void changedOnDiskDetected();
    // linesBroken() changed.
    void linesBrokenChanged(bool broken);
    // A save wrote a Latin-1 document as UTF-8, to hold `character`; `reread`: parts that were
    // UTF-8 already now show as the characters they stand for.
    void encodingChanged(const QString &character, bool reread);

private:
    EncodedDocument encoded(const QString &current) const;
    QString writeTo(const FileItem &target, const EncodedDocument &out) const;
    void setEditorText(const QString &text);
    void replaceEditorText(const QString &text);
    void setWholeText(const QString &wholeText, qsizetype longestLine);
    void adopt(const FileItem &file, DocumentFormat format, const QString &savedText,
               const QByteArray &savedBytes);
    void watch();
    void checkDisk();
    void scheduleRecoveryCopy();
    void writeRecoveryCopy();
    void dropRecoveryCopy();

    QPlainTextEdit *m_editor;
    TextMirror *m_mirror; // the editor's text, for taking it quickly
    RecoveryStore *m_recovery;
    FileItem m_file;
    DocumentFormat m_format;
    QString m_savedText; // the text as the file holds it ...
    QByteArray m_savedBytes; // ... and its bytes; null when unknown
    FileItem::Identity m_identity; // the file on disk when loaded or saved here
    bool m_reportedChange = false; // the current change on disk was already reported
    QFileSystemWatcher m_watcher;
    QTimer m_recoveryDelay;
    QString m_wholeText; // the text as read while the editor shows it broken; else null
    qsizetype m_longestLine = 0;
};
