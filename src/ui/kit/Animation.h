#pragma once

#include "core/Clock.h"

// The easing curves the controls animate with.
enum class Easing
{
    linear,
    // Slow start and end: the cubic Bézier (0.42, 0), (0.58, 1).
    easeInOut,
    // Fast start, slow end: the cubic Bézier (0, 0), (0.58, 1).
    easeOut,
};

// The eased progress for a linear progress t in [0, 1].
double ease(Easing easing, double t);

// One animated number, a plain value kept by the widget that paints it. Its value is a function of
// the time it is read at, so paint code reads it at paint time and a frame costs no allocation.
class Animation
{
public:
    explicit Animation(double value = 0.0) : m_from(value), m_to(value) {}

    // Ends any motion at `value`.
    void jump(double value);
    // Moves from the value at `now` to `to` over `duration`.
    void start(double to, Clock::Duration now, Clock::Duration duration, Easing easing);

    double value(Clock::Duration now) const;
    double target() const { return m_to; }
    // When the motion ends.
    Clock::Duration end() const { return m_start + m_duration; }

private:
    double m_from;
    double m_to;
    Clock::Duration m_start{0};
    Clock::Duration m_duration{0};
    Easing m_easing = Easing::linear;
};
