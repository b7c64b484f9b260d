#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// Points HOME at a temporary folder for the rest of the run, so that the settings file lives
// there and never in the real home (the test mode of QStandardPaths alone would still use
// ~/.qttest, shared by every test program running at the same time).
class IsolatedHome
{
public:
    // Call from initTestCase(); fails the test when the configuration folder is not inside.
    bool enter()
    {
        if (!m_home.isValid())
            return false;
        qputenv("HOME", QFile::encodeName(m_home.path()));
        const QString config
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return config.startsWith(m_home.path() + QLatin1Char('/'));
    }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};

// Collects what is written to standard error (file descriptor 2) while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file.open())
            ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    // Stops collecting and returns everything written meanwhile.
    QByteArray finish()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
