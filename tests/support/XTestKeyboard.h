#pragma once

#include "platform/KeyEventSource.h"

#include <QList>

struct _XDisplay;

// Presses and releases keys on the X11 display of the test session through XTest, from a connection
// of its own, as a person at the keyboard would. Keys that the display's keymap lacks can be put on
// a spare keycode for the fixture's lifetime. The display's lock state (Caps Lock, Num Lock) is put
// back as it was found: a Caps Lock left on would turn every later test's typing into capitals.
class XTestKeyboard
{
public:
    XTestKeyboard();
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    // False without a display or without XTest.
    bool isOpen() const { return m_display != nullptr; }

    // Each call returns once the server has the event. Keys still down are released on destruction.
    void press(KeyEventSource::Key key);
    void release(KeyEventSource::Key key);
    void pressKeysym(unsigned long keysym);
    void releaseKeysym(unsigned long keysym);

    // Puts the keysym on a keycode that carries nothing; false when there is none. Undone on
    // destruction.
    bool addKeysym(unsigned long keysym);

    // The modifiers the display has locked now (XKB's mask: Caps Lock is LockMask).
    unsigned int lockedModifiers() const;

    // The keysym a named key gives on a US layout; `other` is the letter A.
    static unsigned long keysymOf(KeyEventSource::Key key);
    static constexpr unsigned long fnKeysym = 0x10081000 + 0x1D0;

private:
    void send(unsigned long keysym, bool down);

    _XDisplay* m_display = nullptr;
    QList<int> m_addedKeycodes;
    QList<unsigned long> m_down;
    unsigned int m_lockedModifiers = 0;
};
