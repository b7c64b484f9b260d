#pragma once

// Driving the real program on an X server as a user would, through xdotool: finding its
// windows by title and sending them keys. The window manager (tests registered with WM)
// routes the keys as on a desktop.

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Skips the calling test function (use it in initTestCase) when there is no X server or no
// xdotool to drive it: CTest runs these tests through tests/support/with-x-server.sh, which
// starts a private Xvfb, and the package script installs xdotool.
#define QW_SKIP_WITHOUT_X_SERVER()                                                                 \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                                                \
            QSKIP("needs an X server: CTest runs it through tests/support/with-x-server.sh");      \
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())                   \
            QSKIP("needs xdotool to find windows and press keys: scripts/install-deps.sh "         \
                  "installs it");                                                                  \
    } while (false)

namespace xdo {

// The real program as a user runs it, on the X server, with a home of its own: its settings,
// recovery copies and recent documents all go below `home`. `environment` may be changed
// before start(). Killed when this object goes, if it still runs.
class Program : public QProcess
{
public:
    explicit Program(const QString &home)
    {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.remove(QStringLiteral("XDG_STATE_HOME"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Program() override { stop(); }

    // Starts this build's program (or `executable`) with `arguments`; true once it runs.
    bool start(const QStringList &arguments = {},
               const QString &executable = QStringLiteral(QW_STAGE_DIR "/bin/quillweave"))
    {
        setProcessEnvironment(environment);
        QProcess::start(executable, arguments);
        return waitForStarted();
    }
    void stop()
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(-1);
        }
    }

    QProcessEnvironment environment;
};

// What xdotool printed, trimmed; empty when it failed or took longer than 20 s.
inline QByteArray run(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000))
        return {};
    return tool.readAllStandardOutput().trimmed();
}

// The first visible window whose title matches `pattern` (a regular expression, any case),
// waiting while `program` runs, up to `ms`; 0 when none came.
inline quint32 waitForWindow(const QString &pattern, const QProcess &program, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        const QByteArray found = run({"search", "--onlyvisible", "--name", pattern});
        if (const quint32 window = found.split('\n').first().toUInt())
            return window;
        QTest::qWait(100);
    }
    return 0;
}

// The visible windows of `program`.
inline QList<quint32> windowsOf(const QProcess &program)
{
    QList<quint32> windows;
    const QList<QByteArray> lines = run({"search", "--onlyvisible", "--pid",
                                         QString::number(program.processId()), "--name", "."})
                                        .split('\n');
    for (const QByteArray &line : lines) {
        if (const quint32 window = line.toUInt())
            windows << window;
    }
    return windows;
}

// A visible window of `program` other than `known` (a dialog that just came up), waiting up
// to 30 s; 0 when none came.
inline quint32 waitForOtherWindow(const QProcess &program, const QList<quint32> &known)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        for (const quint32 window : windowsOf(program)) {
            if (!known.contains(window))
                return window;
        }
        QTest::qWait(100);
    }
    return 0;
}

// Activates `window` and waits, up to 10 s, until its program holds the keyboard focus. The
// window manager marks a window active before the program has taken the focus (Qt answers the
// manager's take-focus message on its own time); keys sent in between go nowhere. Qt may put
// the X focus on a window of its own other than `window` (a native child, its focus proxy):
// any window of the same X client counts once `window` is the active one. The server gives
// each client its own range of ids, 2^21 wide on Xvfb and Xorg. True once it has the focus.
inline bool focus(quint32 window)
{
    const QByteArray id = QByteArray::number(window);
    const auto sameClient = [window](quint32 other) {
        return other >> 21 == window >> 21;
    };
    run({"windowactivate", "--sync", QString::number(window)});
    QDeadlineTimer deadline(10000);
    for (;;) {
        const QByteArray focused = run({"getwindowfocus", "-f"});
        if (focused == id || (run({"getactivewindow"}) == id && sameClient(focused.toUInt())))
            return true;
        if (deadline.hasExpired()) {
            qWarning("window %u did not take the keyboard focus; %s has it", window,
                     focused.constData());
            return false;
        }
        run({"windowactivate", QString::number(window)});
        QTest::qWait(50);
    }
}

// Focuses `window` and presses `keyNames` ("ctrl+s", "Return") one after the other.
inline void pressKeys(quint32 window, const QStringList &keyNames)
{
    focus(window);
    run(QStringList {"key", "--clearmodifiers", "--delay", "50"} + keyNames);
}

// Focuses `window` and types `text` (keep it ASCII: xdotool loses other characters).
inline void typeText(quint32 window, const QString &text)
{
    focus(window);
    // "--": a text starting with "-" ("- item") is text, not an option.
    run({"type", "--delay", "50", "--", text});
}

} // namespace xdo
