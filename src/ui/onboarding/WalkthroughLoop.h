#pragma once

#include "core/Clock.h"

#include <QPointF>
#include <QSizeF>

// The rule of the permission walkthrough's loop: while the permission is missing, a pointer glides
// onto the settings switch, presses it and the switch turns on, over 5.6 s that start again whenever
// the pane (microphone or accessibility) or the granted state changes. Granted, the switch stands on
// and no pointer shows; under reduce motion the picture stands still as the loop starts. It keeps no
// clock of its own: the picture passes the kit clock's uptime.
class WalkthroughLoop
{
public:
    static constexpr double seconds = 5.6;
    // The pointer's box, and where its top-left corner starts and comes to rest on the 720 × 620 canvas.
    static constexpr QSizeF pointerBox{38, 40};
    static constexpr QPointF pointerStart{574, 215.6};
    static constexpr QPointF pointerRest{665, 106.6};

    // What the loop shows at one phase.
    struct Frame
    {
        bool switchOn = false;
        bool pressed = false;
        // The smoothstep share of the pointer's way to the switch.
        double travel = 0;
        // The top-left corner of the pointer's box on the canvas.
        QPointF pointer;
        // 1 while the pointer shows, else 0.
        double pointerOpacity = 0;
        double ringDiameter = 24;
        double ringOpacity = 0;
        double arrowScale = 1;
    };

    // The loop's phase for the seconds since its start, keeping their sign.
    static double phase(double elapsedSeconds);
    // The loop at phase `p` (not granted, motion allowed); a negative phase shows the start.
    static Frame frame(double p);

    // A loop that starts at `now`.
    WalkthroughLoop(bool microphone, bool granted, Clock::Duration now);

    bool microphone() const { return m_microphone; }
    bool granted() const { return m_granted; }
    // A change restarts the loop at `now`; returns whether there was one.
    bool setMicrophone(bool microphone, Clock::Duration now);
    bool setGranted(bool granted, Clock::Duration now);

    // Whether one frame follows another: while waiting with motion allowed.
    bool moves(bool reduceMotion) const { return !m_granted && !reduceMotion; }
    // What is drawn at `now`: the granted picture, the still picture under reduce motion, else the
    // loop. A time before the loop's start shows its start.
    Frame frameAt(Clock::Duration now, bool reduceMotion) const;

private:
    bool m_microphone;
    bool m_granted;
    Clock::Duration m_epoch;
};
