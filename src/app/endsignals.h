#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask a program to end (SIGTERM from the system or `kill`, SIGINT from the
// terminal's Ctrl+C, SIGHUP when the terminal goes) as a Qt signal in the event loop, where
// the program can end in order instead of dying where it stands. The handler only writes the
// signal's number to a pipe, the one thing a signal handler may safely do; a socket notifier
// reads it. One object at a time; destroying it gives the signals back their default action.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // False when the pipe or the handlers could not be set up: the signals keep their
    // default action.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
