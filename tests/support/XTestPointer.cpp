/*
 * Sends fake motion and button events over its own X connection and reads windows and their
 * properties over the same one. XSync after each fake event makes the server process it before the
 * call returns. The queries give an empty optional or false when there is no display or no usable
 * answer. waitForWindowManager uses a throwaway window to learn that the window manager has worked
 * through its earlier requests.
 */
#include "support/XTestPointer.h"

#include "support/XTestDisplay.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtGlobal>

#include <vector>

#include <poll.h>

// Xlib last: its macros break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestPointer::XTestPointer() : m_display(openXTestDisplay()) {}

XTestPointer::~XTestPointer()
{
    if (!m_display) {
        return;
    }
    // X numbers its buttons from 1, so 0 can stand for no button held.
    if (m_down != 0) {
        release(m_down);
    }
    XCloseDisplay(m_display);
}

void XTestPointer::moveTo(const QPoint& global)
{
    if (!m_display) {
        return;
    }
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
    XSync(m_display, False);
}

void XTestPointer::press(int button)
{
    if (!m_display) {
        return;
    }
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    XSync(m_display, False);
    m_down = button;
}

void XTestPointer::release(int button)
{
    if (!m_display) {
        return;
    }
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    XSync(m_display, False);
    // Releasing another button leaves the remembered one alone: with 1 held, release(3) keeps
    // m_down at 1.
    if (m_down == button) {
        m_down = 0;
    }
}

void XTestPointer::click(const QPoint& global, int button)
{
    moveTo(global);
    press(button);
    release(button);
}

std::optional<unsigned long> XTestPointer::activeWindow() const
{
    if (!m_display) {
        return std::nullopt;
    }
    const Atom property = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    std::optional<unsigned long> window;
    // A property that does not exist still gives Success, but with no type and no items, so the
    // status alone proves nothing.
    if (status == Success && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
        // Xlib hands format 32 data over as longs, 8 bytes each on 64-bit Linux, so reading it
        // through a 32-bit type would be wrong.
        window = *reinterpret_cast<unsigned long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return window;
}

namespace {

// The 32-bit items of `window`'s `name` property of `type`, as Xlib hands them over (longs).
std::vector<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length counts 32-bit units, so up to 4096 items are read. A missing property or one of
    // another type gives an empty list.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &items, &after, &data) == Success &&
        actualType == type && format == 32 && data != nullptr) {
        const auto* first = reinterpret_cast<const unsigned long*>(data);
        values.assign(first, first + items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

} // namespace

bool XTestPointer::managesWindowOf(qint64 pid) const
{
    if (!m_display) {
        return false;
    }
    for (const unsigned long window :
         cardinalProperty(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> owner = cardinalProperty(m_display, window, "_NET_WM_PID", XA_CARDINAL);
        // A window that does not state its process has an empty list here and is passed over.
        if (!owner.empty() && qint64(owner.front()) == pid) {
            return true;
        }
    }
    return false;
}

std::optional<QRect> XTestPointer::windowGeometry(unsigned long window) const
{
    if (!m_display) {
        return std::nullopt;
    }
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        return std::nullopt;
    }
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    // XGetGeometry gives the position within the parent, which may be the window manager's frame.
    // Translating the window's own corner gives root coordinates: at 4,24 inside a borderless
    // frame at 100,100 it yields 104,124.
    if (!XTranslateCoordinates(m_display, window, root, 0, 0, &rootX, &rootY, &child)) {
        return std::nullopt;
    }
    return QRect(rootX, rootY, int(width), int(height));
}

bool XTestPointer::waitForWindowManager(int timeoutMs) const
{
    if (!m_display) {
        return false;
    }
    // What the application's windows asked reaches the server before the request below.
    QGuiApplication::sync();
    const Window root = DefaultRootWindow(m_display);
    const Window probe = XCreateSimpleWindow(m_display, root, 0, 0, 1, 1, 0, 0, 0);
    // Selected before the request goes out, so that the answer cannot arrive unnoticed. The probe
    // is never mapped and does not show on the screen.
    XSelectInput(m_display, probe, PropertyChangeMask);
    const Atom extents = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(m_display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(m_display, False);

    const QDeadlineTimer deadline(timeoutMs);
    bool answered = false;
    while (!answered) {
        // Xlib may already have read the answer from the socket into its own queue, for instance
        // during XSync. Polling without emptying that queue first could sleep until the deadline
        // with the answer at hand.
        while (!answered && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            answered =
                event.type == PropertyNotify && event.xproperty.window == probe && event.xproperty.atom == extents;
        }
        if (answered || deadline.hasExpired()) {
            break;
        }
        // Wakes early for any traffic on the connection; the loop then looks again and sleeps only
        // for the time that is left.
        pollfd readable{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&readable, 1, int(deadline.remainingTime()));
    }
    XDestroyWindow(m_display, probe);
    XSync(m_display, False);
    // And what the window manager did reaches the application.
    QGuiApplication::sync();
    return answered;
}
