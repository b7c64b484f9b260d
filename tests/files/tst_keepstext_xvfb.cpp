#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program on a desktop with a window manager, driven by keys as a user drives it:
// the close box on a document with unsaved text, Escape on the save-changes alert, and the
// window and its text are still there.
class TestKeepsText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void escapeOnTheAlertKeepsTheText();
    void killedProgramOffersTheTextAtNextStart();
};

namespace {

const QString kProgram = QStringLiteral(QW_STAGE_DIR "/bin/quillweave");

QByteArray xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return tool.readAllStandardOutput().trimmed();
}

// The first visible window whose title matches `pattern` (a regular expression), waiting up to
// 30 s; 0 when none came.
quint32 waitForWindow(const QString &pattern, const QProcess &program)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        const QByteArray found = xdotool({"search", "--onlyvisible", "--name", pattern});
        if (const quint32 window = found.split('\n').first().toUInt())
            return window;
        QTest::qWait(100);
    }
    return 0;
}

// Focuses `window` and sends it keys; the window manager routes them as for a user.
// A visible window of the program other than `known`, waiting up to 30 s; 0 when none came.
quint32 waitForOtherWindow(const QProcess &program, const QList<quint32> &known)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        const QList<QByteArray> found
            = xdotool({"search", "--onlyvisible", "--pid", QString::number(program.processId()),
                       "--name", "."})
                  .split('\n');
        for (const QByteArray &line : found) {
            if (const quint32 window = line.toUInt(); window && !known.contains(window))
                return window;
        }
        QTest::qWait(100);
    }
    return 0;
}

void keys(quint32 window, const QStringList &keyNames)
{
    xdotool({"windowactivate", "--sync", QString::number(window)});
    xdotool(QStringList {"key", "--clearmodifiers", "--delay", "50"} + keyNames);
}

void type(quint32 window, const QString &text)
{
    xdotool({"windowactivate", "--sync", QString::number(window)});
    xdotool({"type", "--delay", "50", text});
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

} // namespace

void TestKeepsText::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server: CTest runs it through tests/support/with-x-server.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool to press keys: scripts/install-deps.sh installs it");
    QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
}

void TestKeepsText::escapeOnTheAlertKeepsTheText()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString document = home.filePath(QStringLiteral("kept.md"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_STATE_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(kProgram, {});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(-1);
        }
    });

    // New, through the real save dialog: its file name field has the focus.
    const quint32 welcome = waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), program);
    QVERIFY(welcome);
    keys(welcome, {"ctrl+n"});
    const quint32 saveDialog = waitForWindow(QStringLiteral("^Save"), program);
    QVERIFY(saveDialog);
    keys(saveDialog, {"ctrl+a"});
    type(saveDialog, document);
    keys(saveDialog, {"Return"});
    const quint32 window = waitForWindow(QStringLiteral("^kept\\.md$"), program);
    QVERIFY(window);
    QTRY_VERIFY(QFile::exists(document));

    type(window, QStringLiteral("words to keep"));
    QVERIFY(waitForWindow(QStringLiteral("^kept\\.md \\(Unsaved\\)$"), program));

    // The close box, as the window manager sends it; Escape on the alert.
    keys(window, {"alt+F4"});
    const quint32 alert = waitForOtherWindow(program, {welcome, window, saveDialog});
    QVERIFY(alert);
    keys(alert, {"Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({"search", "--onlyvisible", "--pid",
                                       QString::number(program.processId()), "--name", "."})
                                  .contains(QByteArray::number(alert)),
                             10000);
    QVERIFY(waitForWindow(QStringLiteral("^kept\\.md \\(Unsaved\\)$"), program));
    QCOMPARE(program.state(), QProcess::Running);

    // The text is all there: Save writes it.
    keys(window, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readFile(document), QByteArray("words to keep"), 20000);
    // Found again: the first page shown may have given the window a new native window.
    const quint32 saved = waitForWindow(QStringLiteral("^kept\\.md$"), program);
    QVERIFY(saved);
    keys(saved, {"ctrl+q"});
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
}

void TestKeepsText::killedProgramOffersTheTextAtNextStart()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString document = home.filePath(QStringLiteral("crash.md"));
    const QString recovery = home.filePath(QStringLiteral(".local/state/quillweave"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_STATE_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const auto start = [&environment](QProcess &program) {
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(kProgram, {});
        return program.waitForStarted();
    };

    QProcess first;
    QVERIFY(start(first));
    const auto stopFirst = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished(-1);
    });
    const quint32 welcome = waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), first);
    QVERIFY(welcome);
    keys(welcome, {"ctrl+n"});
    const quint32 saveDialog = waitForWindow(QStringLiteral("^Save"), first);
    QVERIFY(saveDialog);
    keys(saveDialog, {"ctrl+a"});
    type(saveDialog, document);
    keys(saveDialog, {"Return"});
    const quint32 window = waitForWindow(QStringLiteral("^crash\\.md$"), first);
    QVERIFY(window);
    type(window, QStringLiteral("never saved"));
    // The copy is written a moment after the last key.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(recovery).entryList({"*.recovery"}, QDir::Files).isEmpty(),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile(recovery + QLatin1Char('/')
                                   + QDir(recovery).entryList({"*.recovery"}, QDir::Files).first())
                                     .size()
                                 > 0,
                             10000);
    first.kill(); // SIGKILL, as a crash
    QVERIFY(first.waitForFinished(-1));
    QCOMPARE(readFile(document), QByteArray());

    QProcess second;
    QVERIFY(start(second));
    const auto stopSecond = qScopeGuard([&second] {
        second.kill();
        second.waitForFinished(-1);
    });
    // The question comes first; its default button restores the text.
    const quint32 welcomeAgain = waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), second);
    QVERIFY(welcomeAgain);
    const quint32 question = waitForOtherWindow(second, {welcomeAgain});
    QVERIFY(question);
    keys(question, {"Return"});
    const quint32 restored = waitForWindow(QStringLiteral("^crash\\.md \\(Unsaved\\)$"), second);
    QVERIFY(restored);
    keys(restored, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readFile(document), QByteArray("never saved"), 20000);
}

QTEST_GUILESS_MAIN(TestKeepsText)
#include "tst_keepstext_xvfb.moc"
