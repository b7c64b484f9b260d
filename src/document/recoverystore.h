#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QThreadPool;

// Copies of unsaved text, kept while a document has changes that are not on disk, so that a
// crash, a kill or a power cut loses nothing. One copy per running program, in a private
// folder (0700, files 0600); each copy is held by a lock file of its program, so a copy whose
// program is gone is an orphan that the next start offers back.
//
// A copy is the bytes that saving would write to the document file (its encoding and line
// ends included), after a small header:
//   "QWRECOVERY 1\n" <document path, percent-encoded, or empty> "\n\n" <bytes>
class RecoveryStore
{
public:
    // `folder` is made when the first copy is written.
    explicit RecoveryStore(const QString &folder);
    ~RecoveryStore(); // waits for a write under way

    // Writes (replaces) this program's copy on a worker thread: never blocks the caller beyond
    // handing the bytes over.
    void write(const QString &documentPath, const QByteArray &bytes);
    // The same with the bytes made by `makeBytes` on the worker thread too, for text whose
    // encoding takes time. `makeBytes` must own what it reads.
    void write(const QString &documentPath, std::function<QByteArray()> makeBytes);
    // Removes this program's copy, after any write handed over before.
    void remove();
    // Blocks until the writes handed over are on disk.
    void flush();

    QString folder() const { return m_folder; }

    struct Orphan
    {
        QString copyPath;
        QString documentPath; // empty: the document had no file yet
        QDateTime saved;
        QByteArray bytes;
    };
    // The copies in `folder` whose program no longer runs, newest first.
    static QList<Orphan> findOrphans(const QString &folder);
    static void discard(const Orphan &orphan);

    // $XDG_STATE_HOME/quillweave, or ~/.local/state/quillweave.
    static QString defaultFolder();

private:
    bool ensureOwnCopyName();

    QString m_folder;
    QString m_copyPath; // set when the first copy is written
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QThreadPool> m_writer; // one thread: writes land in order
};
