#include "support/CompositorStandIn.h"

// Xlib last: its macros break Qt's headers.
#include <X11/Xlib.h>

CompositorStandIn::CompositorStandIn() : m_display(XOpenDisplay(nullptr))
{
    if (m_display == nullptr) {
        return;
    }
    const Atom selection = XInternAtom(m_display, "_NET_WM_CM_S0", False);
    if (XGetSelectionOwner(m_display, selection) != 0) {
        return;
    }
    const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, selection, window, CurrentTime);
    XSync(m_display, False);
    if (XGetSelectionOwner(m_display, selection) == window) {
        m_window = window;
    }
}

CompositorStandIn::~CompositorStandIn()
{
    if (m_display == nullptr) {
        return;
    }
    // Closing the connection destroys the window, and the selection goes with its owner.
    XCloseDisplay(m_display);
}
