#pragma once

// Places in the file system where writing fails, for tests of the failure paths. Root writes
// through file permissions, so a read-only place is made with the immutable attribute (ext4
// and most others) and a full disk with a tiny tmpfs; where the machine does not allow that,
// the test is skipped with the reason.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace hostilefs {

inline bool run(const QString &program, const QStringList &arguments, QString *error = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QLatin1String(": ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

// Makes `path` (a file or a folder) refuse every change, also to root; undone on destruction.
class ReadOnly
{
public:
    explicit ReadOnly(const QString &path) : m_path(path)
    {
        if (geteuid() != 0) {
            m_mode = QFile::permissions(path);
            m_ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            if (!m_ok)
                m_error = QStringLiteral("chmod failed");
        } else {
            m_immutable = true;
            m_ok = run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}, &m_error);
        }
    }
    ~ReadOnly()
    {
        if (!m_ok)
            return;
        if (m_immutable)
            run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        else
            QFile::setPermissions(m_path, m_mode);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    QFile::Permissions m_mode;
    bool m_ok = false;
    bool m_immutable = false;
};

// A folder on a file system of `kilobytes` size, mounted for the object's lifetime.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes)
    {
        m_ok = m_dir.isValid()
            && run(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"),
                    m_dir.path()},
                   &m_error);
    }
    ~SmallDisk()
    {
        if (m_ok)
            run(QStringLiteral("umount"), {m_dir.path()});
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }

    // Fills the disk to the last block.
    void fill()
    {
        QFile filler(m_dir.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        // Byte by byte into the last partial block.
        while (filler.write("x", 1) == 1 && filler.flush()) { }
    }

private:
    QTemporaryDir m_dir;
    QString m_error;
    bool m_ok = false;
};

} // namespace hostilefs
