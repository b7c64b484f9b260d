#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "xdotool.h"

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
    const quint32 welcome
        = xdo::waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), program);
    QVERIFY(welcome);
    xdo::pressKeys(welcome, {"ctrl+n"});
    const quint32 saveDialog = xdo::waitForWindow(QStringLiteral("^Save"), program);
    QVERIFY(saveDialog);
    xdo::pressKeys(saveDialog, {"ctrl+a"});
    xdo::typeText(saveDialog, document);
    xdo::pressKeys(saveDialog, {"Return"});
    const quint32 window = xdo::waitForWindow(QStringLiteral("^kept\\.md$"), program);
    QVERIFY(window);
    QTRY_VERIFY(QFile::exists(document));

    xdo::typeText(window, QStringLiteral("words to keep"));
    QVERIFY(xdo::waitForWindow(QStringLiteral("^kept\\.md \\(Unsaved\\)$"), program));

    // The close box, as the window manager sends it; Escape on the alert.
    xdo::pressKeys(window, {"alt+F4"});
    const quint32 alert = xdo::waitForOtherWindow(program, {welcome, window, saveDialog});
    QVERIFY(alert);
    xdo::pressKeys(alert, {"Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!xdo::windowsOf(program).contains(alert), 10000);
    QVERIFY(xdo::waitForWindow(QStringLiteral("^kept\\.md \\(Unsaved\\)$"), program));
    QCOMPARE(program.state(), QProcess::Running);

    // The text is all there: Save writes it.
    xdo::pressKeys(window, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readFile(document), QByteArray("words to keep"), 20000);
    // Found again: the first page shown may have given the window a new native window.
    const quint32 saved = xdo::waitForWindow(QStringLiteral("^kept\\.md$"), program);
    QVERIFY(saved);
    xdo::pressKeys(saved, {"ctrl+q"});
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
    const quint32 welcome = xdo::waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), first);
    QVERIFY(welcome);
    xdo::pressKeys(welcome, {"ctrl+n"});
    const quint32 saveDialog = xdo::waitForWindow(QStringLiteral("^Save"), first);
    QVERIFY(saveDialog);
    xdo::pressKeys(saveDialog, {"ctrl+a"});
    xdo::typeText(saveDialog, document);
    xdo::pressKeys(saveDialog, {"Return"});
    const quint32 window = xdo::waitForWindow(QStringLiteral("^crash\\.md$"), first);
    QVERIFY(window);
    xdo::typeText(window, QStringLiteral("never saved"));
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
    const quint32 welcomeAgain
        = xdo::waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), second);
    QVERIFY(welcomeAgain);
    const quint32 question = xdo::waitForOtherWindow(second, {welcomeAgain});
    QVERIFY(question);
    xdo::pressKeys(question, {"Return"});
    const quint32 restored
        = xdo::waitForWindow(QStringLiteral("^crash\\.md \\(Unsaved\\)$"), second);
    QVERIFY(restored);
    xdo::pressKeys(restored, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readFile(document), QByteArray("never saved"), 20000);
}

QTEST_GUILESS_MAIN(TestKeepsText)
#include "tst_keepstext_xvfb.moc"
