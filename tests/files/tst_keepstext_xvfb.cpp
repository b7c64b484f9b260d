#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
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

struct NewDocument
{
    quint32 welcome = 0, saveDialog = 0, window = 0; // 0: it did not come
};

// New from the welcome window, through the real save dialog (its file name field has the
// focus), up to the document window titled with `path`'s name.
NewDocument newDocument(const QProcess &program, const QString &path)
{
    NewDocument made;
    made.welcome = xdo::waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), program);
    if (!made.welcome)
        return made;
    xdo::pressKeys(made.welcome, {"ctrl+n"});
    made.saveDialog = xdo::waitForWindow(QStringLiteral("^Save"), program);
    if (!made.saveDialog)
        return made;
    xdo::pressKeys(made.saveDialog, {"ctrl+a"});
    xdo::typeText(made.saveDialog, path);
    xdo::pressKeys(made.saveDialog, {"Return"});
    made.window = xdo::waitForWindow(QLatin1Char('^')
                                         + QRegularExpression::escape(QFileInfo(path).fileName())
                                         + QLatin1Char('$'),
                                     program);
    return made;
}

} // namespace

void TestKeepsText::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    QVERIFY(QFile::exists(QStringLiteral(QW_STAGE_DIR "/bin/quillweave")));
}

void TestKeepsText::escapeOnTheAlertKeepsTheText()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString document = home.filePath(QStringLiteral("kept.md"));

    xdo::Program program(home.path());
    QVERIFY(program.start());
    const NewDocument made = newDocument(program, document);
    const quint32 welcome = made.welcome, saveDialog = made.saveDialog, window = made.window;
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
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(document), QByteArray("words to keep"), 20000);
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

    xdo::Program first(home.path());
    QVERIFY(first.start());
    const quint32 window = newDocument(first, document).window;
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
    QCOMPARE(readBytes(document), QByteArray());

    xdo::Program second(home.path());
    QVERIFY(second.start());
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
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(document), QByteArray("never saved"), 20000);
}

QTEST_GUILESS_MAIN(TestKeepsText)
#include "tst_keepstext_xvfb.moc"
