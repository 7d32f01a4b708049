#include "dictation/MicrophoneActivity.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

constexpr double floorPower = -160;
constexpr double snapLevel = 0.008;
// Quiet ticks after which speech counts as ended (the hold-over keeps it for one tick fewer).
constexpr int quietTicksToEnd = 8;

} // namespace

void MicrophoneActivity::update(double averagePower, double peakPower)
{
    const double a =
        std::isfinite(averagePower) && averagePower >= floorPower ? std::min(averagePower, 0.0) : floorPower;
    const double p = std::isfinite(peakPower) ? std::min(std::max(peakPower, a), 0.0) : a;
    const double e = 0.8 * a + 0.2 * p;

    bool speaking = false;
    if (a > -60 && e >= -52) {
        audible = true;
        quietFrames = 0;
        speaking = true;
    } else if (audible) {
        quietFrames += 1;
        if (e < -58 || a <= -60 || quietFrames >= quietTicksToEnd) {
            audible = false;
        } else {
            speaking = true;
        }
    }

    double n = (e + 54) / 40;
    n = std::isnan(n) ? 0 : std::clamp(n, 0.0, 1.0);
    const double target = speaking ? 0.78 + 0.22 * n : 0;
    const double k = target > level ? 0.68 : 0.28;
    level = level + (target - level) * k;

    if (level < snapLevel) {
        level = 0;
        bars.fill(0);
        phase = 0;
        return;
    }
    phase += tickSeconds;
    for (int i = 0; i < barCount; ++i) {
        const double x = i;
        const double shape = 0.72 + 0.28 * (1 - std::abs(x - 5) / 5);
        const double s1 = 0.5 * std::sin(2.3 * x + (10 + 1.3 * ((7 * i) % 5)) * phase) + 0.5;
        const double s2 = 0.5 * std::sin(1.7 * x + (14 + 2.1 * (i % 3)) * phase) + 0.5;
        const double wave = 0.18 + 0.82 * (0.65 * s1 + 0.35 * s2);
        bars[static_cast<std::size_t>(i)] = shape * level * wave;
    }
}

std::ostream& operator<<(std::ostream& stream, const MicrophoneActivity& activity)
{
    stream << "{level " << activity.level << ", audible " << activity.audible << ", quietFrames "
           << activity.quietFrames << ", phase " << activity.phase << ", bars";
    for (double bar : activity.bars) {
        stream << ' ' << bar;
    }
    return stream << '}';
}
