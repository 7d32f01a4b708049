/*
 * Opens a fresh X connection and keeps it only if the server supports XTest; a non-null result
 * belongs to the caller, who must close it.
 */
#include "support/XTestDisplay.h"

#include <QtGlobal>

// Xlib last: its macros break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

_XDisplay* openXTestDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (display && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}
