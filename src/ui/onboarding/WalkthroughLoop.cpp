/*
 * Works out the picture as a pure function of the time since m_epoch, so skipped or late frames
 * cannot make it drift.
 */
#include "ui/onboarding/WalkthroughLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

double WalkthroughLoop::phase(double elapsedSeconds)
{
    // For example, 12 s in, two rounds of 5.6 are over and the phase is 0.8.
    return std::fmod(elapsedSeconds, seconds);
}

WalkthroughLoop::Frame WalkthroughLoop::frame(double p)
{
    Frame frame;
    // The switch turns on 0.1 s into the press and goes off together with the pointer at 5.1,
    // leaving half a second of rest before the next round.
    frame.switchOn = p >= 2.2 && p < 5.1;
    frame.pressed = p >= 2.1 && p < 2.35;
    // The glide runs from 0.65 to 1.75; at 1.2, t and travel are both 0.5 and the pointer is at
    // (619.5, 161.1).
    const double t = std::clamp((p - 0.65) / 1.1, 0.0, 1.0);
    frame.travel = t * t * (3 - 2 * t);
    frame.pointer = pointerStart + (pointerRest - pointerStart) * frame.travel;
    frame.pointerOpacity = p >= 0.3 && p < 5.1 ? 1 : 0;
    frame.ringDiameter = frame.pressed ? 38 : 24;
    frame.ringOpacity = frame.pressed ? 0.5 : 0;
    frame.arrowScale = frame.pressed ? 0.9 : 1;
    return frame;
}

WalkthroughLoop::WalkthroughLoop(bool microphone, bool granted, Clock::Duration now)
    : m_microphone(microphone), m_granted(granted), m_epoch(now)
{
}

bool WalkthroughLoop::setMicrophone(bool microphone, Clock::Duration now)
{
    if (microphone == m_microphone) {
        return false;
    }
    m_microphone = microphone;
    m_epoch = now;
    return true;
}

bool WalkthroughLoop::setGranted(bool granted, Clock::Duration now)
{
    if (granted == m_granted) {
        return false;
    }
    m_granted = granted;
    m_epoch = now;
    return true;
}

WalkthroughLoop::Frame WalkthroughLoop::frameAt(Clock::Duration now, bool reduceMotion) const
{
    // Tested before reduce motion, so a granted switch stands on in either case.
    if (m_granted) {
        Frame still;
        still.switchOn = true;
        return still;
    }
    if (reduceMotion) {
        return {};
    }
    return frame(phase(std::chrono::duration<double>(now - m_epoch).count()));
}
