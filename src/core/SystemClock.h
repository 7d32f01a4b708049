#pragma once

#include "core/Clock.h"

// The real Clock: POSIX clocks for uptime, the system time for the wall clock, and sleeps timed on
// the continuous clock (CLOCK_BOOTTIME), so that time the machine spends asleep counts.
class SystemClock final : public Clock
{
public:
    Duration uptime() const override;
    Duration continuous() const override;
    QDateTime now() const override;
    QCoro::Task<void> sleepFor(Duration duration, CancellationToken token = {}) override;
};
