/*
 * Posts a faked Control+V to the X server and reports whether real modifier keys are down, which
 * would mix with it. The instance methods all go through Private::open(), which connects once and
 * remembers the outcome, and they answer false when there is no usable display. The static check
 * uses a short-lived connection instead and leaves that state alone.
 */
#include "platform/linux/XTestSyntheticPaste.h"

#include <QLoggingCategory>
#include <QtGlobal>

// Xlib last: its macros break Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Q_LOGGING_CATEGORY(lcPaste, "app.quibrel.platform.paste")

// Shift, Control, Alt (Mod1), Super (Mod4) and AltGr (Mod5). Lock is Caps Lock and Mod2 Num Lock:
// neither changes what Control+V does.
constexpr unsigned int heldMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask;

bool hasXTest(Display* display)
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

} // namespace

struct XTestSyntheticPaste::Private
{
    Display* display = nullptr;
    // Set before the attempt, so a failure is final for this object: later calls return null
    // without reconnecting or logging again.
    bool tried = false;

    Display* open()
    {
        if (!tried) {
            tried = true;
            if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
                display = XOpenDisplay(nullptr);
            }
            if (display && !hasXTest(display)) {
                // Closing a display that lacks XTest keeps the rule that a non-null `display` can
                // take fake key events.
                XCloseDisplay(display);
                display = nullptr;
            }
            if (!display) {
                qCWarning(lcPaste) << "No X11 display with XTest: text cannot be pasted into other applications";
            }
        }
        return display;
    }
};

XTestSyntheticPaste::XTestSyntheticPaste() : d(std::make_unique<Private>()) {}

XTestSyntheticPaste::~XTestSyntheticPaste()
{
    if (d->display) {
        XCloseDisplay(d->display);
    }
}

bool XTestSyntheticPaste::displayHasXTest()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const bool has = hasXTest(display);
    XCloseDisplay(display);
    return has;
}

bool XTestSyntheticPaste::modifiersHeld()
{
    Display* display = d->open();
    if (!display) {
        return false;
    }
    XkbStateRec state{};
    // A state that cannot be read counts as no modifier held. With Shift down and Caps Lock on,
    // base_mods contains ShiftMask and the answer is true; with Caps Lock merely on, it is false.
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    // The modifiers of keys down now; latched and locked ones (Caps Lock) are not held.
    return (state.base_mods & heldMask) != 0;
}

bool XTestSyntheticPaste::canPost()
{
    Display* display = d->open();
    // XKeysymToKeycode gives 0 when no key of the current keyboard map produces the symbol, as
    // with a layout that has no Latin v.
    return display && XKeysymToKeycode(display, XK_Control_L) != 0 && XKeysymToKeycode(display, XK_v) != 0;
}

bool XTestSyntheticPaste::postPaste()
{
    Display* display = d->open();
    if (!display) {
        return false;
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    // Both codes are checked before the first event, so a failure never leaves Control pressed.
    if (control == 0 || v == 0) {
        return false;
    }
    // V goes down and up inside the Control press, and both keys are released again, so none stays
    // down.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    // Sends the buffered events and waits until the server has processed them. The true that
    // follows says they were posted, not that an application pasted anything.
    XSync(display, False);
    return true;
}
