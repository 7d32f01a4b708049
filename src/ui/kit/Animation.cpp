/*
 * Computes eased numbers as pure functions of time, with no timer or per-frame state. An Animation
 * holds its two end values, a start, a duration and a curve; value() turns a time into linear
 * progress, passes it through ease() and interpolates. The Bézier curves are given by parameter
 * rather than by x, so cubicBezier first searches for the parameter that matches the progress.
 */
#include "ui/kit/Animation.h"

#include <algorithm>
#include <cmath>

namespace {

// A cubic Bézier through (0,0) and (1,1) with control points (x1, y1) and (x2, y2), solved for x.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // One coordinate of the curve at parameter t; the end points 0 and 1 reduce their terms to
    // nothing and t³.
    const auto at = [](double a, double b, double t) {
        const double u = 1.0 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    const auto slope = [](double a, double b, double t) {
        const double u = 1.0 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1.0 - b);
    };
    // Progress itself is the first guess for the parameter, and Newton's method refines it. For
    // easeInOut at 0.5 the guess is already exact and the result is 0.5.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = at(x1, x2, t) - x;
        const double d = slope(x1, x2, t);
        // A nearly flat slope ends the search too, since dividing by it would throw t far off.
        if (std::abs(error) < 1e-7 || std::abs(d) < 1e-7) {
            break;
        }
        t = std::clamp(t - error / d, 0.0, 1.0);
    }
    // Bisection finishes what Newton's steps could not.
    double low = 0.0;
    double high = 1.0;
    // x rises with t for the control points used here, so the sign of the error tells which half
    // to keep. The first probe is Newton's last t, not the midpoint.
    for (int i = 0; i < 30 && std::abs(at(x1, x2, t) - x) > 1e-7; ++i) {
        (at(x1, x2, t) < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return at(y1, y2, t);
}

} // namespace

double ease(Easing easing, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
    case Easing::linear:
        return t;
    case Easing::easeInOut:
        return cubicBezier(0.42, 0.0, 0.58, 1.0, t);
    case Easing::easeOut:
        return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
    }
    return t;
}

void Animation::jump(double value)
{
    // A zero duration makes value() return the target for whatever time it is asked.
    m_from = value;
    m_to = value;
    m_duration = Clock::Duration{0};
}

void Animation::start(double to, Clock::Duration now, Clock::Duration duration, Easing easing)
{
    // The current value must be read before the other fields change, as value() depends on them. A
    // linear move from 0 to 1 that is redirected halfway goes on from 0.5 without a jump.
    m_from = value(now);
    m_to = to;
    m_start = now;
    m_duration = duration;
    m_easing = easing;
}

double Animation::value(Clock::Duration now) const
{
    // Returning the target itself ends the motion exactly, free of rounding, and keeps a zero
    // duration out of the division below.
    if (m_duration <= Clock::Duration{0} || now >= end()) {
        return m_to;
    }
    if (now <= m_start) {
        return m_from;
    }
    // A quarter of the way from 2 to 10 on the linear curve gives 2 + 8 × 0.25 = 4.
    const double progress = double((now - m_start).count()) / double(m_duration.count());
    return m_from + (m_to - m_from) * ease(m_easing, progress);
}
