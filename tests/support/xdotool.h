#pragma once

// Driving the real program on an X server as a user would, through xdotool: finding its
// windows by title and sending them keys. The window manager (tests registered with WM)
// routes the keys as on a desktop.

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace xdo {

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

// Activates `window` and waits, up to 10 s, until it holds the keyboard focus. The window
// manager marks a window active before the program has taken the focus (Qt answers the
// manager's take-focus message on its own time); keys sent in between go nowhere.
inline void focus(quint32 window)
{
    run({"windowactivate", "--sync", QString::number(window)});
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && run({"getwindowfocus"}).toUInt() != window) {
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
    run({"type", "--delay", "50", text});
}

} // namespace xdo
