/*
 * Reads and sets window-manager hints with raw xcb calls on the connection Qt already holds, so
 * nothing here opens or closes a display. Each public function fetches that connection first and
 * returns a neutral answer when there is none. Atoms are looked up by name on every call, each a
 * round trip to the X server, and nothing is cached.
 */
#include "platform/linux/X11WindowTraits.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;

xcb_connection_t* connection()
{
    // Null before the application object exists and on a platform other than X11, such as Wayland;
    // callers test for it.
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 (only_if_exists) makes the server create a name it does not know yet, so XCB_ATOM_NONE
    // comes back only when the request itself fails.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb hands replies over as malloc'ed memory that the caller frees; free() accepts the null of
    // a failed request.
    std::free(reply);
    return value;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data.data(), sizeof(message.data.data32));
    // The two substructure masks on the root window are what a window manager listens with, which
    // is how a request about `window` reaches it although it is sent to the root.
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

void X11WindowTraits::makeSticky(QWindow* window)
{
    xcb_connection_t* x11 = connection();
    if (x11 == nullptr || window == nullptr) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom(x11, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(x11, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(x11, "_NET_WM_STATE_STICKY");
    if (window->isVisible()) {
        // A mapped window asks the window manager (source 2: a pager-like request that is honoured).
        sendToRoot(x11, id, desktop, {allDesktops, 2, 0, 0, 0});
        // 1 adds the state (0 would remove it), the third value is an unused second state, and 2
        // is the source again.
        sendToRoot(x11, id, state, {1, sticky, 0, 2, 0});
    } else {
        xcb_change_property(x11, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        // Appending keeps the states already listed on the window, where replacing would drop
        // them.
        xcb_change_property(x11, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    }
    // No reply is awaited here, so without the flush the requests could sit in xcb's output
    // buffer.
    xcb_flush(x11);
}

std::optional<quint32> X11WindowTraits::desktopOf(QWindow* window)
{
    xcb_connection_t* x11 = connection();
    if (x11 == nullptr || window == nullptr) {
        return std::nullopt;
    }
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x11, 0, xcb_window_t(window->winId()), atom(x11, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x11, cookie, nullptr);
    std::optional<quint32> value;
    // A window without the property still gets a reply, but with format 0 and no data; the check
    // keeps that from being read as desktop 0.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        value = *static_cast<const quint32*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return value;
}

bool X11WindowTraits::compositing()
{
    xcb_connection_t* x11 = connection();
    if (x11 == nullptr) {
        return false;
    }
    // The selection of the first screen: the one the panels show on.
    const xcb_atom_t selection = atom(x11, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(x11, xcb_get_selection_owner(x11, selection), nullptr);
    const bool owned = reply != nullptr && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}
