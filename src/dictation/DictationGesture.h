#pragma once

#include "core/Clock.h"

#include <optional>

// What the presses and releases of the shortcut key mean: a hold talks while the key is down, a
// short tap followed by a second press soon after latches hands-free recording until the next
// press and release. Times are uptimes of the Clock.
struct DictationGesture
{
    enum class Action
    {
        start,
        finish,
        cancel,
    };

    // A press released sooner than this is a tap.
    static constexpr Clock::Duration tapLimit = std::chrono::milliseconds(180);
    // A second press at most this long after a tap's release latches.
    static constexpr Clock::Duration latchWindow = std::chrono::milliseconds(350);

    // The shortcut is held now.
    bool pressed = false;
    // Hands-free: the recording goes on after the release.
    bool latched = false;
    Clock::Duration pressedAt{0};
    // The release of the last short tap, the first half of a double tap.
    std::optional<Clock::Duration> lastTap;
    // While latched: the next release finishes.
    bool finishOnRelease = false;

    std::optional<Action> press(Clock::Duration now);
    std::optional<Action> release(Clock::Duration now);

    friend bool operator==(const DictationGesture&, const DictationGesture&) = default;
};
