#include "support/XTestPointer.h"

#include "support/XTestDisplay.h"

#include <QtGlobal>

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
    if (status == Success && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
        window = *reinterpret_cast<unsigned long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return window;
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
    if (!XTranslateCoordinates(m_display, window, root, 0, 0, &rootX, &rootY, &child)) {
        return std::nullopt;
    }
    return QRect(rootX, rootY, int(width), int(height));
}
