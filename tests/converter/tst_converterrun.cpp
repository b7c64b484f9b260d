/*
 * Drives ConverterRun with small shell scripts installed as the multimarkdown converter below a
 * temporary base folder, then checks the finished signal, the staging file, the target and the
 * listing of the document folder. init gives each test function its own document folder holding
 * notes.md, plus an emptied pids folder. installConverter has to run before start, because its
 * returned base folder is what start takes. Scripts leave their process ids as files in the pids
 * folder, and the test reads these to see that ending a run kills the converter and its background
 * child.
 */
#include "converter/converterrun.h"
#include "filefixtures.h"
#include "files/fileitem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// ConverterRun against fake converters in a base folder of the test's own: a run returns to the
// event loop at once, reports honestly, and leaves neither processes nor files behind when it is
// stopped, destroyed or superseded.
class TestConverterRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startReturnsAtOnceAndFinishesOnce();
    void failureKeepsTargetAndErrorText_data();
    void failureKeepsTargetAndErrorText();
    void stopEndsShellConverterAndItsChildren_data();
    void stopEndsShellConverterAndItsChildren();
    void newStartSupersedesTheRunningOne();
    void documentFolderReachesTheConverterAsOneWord();
    void cannotStartInAMissingFolder();
    void staleStagingFilesGo();

private:
    // Installs `script` as the converter below a fresh base folder; the body may use @PIDS@,
    // a folder where it can leave its process ids.
    FileItem installConverter(const QByteArray &script);
    // Lives under m_root, not m_base, so replacing the converter keeps it; init empties and
    // recreates it before each function.
    QString pidFolder() const { return m_root.path() + QStringLiteral("/pids"); }

    // Held by pointer so installConverter can replace the base folder; the reset deletes the
    // previous base and its converter.
    std::unique_ptr<QTemporaryDir> m_base;
    // Outlives every test function; holds the document folders, the pids folder and marker files
    // such as go and quick.
    QTemporaryDir m_root;
    // Named after the current test function and containing a space, so each function works in a
    // folder of its own.
    QString m_folder;
    // notes.md holding "# Notes\n"; converters that cat "$1" must produce exactly these bytes.
    FileItem m_input;
};

namespace {

// Written into an existing target before a failing or stopped run; comparing the target with it
// afterwards shows the target was left as it was.
constexpr char kOld[] = "the page from the last good run\n";

// The scheduling niceness of a process, from /proc.
int niceOf(qint64 pid)
{
    // A process that has exited has no stat file, so the open fails and -100 comes back.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -100;
    const QByteArray line = stat.readAll();
    // After "pid (name) ": state is the 3rd field, nice the 19th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Cutting after the last ')' keeps a process name containing spaces or parentheses from
    // shifting the fields; the list then begins at the state (field 3), so nice (field 19) is
    // index 16. Every failure gives -100, below the lowest real niceness of -20.
    return fields.size() > 16 ? fields[16].toInt() : -100;
}

qint64 readPid(const QString &path)
{
    // trimmed drops the newline echo wrote; empty text converts to 0.
    return readBytes(path).trimmed().toLongLong();
}

// A converter that writes part of a page, starts a child of its own, and waits for it.
const QByteArray kSleeper = "#!/bin/sh\n"
                            "printf 'half a page'\n"
                            "sleep 300 &\n"
                            "echo $! > '@PIDS@/child.tmp' && mv '@PIDS@/child.tmp' '@PIDS@/child'\n"
                            "echo $$ > '@PIDS@/converter.tmp' && mv '@PIDS@/converter.tmp' "
                            "'@PIDS@/converter'\n"
                            "wait\n";

} // namespace

// Runs before every test function. Removing the pids folder first discards pid files an earlier
// function left, so the waits for converter and child only see files from this function's run.
void TestConverterRun::init()
{
    QVERIFY(m_root.isValid());
    m_folder = m_root.path() + QStringLiteral("/doc folder %1").arg(QTest::currentTestFunction());
    QDir(pidFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder) && QDir().mkpath(pidFolder()));
    m_input = FileItem(m_folder + QStringLiteral("/notes.md"));
    QVERIFY(writeBytes(m_input.path(), "# Notes\n"));
}

// Writes the script to libexec/quillweave/multimarkdown below a fresh base folder, makes it
// executable for the owner only, and returns that base folder. A failed step only logs a warning;
// the base is returned regardless.
FileItem TestConverterRun::installConverter(const QByteArray &script)
{
    // Replacing the pointer deletes the previous base folder before the new one is created.
    m_base = std::make_unique<QTemporaryDir>();
    const QString path = m_base->path() + QStringLiteral("/libexec/quillweave/multimarkdown");
    QByteArray text = script;
    // Each @PIDS@ becomes the pids folder in the file-system encoding.
    text.replace("@PIDS@", QFile::encodeName(pidFolder()));
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeBytes(path, text)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qWarning() << "cannot install" << path;
    return FileItem(m_base->path());
}

void TestConverterRun::startReturnsAtOnceAndFinishesOnce()
{
    // The converter waits for the test to let it go, so start() cannot have waited for it.
    const QString go = m_root.path() + QStringLiteral("/go");
    const FileItem base = installConverter("#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(go)
                                           + "' ]; do sleep 0.02; done\n"
                                             "echo 'a warning' >&2\ncat \"$1\"\n");
    const FileItem output(m_folder + QStringLiteral("/notes.html"));
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    run.start(base, TargetFormat::Html, m_input, output);
    // While the script loops waiting for go, the run counts as running, a staging file exists in
    // the target's folder, and the target is still absent.
    QVERIFY(run.isRunning());
    QVERIFY(run.stagingFile().exists());
    QCOMPARE(run.stagingFile().parent(), output.parent());
    QVERIFY(!output.exists());

    // Creating go ends the loop; the script then writes a warning to standard error and copies its
    // first argument, the input, to standard output.
    QVERIFY(writeBytes(go, {}));
    QVERIFY(finished.wait(10000));
    const auto result = finished.takeFirst().first().value<ConverterResult>();
    QVERIFY2(result.ok, qPrintable(result.errorText));
    // A successful run still passes on what the converter wrote to standard error.
    QCOMPARE(result.errorText.trimmed(), QStringLiteral("a warning"));
    QVERIFY(!run.isRunning());
    QCOMPARE(readBytes(output.path()), QByteArray("# Notes\n"));
    // Only the input and the target are left: no staging file remains.
    QCOMPARE(entries(m_folder), (QStringList {"notes.html", "notes.md"}));
    // Letting queued events run shows that no second finished signal follows the first.
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 0);
}

// Each row fails in a different way; expectedStart is how the error text must begin, and truncated
// says whether the note about error bytes that were not kept must appear.
void TestConverterRun::failureKeepsTargetAndErrorText_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<bool>("truncated");

    QTest::newRow("fails with a message")
        << QByteArray("#!/bin/sh\nprintf 'half'\necho 'fake: cannot go on' >&2\nexit 3\n")
        << "fake: cannot go on" << false;
    QTest::newRow("fails silently")
        << QByteArray("#!/bin/sh\nexit 4\n") << "The converter failed (exit status 4)." << false;
    QTest::newRow("killed by a signal")
        << QByteArray("#!/bin/sh\necho 'dying' >&2\nkill -SEGV $$\n")
        << "The converter stopped unexpectedly." << false;
    // Megabytes of error text are kept only up to the limit, and the rest is counted.
    QTest::newRow("floods standard error")
        << QByteArray("#!/bin/sh\necho 'first line of the flood' >&2\n"
                      "i=0; while [ $i -lt 3000 ]; do\n"
                      "  printf '%0999d\\n' $i >&2; i=$((i+1))\ndone\nexit 1\n")
        << "first line of the flood" << true;
}

void TestConverterRun::failureKeepsTargetAndErrorText()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, expectedStart);
    QFETCH(bool, truncated);

    const FileItem base = installConverter(script);
    const FileItem output(m_folder + QStringLiteral("/notes.html"));
    // An existing target is written first, so the test can see afterwards that the failure did not
    // replace it.
    QVERIFY(writeBytes(output.path(), kOld));
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    run.start(base, TargetFormat::Html, m_input, output);
    QVERIFY(finished.wait(30000));
    // The first argument of the first signal carries the ConverterResult inside a QVariant.
    const auto result = finished.first().first().value<ConverterResult>();
    QVERIFY(!result.ok);
    QVERIFY2(result.errorText.startsWith(expectedStart), qPrintable(result.errorText.left(300)));
    QCOMPARE(result.errorText.contains(QLatin1String("bytes of error output were not kept")),
             truncated);
    // The flood row writes 3000 lines of 999 digits plus a newline, about 3,000,000 bytes; the
    // kept text must still stay below kErrorTextLimit plus 200.
    QVERIFY(result.errorText.size() < ConverterRun::kErrorTextLimit + 200);
    QCOMPARE(readBytes(output.path()), QByteArray(kOld));
    QCOMPARE(entries(m_folder), (QStringList {"notes.html", "notes.md"}));
}

// Stopping a live run and destroying it while it runs must leave the same state behind.
void TestConverterRun::stopEndsShellConverterAndItsChildren_data()
{
    QTest::addColumn<bool>("byDestructor");
    QTest::newRow("stop()") << false;
    QTest::newRow("destroyed while running") << true;
}

void TestConverterRun::stopEndsShellConverterAndItsChildren()
{
    QFETCH(bool, byDestructor);

    // kSleeper prints half a page, starts a 300-second sleep in the background, and records the
    // sleep's pid and its own; each pid goes to a .tmp file that is then renamed, so a waiting
    // test never reads a half-written pid.
    const FileItem base = installConverter(kSleeper);
    const FileItem output(m_folder + QStringLiteral("/notes.html"));
    QVERIFY(writeBytes(output.path(), kOld));
    auto run = std::make_unique<ConverterRun>();
    QSignalSpy finished(run.get(), &ConverterRun::finished);
    run->start(base, TargetFormat::Html, m_input, output);
    const FileItem staging = run->stagingFile();
    // processId is the run's process; the comparison with the pid the script recorded shows that
    // process is the converter itself.
    const qint64 shell = run->processId();
    QVERIFY(shell > 0);
    // The script writes child before converter, so once converter appears the child's pid is in
    // place; the longer timeout covers a slow first start.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFolder() + QStringLiteral("/converter")), 10000);
    QTRY_VERIFY(QFile::exists(pidFolder() + QStringLiteral("/child")));
    const qint64 converter = readPid(pidFolder() + QStringLiteral("/converter"));
    const qint64 child = readPid(pidFolder() + QStringLiteral("/child"));
    // exec: the converter took over the shell's process.
    QCOMPARE(converter, shell);
    QVERIFY(!processGone(child));
    // Background work: its priority is below the program's own.
    QCOMPARE(niceOf(converter), niceOf(QCoreApplication::applicationPid()) + 5);
    // The staging file already holds part of a page, so ending the run has to discard written
    // bytes, not just an empty file.
    QCOMPARE(readBytes(staging.path()), QByteArray("half a page"));

    // Both ways remove the staging file before returning; the processes may take a moment to exit,
    // hence the QTRY waits below.
    if (byDestructor) {
        run.reset();
    } else {
        run->stop();
        QVERIFY(!run->isRunning());
    }
    QVERIFY(!staging.exists());
    QTRY_VERIFY(processGone(converter));
    QTRY_VERIFY(processGone(child));
    QCOMPARE(readBytes(output.path()), QByteArray(kOld));
    QCOMPARE(entries(m_folder), (QStringList {"notes.html", "notes.md"}));
    QCoreApplication::processEvents();
    // A stopped or destroyed run emits no finished signal, even after queued events have run.
    QCOMPARE(finished.size(), 0);
}

void TestConverterRun::newStartSupersedesTheRunningOne()
{
    // The first run sleeps; the second sees the file it should convert and copies it at once.
    const QString quick = m_folder + QStringLiteral("/quick");
    QByteArray script = kSleeper;
    // The check goes right after the #! line, so a run that finds quick copies its input and exits
    // before any kSleeper line runs; the first run starts before quick exists and sleeps.
    script.insert(script.indexOf('\n') + 1,
                  "[ -e '" + QFile::encodeName(quick) + "' ] && { cat \"$1\"; exit 0; }\n");
    const FileItem base = installConverter(script);
    const FileItem output(m_folder + QStringLiteral("/notes.html"));
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    run.start(base, TargetFormat::Html, m_input, output);
    const FileItem firstStaging = run.stagingFile();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFolder() + QStringLiteral("/child")), 10000);
    const qint64 firstConverter = readPid(pidFolder() + QStringLiteral("/converter"));
    const qint64 firstChild = readPid(pidFolder() + QStringLiteral("/child"));

    QVERIFY(writeBytes(m_input.path(), "# Newest text\n"));
    QVERIFY(writeBytes(quick, {}));
    // This start comes while the first run still sleeps; before returning it has removed the first
    // run's staging file.
    run.start(base, TargetFormat::Html, m_input, output);
    QVERIFY(!firstStaging.exists());
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().first().value<ConverterResult>().ok);
    QCOMPARE(readBytes(output.path()), QByteArray("# Newest text\n"));
    QTRY_VERIFY(processGone(firstConverter));
    QTRY_VERIFY(processGone(firstChild));
    QCoreApplication::processEvents();
    // Only the second run reports; the superseded run emits nothing.
    QCOMPARE(finished.size(), 1);
    // quick is the test's own marker file, so it appears in the listing.
    QCOMPARE(entries(m_folder), (QStringList {"notes.html", "notes.md", "quick"}));
}

void TestConverterRun::documentFolderReachesTheConverterAsOneWord()
{
    // The converter prints the words it was given, each ended by a NUL.
    const FileItem base = installConverter("#!/bin/sh\nprintf '%s\\0' \"$@\"\n");
    // A folder name holding a quote, a command substitution, a semicolon and a newline; if any
    // shell split or evaluated it, touch would create canary in m_root or the working folder.
    const QString folder = m_root.path() + QStringLiteral("/it's $(touch canary); a\nb");
    QVERIFY(QDir().mkpath(folder));
    const FileItem output(m_folder + QStringLiteral("/notes.html"));
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    run.start(base, TargetFormat::Html, m_input, output, false, FileItem(folder));
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().first().value<ConverterResult>().ok);
    // Expected output: --folder, the folder and the input path, each ended by a NUL, so exactly
    // three words arrive and the folder is one word.
    QCOMPARE(readBytes(output.path()),
             QByteArray("--folder") + '\0' + QFile::encodeName(folder) + '\0'
                 + QFile::encodeName(m_input.path()) + '\0');
    QVERIFY(!QFile::exists(m_root.path() + QStringLiteral("/canary")));
    QVERIFY(!QFile::exists(QStringLiteral("canary")));
}

void TestConverterRun::cannotStartInAMissingFolder()
{
    const FileItem base = installConverter("#!/bin/sh\ncat \"$1\"\n");
    const FileItem missing(m_folder + QStringLiteral("/not there"));
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    // The target's parent folder does not exist.
    run.start(base, TargetFormat::Html, m_input, missing.child(QStringLiteral("notes.html")));
    // Reported from the event loop, not inside start().
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(10000));
    const auto result = finished.first().first().value<ConverterResult>();
    QVERIFY(!result.ok);
    // The error text names the missing folder in its native form.
    QVERIFY2(result.errorText.contains(missing.nativePath()), qPrintable(result.errorText));
    // Starting does not create the missing folder.
    QVERIFY(!missing.exists());
}

void TestConverterRun::staleStagingFilesGo()
{
    // Backdates a file's modification time by the given seconds; false if the file cannot be
    // opened or its time cannot be set.
    const auto age = [](const QString &path, qint64 seconds) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                                QFileDevice::FileModificationTime);
    };
    // Only the hidden .notes.html.qw-staging- name counts as a staging file; oldOther lacks
    // qw-staging and oldVisible lacks the leading dot, so both must survive despite their age.
    const QString oldStaging = m_folder + QStringLiteral("/.notes.html.qw-staging-Ab12Cd");
    const QString freshStaging = m_folder + QStringLiteral("/.notes.html.qw-staging-Xy34Zw");
    const QString oldOther = m_folder + QStringLiteral("/.notes.html.Ab12Cd");
    const QString oldVisible = m_folder + QStringLiteral("/notes.html.qw-staging-Ab12Cd");
    for (const QString &path : {oldStaging, freshStaging, oldOther, oldVisible})
        QVERIFY(writeBytes(path, "x"));
    // Two days for the old files against one hour for the fresh one: whatever the cut-off for
    // stale, it lies between the two.
    for (const QString &path : {oldStaging, oldOther, oldVisible})
        QVERIFY(age(path, 2 * 24 * 60 * 60));
    QVERIFY(age(freshStaging, 60 * 60));

    const FileItem base = installConverter("#!/bin/sh\ncat \"$1\"\n");
    ConverterRun run;
    QSignalSpy finished(&run, &ConverterRun::finished);
    run.start(base, TargetFormat::Html, m_input,
              FileItem(m_folder + QStringLiteral("/notes.html")));
    QVERIFY(finished.wait(10000));
    // One run in the folder is enough for the old staging file to be gone, while the fresh one and
    // the other names stay.
    QVERIFY(!QFile::exists(oldStaging));
    for (const QString &path : {freshStaging, oldOther, oldVisible})
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

QTEST_GUILESS_MAIN(TestConverterRun)
#include "tst_converterrun.moc"
