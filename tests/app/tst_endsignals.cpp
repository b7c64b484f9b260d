/*
 * Tests the removal of the live preview's private folders, named "quillweave-live-<pid>-<suffix>".
 * The table-driven test builds one candidate entry in a scratch folder and calls
 * removeStalePrivateFolders directly; only a real folder whose id names a process that has ended
 * counts as removed. The signal test starts the staged program with a scratch home and runtime
 * folder, waits for its own private folder, ends it with a signal and checks that the folder is
 * gone and the settings were saved. initTestCase must run first, since both tests need the id of a
 * process that has ended.
 */
#include "document/privatefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// The live preview's private folder does not outlive its program: a program asked to end by a
// signal removes it as a quit does, and a start removes those that killed programs left.
class TestEndSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void staleFoldersAreRemoved_data();
    void staleFoldersAreRemoved();
    void signalEndsTheProgramInOrder_data();
    void signalEndsTheProgramInOrder();

private:
    // Set by initTestCase and shared by every test as the id of a dead owner.
    qint64 m_gonePid = 0; // a process that has ended
};

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names of the private folders in `root` made by process `pid`.
QStringList foldersOf(const QString &root, qint64 pid)
{
    // The id is part of the pattern, so folders of other processes never match.
    return QDir(root).entryList({QStringLiteral("quillweave-live-%1-*").arg(pid)},
                                QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

void TestEndSignals::initTestCase()
{
    // A shell that says its own process id and ends.
    QProcess shell;
    // `$$` is the shell's own process id, and the shell has ended by the time it is read.
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(shell.waitForFinished(-1));
    m_gonePid = shell.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(m_gonePid > 0);
    // A failing kill with signal 0 confirms that no process holds this id now.
    QVERIFY(::kill(static_cast<pid_t>(m_gonePid), 0) != 0);
}

void TestEndSignals::staleFoldersAreRemoved_data()
{
    QTest::addColumn<QString>("name"); // "%1" is the process id
    QTest::addColumn<QString>("kind"); // "folder", "link" (to a folder elsewhere), "file"
    QTest::addColumn<QString>("process"); // "gone", "running": whose id is in the name
    QTest::addColumn<bool>("removed");
    const QString live = QStringLiteral("quillweave-live-%1-Ab12Cd");
    QTest::newRow("folder of a process that is gone") << live << "folder"
                                                      << "gone" << true;
    QTest::newRow("folder of a running process") << live << "folder"
                                                 << "running" << false;
    QTest::newRow("link named as a gone process's folder") << live << "link"
                                                           << "gone" << false;
    QTest::newRow("file named as a gone process's folder") << live << "file"
                                                           << "gone" << false;
    QTest::newRow("name without a process id")
        << QStringLiteral("quillweave-live-Ab12Cd") << "folder"
        << "gone" << false;
    // Twenty digits exceed the largest qint64, about 9.2 × 10^18, so the id cannot be parsed and
    // the folder stays.
    QTest::newRow("process id out of range")
        << QStringLiteral("quillweave-live-99999999999999999999-Ab12Cd") << "folder"
        << "gone" << false;
    QTest::newRow("negative process id") << QStringLiteral("quillweave-live--1-Ab12Cd") << "folder"
                                         << "gone" << false;
    QTest::newRow("another program's folder") << QStringLiteral("other-live-%1-Ab12Cd") << "folder"
                                              << "gone" << false;
}

void TestEndSignals::staleFoldersAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, process);
    QFETCH(bool, removed);
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    QVERIFY(root.isValid() && elsewhere.isValid());
    // "running" uses this test's own id, a process that is certainly alive.
    const qint64 pid = process == u"gone" ? m_gonePid : QCoreApplication::applicationPid();
    if (name.contains(QLatin1String("%1")))
        name = name.arg(pid);
    const QString path = root.filePath(name);
    const QString precious = elsewhere.filePath(QStringLiteral("precious.md"));
    QVERIFY(writeFile(precious, "keep me"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
        QVERIFY(writeFile(path + QStringLiteral("/text.md"), "private"));
        // A link inside a stale folder goes with it; what it points to stays.
        QVERIFY(QFile::link(elsewhere.path(), path + QStringLiteral("/outside")));
    } else if (kind == u"link") {
        QVERIFY(QFile::link(elsewhere.path(), path));
    } else {
        QVERIFY(writeFile(path, "a file"));
    }

    // At most one entry exists in `root`, so the count is 1 or 0.
    QCOMPARE(removeStalePrivateFolders(root.path()), removed ? 1 : 0);
    // exists() follows links and is false for a dangling one, so isSymLink() also reports a link
    // that is still there.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    // "keep me" is 7 bytes; any other size means removal reached the file through a link.
    QCOMPARE(QFile(precious).size(), qint64(7));
}

void TestEndSignals::signalEndsTheProgramInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestEndSignals::signalEndsTheProgramInOrder()
{
    QFETCH(int, signalNumber);
    const QString program = QStringLiteral(QW_STAGE_DIR "/bin/quillweave");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString run = home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(run));
    // The runtime folder is made owner-only.
    QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    // Turns on Preview While Typing, so opening notes.md makes the program's own private folder.
    QVERIFY(writeFile(home.filePath(QStringLiteral(".config/Quillweave.live")), "on\n"));
    QVERIFY(writeFile(home.filePath(QStringLiteral("notes.md")), "# Notes\n\nText.\n"));
    // A folder a killed program left behind.
    const QString stale = run + QStringLiteral("/quillweave-live-%1-Zz99Yy").arg(m_gonePid);
    QVERIFY(QDir().mkdir(stale));

    QProcess quillweave;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME is redirected and the XDG folder variables are removed, so configuration falls back to
    // home/.config; XDG_RUNTIME_DIR points at `run`, where the private folders are made.
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_STATE_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // offscreen needs no display, and this variable switches off Qt WebEngine's sandbox for the
    // preview.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    quillweave.setProcessEnvironment(env);
    // The child's output goes straight to the test log.
    quillweave.setProcessChannelMode(QProcess::ForwardedChannels);
    quillweave.setWorkingDirectory(home.path());
    quillweave.start(program, {QStringLiteral("notes.md")});
    QVERIFY(quillweave.waitForStarted(-1));
    const qint64 pid = quillweave.processId();

    // The start removed the stale folder; Preview While Typing made the program's own.
    QTRY_VERIFY_WITH_TIMEOUT(!foldersOf(run, pid).isEmpty(), 60000);
    // The start removed the folder named after the ended process.
    QVERIFY(!QFileInfo::exists(stale));

    // The spy is made before the signal is sent, so a fast exit is not missed.
    QSignalSpy finished(&quillweave, &QProcess::finished);
    QCOMPARE(::kill(static_cast<pid_t>(pid), signalNumber), 0);
    QVERIFY(finished.wait(60000));
    // A normal exit with code 0 shows the signal was handled as a quit, not left to kill the
    // process.
    QCOMPARE(quillweave.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillweave.exitCode(), 0);
    // The program's own private folder went with it.
    QCOMPARE(foldersOf(run, pid), QStringList());
    // Quitting wrote the settings, as a quit from the menu does.
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/Quillweave.prefs"))));
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_endsignals.moc"
