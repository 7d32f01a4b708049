#include "platform/linux/DesktopSessionEvents.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

// The first 32-bit item of a window property, or none (also when the window has gone: xcb reports
// that as the request's error, which is simply dropped).
std::optional<quint32> cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                        xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    if (reply == nullptr) {
        return std::nullopt;
    }
    std::optional<quint32> value;
    if (reply->type == type && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        value = *static_cast<const quint32*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return value;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether a window of that id exists now: a window manager may leave the id of a destroyed window
// as the active one, and the server may hand that id to a new window of another program.
bool windowExists(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
    const bool exists = reply != nullptr;
    std::free(error);
    std::free(reply);
    return exists;
}

} // namespace

DesktopSessionEvents::DesktopSessionEvents(QDBusConnection systemBus, QObject* parent) : SessionEvents(parent)
{
    if (systemBus.isConnected()) {
        systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                          SLOT(onPrepareForSleep(bool)));
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_display = connection;
    m_root = screens.data->root;
    m_activeWindowAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    m_pidAtom = internAtom(connection, "_NET_WM_PID");
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_lastActive = cardinalProperty(connection, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW).value_or(0);
    if (m_lastActive != 0 && !windowExists(connection, m_lastActive)) {
        m_lastActive = 0;
    }
    xcb_flush(connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DesktopSessionEvents::readDisplay);
    // Events that came in during the first property read are already in xcb's queue.
    QMetaObject::invokeMethod(this, &DesktopSessionEvents::readDisplay, Qt::QueuedConnection);
}

DesktopSessionEvents::~DesktopSessionEvents()
{
    delete m_notifier;
    if (m_display != nullptr) {
        xcb_disconnect(m_display);
    }
}

void DesktopSessionEvents::onPrepareForSleep(bool start)
{
    if (start) {
        emit willSleep();
    } else {
        emit didWake();
    }
}

void DesktopSessionEvents::readDisplay()
{
    // The property reads of a change wait for their replies, and xcb queues whatever events come
    // meanwhile without the socket becoming readable again: read until the queue is empty.
    for (;;) {
        bool activeChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_display)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                activeChanged = activeChanged || (property->window == m_root && property->atom == m_activeWindowAtom);
            }
            std::free(event);
        }
        if (!activeChanged) {
            return;
        }
        activeWindowChanged();
    }
}

void DesktopSessionEvents::activeWindowChanged()
{
    const quint32 active = cardinalProperty(m_display, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW).value_or(0);
    if (active == m_lastActive) {
        return;
    }
    m_lastActive = active;
    if (active == 0) {
        return;
    }
    if (const auto pid = cardinalProperty(m_display, active, m_pidAtom, XCB_ATOM_CARDINAL)) {
        emit applicationActivated(qint64(*pid));
    }
}
