#pragma once

#include <QObject>

// What the desktop session tells the application about itself and the others: the machine going to
// sleep and waking, and another application's window becoming the active one. Where the session says
// nothing (no login manager, no window manager), no signal comes.
class SessionEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionEvents() override;

signals:
    void willSleep();
    void didWake();
    // The application of process `pid` became the active one.
    void applicationActivated(qint64 pid);
};
