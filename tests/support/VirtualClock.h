#pragma once

#include "core/Clock.h"

#include <coroutine>
#include <memory>
#include <vector>

// A Clock that moves only when a test advances it. Sleepers wake in deadline order, inside
// advance(), so hours of waiting take microseconds.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC));
    ~VirtualClock() override;

    Duration uptime() const override { return m_elapsed + m_uptimeOffset; }
    Duration continuous() const override { return m_elapsed; }
    QDateTime now() const override;
    QCoro::Task<void> sleepFor(Duration duration, CancellationToken token = {}) override;

    // Moves time forward, waking every sleeper whose deadline is reached, earliest first.
    void advance(Duration by);
    // Moves the wall clock only (a user changing the system time).
    void shiftWallClock(Duration by) { m_wallOffset += by; }
    // Simulates a machine sleep: continuous time and the wall clock move, uptime does not.
    void sleepMachine(Duration by);

    // Wakes the pending sleepers as cancelled (a few rounds), so a test that ends with work waiting on this
    // clock lets that work end instead of leaving its coroutine (which holds the clock) for ever.
    void cancelSleepers();
    // The same for every clock still alive: called when a test program's tests have run, for work that
    // went on waiting after its test ended (a reply that came in during a later test, then a retry's
    // sleep) and that, with the clock its coroutine holds, would otherwise stay for ever.
    static void cancelEverySleeper();

    // Sleepers that have not woken yet.
    int pendingSleepers() const;
    // The earliest deadline still pending, as continuous time; nullopt when none.
    std::optional<Duration> nextDeadline() const;

    struct Sleeper;

private:
    Duration m_elapsed{std::chrono::hours(1)};
    Duration m_uptimeOffset{0};
    Duration m_wallOffset{0};
    QDateTime m_start;
    std::vector<std::shared_ptr<Sleeper>> m_sleepers;
    std::unique_ptr<QObject> m_context;
};
