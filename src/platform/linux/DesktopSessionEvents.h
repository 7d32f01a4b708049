#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>

#include <memory>

class QSocketNotifier;

// Session events of a Linux desktop: sleep and wake from logind's PrepareForSleep signal on the
// system bus, and the active window from _NET_ACTIVE_WINDOW changes on the X11 root window (read on a
// connection of its own, woken by its socket: nothing polls). Without a system bus or an X11 display
// the matching signals never come.
class DesktopSessionEvents final : public SessionEvents
{
    Q_OBJECT
public:
    explicit DesktopSessionEvents(QDBusConnection systemBus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~DesktopSessionEvents() override;

    // Whether the active window is being followed.
    bool followsActiveWindow() const { return m_display != nullptr; }

private slots:
    void onPrepareForSleep(bool start);

private:
    void readDisplay();
    void activeWindowChanged();

    struct xcb_connection_t* m_display = nullptr;
    quint32 m_root = 0;
    quint32 m_activeWindowAtom = 0;
    quint32 m_pidAtom = 0;
    quint32 m_lastActive = 0;
    QSocketNotifier* m_notifier = nullptr;
};
