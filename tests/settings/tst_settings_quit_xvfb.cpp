/*
 * Starts the built program under an X server in a temporary home, quits it either by sending
 * Ctrl+Q through xdo::run or by a WM_DELETE_WINDOW client message, and compares the settings file
 * it leaves with the expected bytes. initTestCase opens the shared xcb connection that
 * sendCloseRequest reuses and checks that the program and xdotool are there; cleanupTestCase
 * closes that connection. Each data row picks the quit path, whether XDG_CONFIG_HOME points at a
 * folder or the default ~/.config is used, the file's content before start, and the content
 * expected after a normal exit with code 0.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
#include "xdotool.h"

#include <xcb/xcb.h>

// The real program, started as the user starts it, quits through its menu or through the
// desktop closing its last window; the settings file must be written either way.
class TestSettingsQuit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void quitWritesTheSettingsFile_data();
    void quitWritesTheSettingsFile();

private:
    // Held open for the whole run: Xvfb resets itself whenever its last client leaves, and a
    // program that connects during a reset fails to start.
    xcb_connection_t *m_display = nullptr;
};

namespace {

// Built by literal concatenation with QW_STAGE_DIR, so the build must define that macro as a
// quoted string.
const QString kProgram = QStringLiteral(QW_STAGE_DIR "/bin/quillweave");
// xdo::waitForWindow looks for a window with exactly this title; if none appears, every row fails
// at the welcome != 0 check.
const QString kWelcomeTitle = QStringLiteral("Welcome to QuillweavePPC.");

enum class QuitBy { MenuShortcut, DesktopCloseBox };

// What a window manager sends when the user clicks a window's close box.
bool sendCloseRequest(xcb_connection_t *connection, quint32 window)
{
    // Interns an atom by name, asking the server to create it if missing (only_if_exists is 0); a
    // null reply yields XCB_ATOM_NONE, and the reply is freed with free() as xcb requires.
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    };
    // Zero-initialised so the sequence field and the unused data words are all zero.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the receiver read the payload as five 32-bit words, which data32 fills.
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With propagate off and an empty event mask, the X server delivers the event to the client
    // that created the window, which is the program under test.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // xcb_flush returns a positive value once the request has been written; true does not mean the
    // program has acted on it.
    return xcb_flush(connection) > 0;
}

} // namespace

void TestSettingsQuit::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    m_display = xcb_connect(nullptr, nullptr);
    // xcb_connect never returns null, so failure has to be detected through
    // xcb_connection_has_error.
    QVERIFY(!xcb_connection_has_error(m_display));
    QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
    // Asking xdotool for its version shows whether it can run at all; empty output means the
    // keyboard row could not work.
    QVERIFY(!xdo::run({"version"}).isEmpty());
}

void TestSettingsQuit::cleanupTestCase()
{
    // m_display stays null when the test case was skipped before connecting.
    if (m_display)
        xcb_disconnect(m_display);
}

void TestSettingsQuit::quitWritesTheSettingsFile_data()
{
    QTest::addColumn<QuitBy>("quitBy");
    QTest::addColumn<bool>("xdgConfigHome"); // else ~/.config
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QByteArray>("after");

    // With no file beforehand, the program must create the folder and write all four lines with
    // their initial values.
    QTest::newRow("Quit shortcut, no file yet")
        << QuitBy::MenuShortcut << true << QByteArray() << QByteArray("0\n0\nFalse\n0\n");
    // The two stored indexes survive, while the third and fourth lines are written as False and 0,
    // whatever they held before.
    QTest::newRow("Quit shortcut, stored choice, ~/.config")
        << QuitBy::MenuShortcut << false << QByteArray("3\n1\nTrue\n25\n")
        << QByteArray("3\n1\nFalse\n0\n");
    // A two-line file gets the two missing lines added when the program quits.
    QTest::newRow("desktop closes the last window")
        << QuitBy::DesktopCloseBox << true << QByteArray("6\n3\n")
        << QByteArray("6\n3\nFalse\n0\n");
}

void TestSettingsQuit::quitWritesTheSettingsFile()
{
    QFETCH(QuitBy, quitBy);
    QFETCH(bool, xdgConfigHome);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The space in the folder name checks that the path is handled intact when passed through
    // XDG_CONFIG_HOME.
    const QString config = xdgConfigHome ? home.path() + QStringLiteral("/xdg config")
                                         : home.path() + QStringLiteral("/.config");
    const QString settings = config + QStringLiteral("/Quillweave.prefs");
    // An empty 'before' creates neither the folder nor the file.
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(config));
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }

    // The ~/.config row expects the file under this temporary folder's .config, so that folder
    // must be the program's home.
    xdo::Program program(home.path());
    if (xdgConfigHome)
        program.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    QVERIFY(program.start());

    const quint32 welcome = xdo::waitForWindow(kWelcomeTitle, program);
    QVERIFY(welcome != 0);
    // The spy is created before the quit is sent, so a quick exit cannot be missed.
    QSignalSpy finished(&program, &QProcess::finished);
    if (quitBy == QuitBy::MenuShortcut) {
        // --sync waits until the window has focus, so the following keystroke reaches it.
        xdo::run({"windowfocus", "--sync", QString::number(welcome)});
        xdo::run({"key", "ctrl+q"});
    } else {
        QVERIFY(sendCloseRequest(m_display, welcome));
    }
    QVERIFY(finished.wait(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(readBytes(settings), after);
}

// No GUI is needed in the test process itself; it talks to the X server through xcb and xdotool.
QTEST_GUILESS_MAIN(TestSettingsQuit)
#include "tst_settings_quit_xvfb.moc"
