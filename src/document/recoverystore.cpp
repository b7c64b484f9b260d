/*
 * Keeps a crash-recovery copy of an open document and finds copies left by programs that died.
 * Each store claims one copy name, made of the process id and a random hex number, guarded by a
 * lock file it holds while it lives. Writes and removals run in call order on one background
 * thread. A copy is a magic line, the percent-encoded document path, a blank line, then the text.
 * findOrphans() takes each copy whose lock it can get and parses that header back.
 */
#include "document/recoverystore.h"

#include "files/fileitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUrl>

namespace {

// sizeof counts the trailing NUL as well as the 13 characters, hence the "- 1" when the header is
// read.
constexpr char kMagic[] = "QWRECOVERY 1\n";
const QString kSuffix = QStringLiteral(".recovery");

QString lockPathFor(const QString &copyPath)
{
    return copyPath + QStringLiteral(".lock");
}

} // namespace

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(folder), m_writer(std::make_unique<QThreadPool>())
{
    // A single thread keeps writes and removals in the order they were asked for, so a remove()
    // after a write() deletes the written copy.
    m_writer->setMaxThreadCount(1);
    // -1 keeps the thread alive instead of letting it expire while idle.
    m_writer->setExpiryTimeout(-1);
}

RecoveryStore::~RecoveryStore()
{
    m_writer->waitForDone();
}

QString RecoveryStore::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as are unset and empty ones.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillweave");
}

bool RecoveryStore::ensureOwnCopyName()
{
    // The name is claimed once per store, and later writes reuse it.
    if (m_lock)
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = m_folder + QLatin1Char('/')
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QString::number(QRandomGenerator::global()->generate(), 16) + kSuffix;
    auto lock = std::make_unique<QLockFile>(lockPathFor(path));
    // tryLock(0) fails at once rather than waiting. On failure m_lock stays null, so the next
    // write tries a new random name.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_copyPath = path;
    m_lock = std::move(lock);
    return true;
}

void RecoveryStore::write(const QString &documentPath, const QByteArray &bytes)
{
    write(documentPath, [bytes] { return bytes; });
}

void RecoveryStore::write(const QString &documentPath, std::function<QByteArray()> makeBytes)
{
    // Without a locked name the write is dropped and nothing tells the caller.
    if (!ensureOwnCopyName())
        return;
    QByteArray header = kMagic;
    // A newline in the path is percent-encoded, so the path cannot end the header early; only "/"
    // is left as it is.
    header += QUrl::toPercentEncoding(documentPath, "/");
    header += "\n\n";
    m_writer->start(
        [path = m_copyPath, header = std::move(header), makeBytes = std::move(makeBytes)] {
            FileItem(path).writePrivate(header + makeBytes(), FileItem::Flush::ToDisk);
        });
}

void RecoveryStore::remove()
{
    if (m_copyPath.isEmpty())
        return;
    // The removal is queued behind pending writes, and the lock file stays.
    m_writer->start([path = m_copyPath] { QFile::remove(path); });
}

void RecoveryStore::flush()
{
    m_writer->waitForDone();
}

QList<RecoveryStore::Orphan> RecoveryStore::findOrphans(const QString &folder)
{
    QList<Orphan> found;
    const QFileInfoList copies
        = QDir(folder).entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : copies) {
        QLockFile lock(lockPathFor(info.filePath()));
        lock.setStaleLockTime(0); // only a lock whose program is gone is stale
        if (!lock.tryLock(0))
            continue; // its program still runs
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        const qsizetype headerEnd = data.indexOf("\n\n");
        if (!data.startsWith(kMagic) || headerEnd < 0)
            continue;
        // The path starts at offset 13 and runs to headerEnd. For "QWRECOVERY 1\n/a\n\n",
        // headerEnd is 15, which gives mid(13, 2) = "/a".
        const QByteArray encodedPath
            = data.mid(qsizetype(sizeof kMagic) - 1, headerEnd - qsizetype(sizeof kMagic) + 1);
        found.append({info.filePath(), QUrl::fromPercentEncoding(encodedPath), info.lastModified(),
                      data.mid(headerEnd + 2)});
    }
    return found;
}

void RecoveryStore::discard(const Orphan &orphan)
{
    // The lock file goes too, so the copy is not offered again.
    QFile::remove(orphan.copyPath);
    QFile::remove(lockPathFor(orphan.copyPath));
}
