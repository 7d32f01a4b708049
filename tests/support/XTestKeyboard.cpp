/*
 * Turns named keys and keysyms into fake key events on a private X connection. Presses and
 * releases go through send, which looks up the keycode and keeps m_down as the list of keys still
 * held. The constructor notes the locked modifiers, and the destructor undoes the fixture's traces
 * in order: held keys, added keycodes, locks.
 */
#include "support/XTestKeyboard.h"

#include "support/XTestDisplay.h"

#include <QtGlobal>

// Xlib last: its macros break Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

unsigned int lockedModifiersOf(Display* display)
{
    XkbStateRec state{};
    return XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.locked_mods : 0;
}

} // namespace

XTestKeyboard::XTestKeyboard() : m_display(openXTestDisplay())
{
    if (m_display) {
        m_lockedModifiers = lockedModifiersOf(m_display);
    }
}

XTestKeyboard::~XTestKeyboard()
{
    if (!m_display) {
        return;
    }
    // Newest key first. Keys go up before the added keycodes are cleared, because send could no
    // longer find a keycode for them afterwards.
    while (!m_down.isEmpty()) {
        send(m_down.last(), false);
    }
    for (int keycode : m_addedKeycodes) {
        KeySym nothing = NoSymbol;
        XChangeKeyboardMapping(m_display, keycode, 1, &nothing, 1);
    }
    if (lockedModifiersOf(m_display) != m_lockedModifiers) {
        // The mask 0xFF covers all eight core modifiers, so locks are cleared as well as set:
        // found 0 and now 2 (LockMask) turns Caps Lock off.
        XkbLockModifiers(m_display, XkbUseCoreKbd, 0xFF, m_lockedModifiers);
    }
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

unsigned long XTestKeyboard::keysymOf(KeyEventSource::Key key)
{
    using Key = KeyEventSource::Key;
    switch (key) {
    case Key::leftControl:
        return XK_Control_L;
    case Key::rightControl:
        return XK_Control_R;
    case Key::leftAlt:
        return XK_Alt_L;
    case Key::rightAlt:
        return XK_Alt_R;
    case Key::leftSuper:
        return XK_Super_L;
    case Key::rightSuper:
        return XK_Super_R;
    case Key::leftShift:
        return XK_Shift_L;
    case Key::rightShift:
        return XK_Shift_R;
    case Key::fn:
        return fnKeysym;
    case Key::escape:
        return XK_Escape;
    case Key::t:
        return XK_t;
    case Key::other:
        return XK_a;
    }
    return NoSymbol;
}

unsigned int XTestKeyboard::lockedModifiers() const
{
    return m_display ? lockedModifiersOf(m_display) : 0;
}

void XTestKeyboard::press(KeyEventSource::Key key)
{
    send(keysymOf(key), true);
}

void XTestKeyboard::release(KeyEventSource::Key key)
{
    send(keysymOf(key), false);
}

void XTestKeyboard::pressKeysym(unsigned long keysym)
{
    send(keysym, true);
}

void XTestKeyboard::releaseKeysym(unsigned long keysym)
{
    send(keysym, false);
}

void XTestKeyboard::send(unsigned long keysym, bool down)
{
    if (!m_display) {
        return;
    }
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0) {
        // Dropping the keysym even though nothing was sent lets the destructor's loop end.
        m_down.removeAll(keysym);
        return;
    }
    XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime);
    XSync(m_display, False);
    // Removing before appending keeps a keysym in the list once, however often it is pressed.
    m_down.removeAll(keysym);
    if (down) {
        m_down.append(keysym);
    }
}

bool XTestKeyboard::addKeysym(unsigned long keysym)
{
    if (!m_display) {
        return false;
    }
    int first = 0;
    int last = 0;
    XDisplayKeycodes(m_display, &first, &last);
    for (int keycode = last; keycode >= first; --keycode) {
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(keycode), 1, &perKeycode);
        bool empty = true;
        for (int i = 0; i < perKeycode; ++i) {
            // A keycode is spare only if every one of its positions holds NoSymbol; one symbol on
            // a shifted level is enough to rule it out.
            empty = empty && syms[i] == NoSymbol;
        }
        XFree(syms);
        if (empty) {
            KeySym sym = keysym;
            XChangeKeyboardMapping(m_display, keycode, 1, &sym, 1);
            XSync(m_display, False);
            m_addedKeycodes.append(keycode);
            return true;
        }
    }
    return false;
}
