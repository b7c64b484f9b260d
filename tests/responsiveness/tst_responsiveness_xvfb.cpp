#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
#include "xdotool.h"

// The real program, started as a user starts it, on an X server with a window manager, driven
// by keys sent with xdotool: typing right after Save reaches the file, and a slow converter
// never holds the window.
class TestResponsiveness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void typingRightAfterSaveIsKept();
    void closeDuringASlowConversion();
    void secondSaveSupersedesTheFirst();
    void quitDuringASlowConversion();
    void killedProgramTakesTheConverterWithIt();

private:
    // A copy of the program in a folder of its own, with `converter` as its multimarkdown, or
    // the converter of this build when `converter` is empty. The program finds its converter
    // beside its own executable.
    bool stageProgram(const QByteArray &converter = {});
    // Starts the program, opens `document` through File > Open and waits for its window.
    bool startWithDocument(const QString &document);
    // The common start of the slow-converter cases: the program staged with a converter that
    // sleeps for `seconds`, notes.md ("Start.\n") opened, `typed` typed at its end, Ctrl+S,
    // and the converter's child running. Returns the document's path; empty when a step failed.
    QString saveIntoASleepingConverter(const QByteArray &seconds, const QString &typed);
    quint32 waitForWindow(const QString &titlePattern, int ms = 30000);
    bool focusEditor();
    bool focusWindow(quint32 window);
    void type(const QString &text);
    void key(const QString &keys);
    QString logPath() const { return m_work->path() + QStringLiteral("/converter.log"); }

    std::unique_ptr<QTemporaryDir> m_work;
    QString m_docs;
    std::unique_ptr<xdo::Program> m_program;
    quint32 m_documentWindow = 0;
};

namespace {

const QString kBuildStage = QStringLiteral(QW_STAGE_DIR);

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)
            || !QFile::setPermissions(target, QFileInfo(source).permissions()))
            return false;
    }
    return true;
}

// The lines of the converter's log that start with `word`, e.g. "start 1234".
QList<QByteArray> logLines(const QString &log, const QByteArray &word)
{
    QList<QByteArray> found;
    for (const QByteArray &line : readBytes(log).split('\n')) {
        if (line.startsWith(word + ' '))
            found << line.mid(word.size() + 1);
    }
    return found;
}

// A converter that notes its start in the log with its process id, sleeps for `seconds` with
// a child of its own, then copies the document and notes its end.
QByteArray sleepingConverter(const QString &log, const QByteArray &seconds)
{
    const QByteArray quotedLog = "'" + QFile::encodeName(log) + "'";
    return "#!/bin/sh\n"
           "echo \"start $$\" >> "
        + quotedLog
        + "\n"
          "sleep "
        + seconds
        + " &\n"
          "echo \"child $!\" >> "
        + quotedLog
        + "\n"
          "wait\n"
          "cat \"$1\"\n"
          "echo \"end $$\" >> "
        + quotedLog + "\n";
}

} // namespace

void TestResponsiveness::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    QVERIFY2(QFile::exists(kBuildStage + QStringLiteral("/bin/quillweave")),
             qPrintable(kBuildStage));
}

void TestResponsiveness::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_docs = m_work->path() + QStringLiteral("/my documents");
    QVERIFY(QDir().mkpath(m_docs));
    m_documentWindow = 0;
    m_program = std::make_unique<xdo::Program>(m_work->path());
    m_program->environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                                  m_work->path() + QStringLiteral("/config"));
}

void TestResponsiveness::cleanup()
{
    m_program->reset();
    // Whatever converter a failed test left running goes too.
    for (const QByteArray &pid : logLines(logPath(), "start") + logLines(logPath(), "child"))
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), QString::fromLatin1(pid)});
}

bool TestResponsiveness::stageProgram(const QByteArray &converter)
{
    const QString stage = m_work->path() + QStringLiteral("/stage");
    if (!QDir().mkpath(stage + QStringLiteral("/bin"))
        || !QFile::copy(kBuildStage + QStringLiteral("/bin/quillweave"),
                        stage + QStringLiteral("/bin/quillweave"))
        || !copyTree(kBuildStage + QStringLiteral("/share"), stage + QStringLiteral("/share")))
        return false;
    if (converter.isEmpty())
        return copyTree(kBuildStage + QStringLiteral("/libexec"),
                        stage + QStringLiteral("/libexec"));
    const QString fake = stage + QStringLiteral("/libexec/quillweave/multimarkdown");
    return QDir().mkpath(QFileInfo(fake).path()) && writeBytes(fake, converter)
        && QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

quint32 TestResponsiveness::waitForWindow(const QString &titlePattern, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && m_program->state() == QProcess::Running) {
        const QByteArray found
            = xdo::run({"search", "--onlyvisible", "--pid", QString::number(m_program->processId()),
                        "--name", titlePattern});
        if (const quint32 window = found.split('\n').first().toUInt())
            return window;
        QTest::qWait(50);
    }
    return 0;
}

bool TestResponsiveness::startWithDocument(const QString &document)
{
    if (!m_program->start({}, m_work->path() + QStringLiteral("/stage/bin/quillweave")))
        return false;
    const quint32 welcome = waitForWindow(QStringLiteral("^Welcome"));
    if (!welcome)
        return false;
    if (!focusWindow(welcome))
        return false;
    key(QStringLiteral("ctrl+o"));
    // Qt's own open dialog starts with the keyboard in its file name field.
    const quint32 dialog = waitForWindow(QStringLiteral("^Open"));
    if (!dialog)
        return false;
    if (!focusWindow(dialog))
        return false;
    type(document);
    key(QStringLiteral("Return"));
    // The window may be mapped again while it settles (the preview's engine comes right after
    // the first paint): keys and checks go to the window that stays, the same for a second.
    const QString title = QRegularExpression::escape(QFileInfo(document).fileName());
    m_documentWindow = waitForWindow(title);
    QDeadlineTimer deadline(15000);
    for (int same = 0; m_documentWindow != 0 && same < 10 && !deadline.hasExpired();) {
        QTest::qWait(100);
        const quint32 now = waitForWindow(title);
        same = now == m_documentWindow ? same + 1 : 0;
        m_documentWindow = now;
    }
    return m_documentWindow != 0 && focusEditor();
}

QString TestResponsiveness::saveIntoASleepingConverter(const QByteArray &seconds,
                                                       const QString &typed)
{
    const QString doc = m_docs + QStringLiteral("/notes.md");
    if (!stageProgram(sleepingConverter(logPath(), seconds)) || !writeBytes(doc, "Start.\n")
        || !startWithDocument(doc))
        return {};
    key(QStringLiteral("ctrl+End"));
    type(typed);
    key(QStringLiteral("ctrl+s"));
    QDeadlineTimer deadline(30000);
    while (logLines(logPath(), "child").isEmpty()) {
        if (deadline.hasExpired()) {
            qWarning("the converter did not start: %s %s", readBytes(logPath()).constData(),
                     qPrintable(entries(m_docs).join(QLatin1Char(' '))));
            return {};
        }
        QTest::qWait(50);
    }
    return doc;
}

bool TestResponsiveness::focusEditor()
{
    return focusWindow(m_documentWindow);
}

bool TestResponsiveness::focusWindow(quint32 window)
{
    xdo::run({"windowfocus", "--sync", QString::number(window)});
    // Keys go only once the program itself holds the X input focus (a window of the same X
    // client): on a loaded machine the focus arrives late, and keys sent before it are lost.
    QDeadlineTimer deadline(10000);
    while (xdo::run({"getwindowfocus", "-f"}).toUInt() >> 21 != window >> 21) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    // A window just shown takes keys a moment after it has the focus (its field takes the
    // keyboard once the dialog has settled); the first keys typed before that were lost.
    QTest::qWait(300);
    return true;
}

void TestResponsiveness::type(const QString &text)
{
    xdo::run({"type", "--delay", "15", text});
}

void TestResponsiveness::key(const QString &keys)
{
    xdo::run({"key", keys});
}

void TestResponsiveness::typingRightAfterSaveIsKept()
{
    QVERIFY(stageProgram());
    const QString doc = m_docs + QStringLiteral("/notes.md");
    QVERIFY(writeBytes(doc, "Start.\n"));
    QVERIFY(startWithDocument(doc));

    // The first Save of the session also brings the web view up; the second finds it there.
    key(QStringLiteral("ctrl+End"));
    type(QStringLiteral(" one"));
    key(QStringLiteral("ctrl+s"));
    type(QStringLiteral(" typed at once after the first save"));
    key(QStringLiteral("ctrl+s"));
    type(QStringLiteral(" and after the second, finally"));
    key(QStringLiteral("ctrl+s"));
    const QByteArray expected
        = "Start.\n one typed at once after the first save and after the second, finally";
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(doc), expected, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(readBytes(m_docs + QStringLiteral("/notes.html")).contains("finally"),
                              readBytes(m_docs + QStringLiteral("/notes.html")).constData(), 60000);
    QTRY_COMPARE(entries(m_docs), (QStringList {"notes.html", "notes.md"}));
    // The web view came without re-creating the window: the X window is the one from before.
    QCOMPARE(waitForWindow(QStringLiteral("^notes\\.md")), m_documentWindow);
}

void TestResponsiveness::closeDuringASlowConversion()
{
    const QString doc = saveIntoASleepingConverter("300", QStringLiteral("abc"));
    QVERIFY(!doc.isEmpty());
    type(QStringLiteral("def"));
    key(QStringLiteral("ctrl+w"));
    // The unsaved "def" brings the save-changes alert; its default button is Save.
    QTRY_VERIFY_WITH_TIMEOUT(xdo::run({"getactivewindow"}).toUInt() != m_documentWindow, 10000);
    key(QStringLiteral("Return"));
    // The window answered while the converter would still sleep for minutes.
    QVERIFY(waitForWindow(QStringLiteral("^Welcome"), 20000) != 0);
    QCOMPARE(readBytes(doc), QByteArray("Start.\nabcdef"));
    const qint64 converter = logLines(logPath(), "start").first().toLongLong();
    const qint64 child = logLines(logPath(), "child").first().toLongLong();
    QTRY_VERIFY(processGone(converter));
    QTRY_VERIFY(processGone(child));
    QVERIFY(logLines(logPath(), "end").isEmpty());
    QCOMPARE(entries(m_docs), QStringList {"notes.md"});

    QSignalSpy finished(m_program.get(), &QProcess::finished);
    key(QStringLiteral("ctrl+q"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_program->exitCode(), 0);
}

void TestResponsiveness::secondSaveSupersedesTheFirst()
{
    const QString doc = saveIntoASleepingConverter("3", QStringLiteral(" first"));
    QVERIFY(!doc.isEmpty());
    type(QStringLiteral(" second"));
    key(QStringLiteral("ctrl+s"));
    QTRY_VERIFY_WITH_TIMEOUT(logLines(logPath(), "end").size() == 1, 30000);
    const QList<QByteArray> starts = logLines(logPath(), "start");
    QCOMPARE(starts.size(), 2);
    // The first run was stopped, the second one finished.
    QCOMPARE(logLines(logPath(), "end"), QList<QByteArray> {starts[1]});
    QTRY_VERIFY(processGone(starts[0].toLongLong()));
    QTRY_VERIFY(processGone(logLines(logPath(), "child").first().toLongLong()));
    QTRY_COMPARE(readBytes(m_docs + QStringLiteral("/notes.html")),
                 QByteArray("Start.\n first second"));
    QCOMPARE(readBytes(doc), QByteArray("Start.\n first second"));
    QTRY_COMPARE(entries(m_docs), (QStringList {"notes.html", "notes.md"}));
}

void TestResponsiveness::quitDuringASlowConversion()
{
    const QString doc = saveIntoASleepingConverter("300", QStringLiteral("abc"));
    QVERIFY(!doc.isEmpty());
    QSignalSpy finished(m_program.get(), &QProcess::finished);
    key(QStringLiteral("ctrl+q"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_program->exitCode(), 0);
    QCOMPARE(readBytes(doc), QByteArray("Start.\nabc"));
    QTRY_VERIFY(processGone(logLines(logPath(), "start").first().toLongLong()));
    QTRY_VERIFY(processGone(logLines(logPath(), "child").first().toLongLong()));
    QCOMPARE(entries(m_docs), QStringList {"notes.md"});
}

void TestResponsiveness::killedProgramTakesTheConverterWithIt()
{
    QVERIFY(!saveIntoASleepingConverter("300", QString()).isEmpty());
    m_program->kill();
    QVERIFY(m_program->waitForFinished(30000));
    // The converter dies with the program. Its staging file stays until a run in this folder
    // a day later removes it.
    QTRY_VERIFY(processGone(logLines(logPath(), "start").first().toLongLong()));
    QVERIFY(logLines(logPath(), "end").isEmpty());
}

QTEST_GUILESS_MAIN(TestResponsiveness)
#include "tst_responsiveness_xvfb.moc"
