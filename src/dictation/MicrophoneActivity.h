#pragma once

#include <array>
#include <iosfwd>

// The level meter's state while a recording runs: a smoothed loudness of speech, the heights of
// eleven animated bars and whether speech is present. Fed with the average and peak power of the
// microphone on every meter tick; the level bars paint it.
struct MicrophoneActivity
{
    static constexpr int barCount = 11;
    // Seconds of animation time per meter tick.
    static constexpr double tickSeconds = 1.0 / 30.0;

    // Smoothed loudness of speech, 0 to 1.
    double level = 0;
    // The heights of the animated bars, each 0 to 1.
    std::array<double, barCount> bars{};
    // Speech is present (held for a few quiet ticks after it stops).
    bool audible = false;
    // Ticks counted since the speech became quiet while `audible` was still true.
    int quietFrames = 0;
    // Animation time in seconds; advances by one tick while `level` is above 0.
    double phase = 0;

    // Level 0, all bars 0, not audible, no quiet ticks, phase 0.
    static MicrophoneActivity silent() { return {}; }

    // One meter tick with the average and peak power in dBFS (not-finite values count as silence).
    void update(double averagePower, double peakPower);

    friend bool operator==(const MicrophoneActivity&, const MicrophoneActivity&) = default;
};

// For test failure messages.
std::ostream& operator<<(std::ostream& stream, const MicrophoneActivity& activity);
