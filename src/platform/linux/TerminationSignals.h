#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// The signals that ask a program to end (SIGTERM from the desktop session at logout or from `kill`,
// SIGINT from Ctrl+C in a terminal, SIGHUP when the terminal goes away), turned into a Qt signal on
// the event loop of the thread that made the object. Their default action would end the process on
// the spot, with nothing saved; while this object lives they only ask. The handler does nothing but
// write the signal's number into a pipe (the one thing a signal handler may safely do), and a socket
// notifier reads it on the event loop. One object at a time: making a second one throws.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

    // Installs the handlers; throws std::system_error when the pipe or a handler cannot be set up.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~TerminationSignals() override;

signals:
    // One of the handled signals arrived (once per delivery).
    void received(int signal);

private:
    void readPending();

    std::array<int, 2> m_pipe{-1, -1};
    std::array<struct sigaction, handled.size()> m_previous{};
    QSocketNotifier* m_notifier = nullptr;
};
