#include "files/fileitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileItem::FileItem(const QString &path)
    : m_path(path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath()))
{ }

bool FileItem::liesWithin(const FileItem &folder) const
{
    if (isNull() || folder.isNull())
        return false;
    const QString real = QFileInfo(m_path).canonicalFilePath();
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty())
        return false;
    return real.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString FileItem::nativePath() const
{
    return QDir::toNativeSeparators(m_path);
}

QString FileItem::name() const
{
    return QFileInfo(m_path).fileName();
}

FileItem FileItem::parent() const
{
    if (isNull() || m_path == QLatin1String("/"))
        return {};
    return FileItem(QFileInfo(m_path).absolutePath());
}

FileItem FileItem::child(const QString &name) const
{
    if (isNull())
        return {};
    return FileItem(m_path + QLatin1Char('/') + name);
}

bool FileItem::exists() const
{
    return !isNull() && QFileInfo::exists(m_path);
}

QString shellQuote(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString FileItem::shellPath() const
{
    return shellQuote(m_path);
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes all of `bytes` to `fd` and, unless told not to, flushes them to the disk. Returns the
// errno, 0 on success.
int writeFully(int fd, const QByteArray &bytes, bool flush = true)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return !flush || ::fsync(fd) == 0 ? 0 : errno;
}

// The file that a write must change: a symbolic link's final target, so the link stays.
QString writeTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
        // A dangling link: its target is created where it points.
        return QDir::cleanPath(info.absoluteDir().absoluteFilePath(info.symLinkTarget()));
    }
    return path;
}

// The old content, kept in `folder` while the file is rewritten in place. Empty on failure.
QString makeSafetyCopy(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString copy = folder + QStringLiteral("/safety-") + QString::number(::getpid())
        + QLatin1Char('-') + QFileInfo(path).fileName().left(64);
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

QString writeInPlace(const QString &path, const QByteArray &bytes, const QString &safetyFolder)
{
    struct stat before;
    const bool known = ::stat(encoded(path).constData(), &before) == 0;
    const QString safety = makeSafetyCopy(path, safetyFolder);
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    int error = ::ftruncate(fd, 0) == 0 ? writeFully(fd, bytes) : errno;
    ::close(fd);
    if (error == 0) {
        if (!safety.isEmpty())
            QFile::remove(safety);
        return {};
    }
    // Put the old content back as far as the disk lets us; the copy stays when that fails.
    QString reason = systemError(error);
    if (!safety.isEmpty()) {
        QFile old(safety);
        const int back = ::open(encoded(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (back >= 0 && old.open(QIODevice::ReadOnly) && writeFully(back, old.readAll()) == 0) {
            QFile::remove(safety);
            // The file is again what it was, times included: nobody watching it (this
            // program's own document among them) takes the failed attempt for a change.
            if (known) {
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                (void)::futimens(back, times);
            }
        } else
            reason += QObject::tr(" (the previous content is kept in %1)")
                          .arg(QDir::toNativeSeparators(safety));
        if (back >= 0)
            ::close(back);
    }
    return reason;
}

} // namespace

unsigned fileCreationMask()
{
    // Read without changing it: umask(2) can only be read by setting it, which would race
    // with other threads creating files.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:"))
                return line.mid(6).trimmed().toUInt(nullptr, 8);
        }
    }
    return 022;
}

SaveAccess saveAccess(unsigned mode, unsigned owner, unsigned user, bool accessGrantsWrite)
{
    if (user == 0)
        return (mode & 0222) == 0 ? SaveAccess::ReadOnly : SaveAccess::Replace;
    if (!accessGrantsWrite)
        return SaveAccess::ReadOnly;
    return owner == user ? SaveAccess::Replace : SaveAccess::InPlace;
}

namespace {

// How a save treats the existing regular file described by `info` at `name`.
SaveAccess saveAccessOf(const QByteArray &name, const struct stat &info)
{
    return saveAccess(info.st_mode & 07777, info.st_uid, ::geteuid(),
                      ::access(name.constData(), W_OK) == 0);
}

} // namespace

bool FileItem::isReadOnly() const
{
    if (isNull())
        return false;
    const QByteArray name = encoded(writeTarget(m_path));
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return saveAccessOf(name, info) == SaveAccess::ReadOnly;
}

FileItem::Identity FileItem::identity() const
{
    struct stat info;
    if (isNull() || ::stat(encoded(m_path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec),
            quint64(info.st_ino), quint64(info.st_dev)};
}

FileItem::ReadResult FileItem::readAll() const
{
    struct stat info;
    if (isNull() || ::stat(encoded(m_path).constData(), &info) != 0)
        return {std::nullopt, systemError(isNull() ? ENOENT : errno)};
    if (S_ISDIR(info.st_mode))
        return {std::nullopt, QFile::tr("It is a folder.")};
    if (!S_ISREG(info.st_mode))
        return {std::nullopt, QFile::tr("It is not a regular file (a device, pipe or socket).")};
    if (info.st_size > kMaxReadSize) {
        return {std::nullopt,
                QFile::tr("It is too large (%1 MB; documents up to %2 MB can be opened).")
                    .arg(info.st_size / (1024 * 1024))
                    .arg(kMaxReadSize / (1024 * 1024))};
    }
    QFile file(m_path);
    // Binary on purpose: a text-mode read drops every carriage return. At most one byte more
    // than the limit, in case the file grows after the check.
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray bytes = file.read(kMaxReadSize + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    if (bytes.size() > kMaxReadSize)
        return {std::nullopt, QFile::tr("It grew too large while it was read.")};
    return {bytes, {}};
}

QString FileItem::writeAll(const QByteArray &bytes, const QString &safetyFolder) const
{
    if (isNull())
        return QFile::tr("No file name was given.");
    const QString target = writeTarget(m_path);
    const QByteArray targetName = encoded(target);
    struct stat old;
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return QFile::tr("It is a folder.");
    if (exists && !S_ISREG(old.st_mode))
        return QFile::tr("It is not a regular file (a device, pipe or socket).");
    const SaveAccess access = exists ? saveAccessOf(targetName, old) : SaveAccess::Replace;
    if (access == SaveAccess::ReadOnly)
        return QFile::tr("The file is read-only.");
    if (access == SaveAccess::InPlace || (exists && old.st_nlink > 1))
        return writeInPlace(target, bytes, safetyFolder);

    // A short staging name: the target's own name may already be near the 255-byte limit.
    const QString folder = QFileInfo(target).absolutePath();
    QByteArray staging = encoded(folder + QStringLiteral("/.qw-save-XXXXXX"));
    const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A writable file in a folder that takes no new file: write it where it is.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)
            && ::access(targetName.constData(), W_OK) == 0)
            return writeInPlace(target, bytes, safetyFolder);
        return systemError(error);
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(staging.constData());
        return systemError(error);
    };
    if (exists) {
        // As far as the process may: root keeps owner and group, a user the group; failing
        // both, the file becomes the user's own, as any new file would.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail(errno);
    } else {
        // What the shell or any editor gives a new file: 0666 less the umask.
        if (::fchmod(fd, 0666 & ~fileCreationMask()) != 0)
            return fail(errno);
    }
    if (const int error = writeFully(fd, bytes))
        return fail(error);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(staging.constData());
        return systemError(error);
    }
    if (::rename(staging.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(staging.constData());
        return systemError(error);
    }
    return {};
}

QString FileItem::writePrivate(const QByteArray &bytes, Flush flush) const
{
    if (isNull())
        return QFile::tr("No file name was given.");
    const QByteArray target = encoded(m_path);
    const QByteArray staging = target + ".new";
    const int fd = ::open(staging.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError(errno);
    int error = writeFully(fd, bytes, flush == Flush::ToDisk);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(staging.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(staging.constData());
        return systemError(error);
    }
    return {};
}
