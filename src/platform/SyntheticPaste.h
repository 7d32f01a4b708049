#pragma once

// Sends the paste keystroke (Control+V) to the focused window, as a person at the keyboard would,
// and tells whether the user holds modifier keys that would turn it into another shortcut.
//
// Calls block on the display connection; callers make them off the UI thread, from the thread that
// also reads the focused element, so that a check of the target and the keystroke follow each other
// with nothing in between.
class SyntheticPaste
{
public:
    virtual ~SyntheticPaste() = default;

    // Shift, Control, Alt or Super down now. Caps Lock, Num Lock and Fn do not count.
    virtual bool modifiersHeld() = 0;
    // Whether key events can be sent at all.
    virtual bool canPost() = 0;
    // Presses and releases Control+V; false when the keys could not be sent.
    virtual bool postPaste() = 0;
};
