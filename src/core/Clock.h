#pragma once

#include "core/CancellationToken.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

// The one source of time of the program. Every timer and sleep goes through a Clock so that tests
// can run hours of waiting in virtual time.
class Clock
{
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Time since boot that stops while the machine sleeps (CLOCK_MONOTONIC).
    virtual Duration uptime() const = 0;
    // Time since boot that keeps counting while the machine sleeps (CLOCK_BOOTTIME).
    virtual Duration continuous() const = 0;
    // Wall-clock time.
    virtual QDateTime now() const = 0;

    // Resumes the caller on its own thread after `duration` of continuous time.
    // Throws CancellationError when the token is cancelled first.
    virtual QCoro::Task<void> sleepFor(Duration duration, CancellationToken token = {}) = 0;

    // The real clock of the process.
    static std::shared_ptr<Clock> system();
};

// Converts seconds given as a floating-point number into a Clock::Duration.
constexpr Clock::Duration clockSeconds(double seconds)
{
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
}
