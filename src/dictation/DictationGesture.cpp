/*
 * Turns key presses and releases into start and finish: a release finishes the recording unless it
 * is latched, when a further press must come first.
 */
#include "dictation/DictationGesture.h"

std::optional<DictationGesture::Action> DictationGesture::press(Clock::Duration now)
{
    if (pressed) {
        return std::nullopt;
    }
    pressed = true;
    pressedAt = now;
    if (latched) {
        // The press that will end a hands-free recording; only its release acts.
        finishOnRelease = true;
        return std::nullopt;
    }
    // After a tap released at 100 ms, a press from 100 to 450 ms latches; an earlier time does not
    // count.
    if (lastTap && now - *lastTap >= Clock::Duration::zero() && now - *lastTap <= latchWindow) {
        latched = true;
    }
    lastTap.reset();
    return Action::start;
}

std::optional<DictationGesture::Action> DictationGesture::release(Clock::Duration now)
{
    if (!pressed) {
        return std::nullopt;
    }
    pressed = false;
    if (latched) {
        if (!finishOnRelease) {
            return std::nullopt;
        }
        latched = false;
        lastTap.reset();
        finishOnRelease = false;
        return Action::finish;
    }
    if (now - pressedAt < tapLimit) {
        lastTap = now;
    } else {
        lastTap.reset();
    }
    return Action::finish;
}
