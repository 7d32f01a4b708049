#include "support/VirtualClock.h"

#include "core/CancellationError.h"

#include <algorithm>
#include <set>

struct VirtualClock::Sleeper
{
    Duration deadline;
    std::coroutine_handle<> handle;
    bool done = false;
    bool cancelled = false;

    void wake(bool byCancel)
    {
        if (done) {
            return;
        }
        done = true;
        cancelled = byCancel;
        handle.resume();
    }
};

namespace {
struct SleepAwaiter
{
    std::shared_ptr<VirtualClock::Sleeper> sleeper;
    CancellationToken token;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { sleeper->handle = handle; }
    void await_resume() const
    {
        if (sleeper->cancelled || token.isCancelled()) {
            throw CancellationError();
        }
    }
};
} // namespace

namespace {
// Every clock alive, for cancelEverySleeper(); tests run on the main thread only.
std::set<VirtualClock*>& liveClocks()
{
    static std::set<VirtualClock*> clocks;
    return clocks;
}
} // namespace

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)), m_context(std::make_unique<QObject>())
{
    liveClocks().insert(this);
}

VirtualClock::~VirtualClock()
{
    liveClocks().erase(this);
}

void VirtualClock::cancelEverySleeper()
{
    // Copied: a sleeper's end may release the last hold on its clock.
    const std::set<VirtualClock*> clocks = liveClocks();
    for (VirtualClock* clock : clocks) {
        if (liveClocks().contains(clock)) {
            clock->cancelSleepers();
        }
    }
}

QDateTime VirtualClock::now() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_elapsed + m_wallOffset);
    return m_start.addMSecs(ms.count());
}

QCoro::Task<void> VirtualClock::sleepFor(Duration duration, CancellationToken token)
{
    token.throwIfCancelled();
    auto sleeper = std::make_shared<Sleeper>();
    sleeper->deadline = m_elapsed + std::max(duration, Duration::zero());
    m_sleepers.push_back(sleeper);
    token.onCancel(m_context.get(), [sleeper] { sleeper->wake(true); });
    // A named awaiter: GCC 12 destroys a temporary operand of co_await twice.
    SleepAwaiter awaiter{sleeper, token};
    co_await awaiter;
}

void VirtualClock::advance(Duration by)
{
    const Duration target = m_elapsed + by;
    while (true) {
        std::erase_if(m_sleepers, [](const auto& s) { return s->done; });
        auto next = std::min_element(m_sleepers.begin(), m_sleepers.end(),
                                     [](const auto& a, const auto& b) { return a->deadline < b->deadline; });
        if (next == m_sleepers.end() || (*next)->deadline > target) {
            break;
        }
        auto sleeper = *next;
        m_elapsed = std::max(m_elapsed, sleeper->deadline);
        sleeper->wake(false);
    }
    m_elapsed = target;
}

void VirtualClock::sleepMachine(Duration by)
{
    m_uptimeOffset -= by;
    advance(by);
}

void VirtualClock::cancelSleepers()
{
    // A woken coroutine may start another sleep, which a few more rounds cancel in turn; a loop that
    // sleeps again whatever happens (a ticker) is left waiting rather than spun for ever.
    for (int round = 0; round < 3 && pendingSleepers() > 0; ++round) {
        const auto sleepers = m_sleepers;
        for (const auto& sleeper : sleepers) {
            sleeper->wake(true);
        }
        std::erase_if(m_sleepers, [](const auto& s) { return s->done; });
    }
}

int VirtualClock::pendingSleepers() const
{
    return static_cast<int>(
        std::count_if(m_sleepers.begin(), m_sleepers.end(), [](const auto& s) { return !s->done; }));
}

std::optional<Clock::Duration> VirtualClock::nextDeadline() const
{
    std::optional<Duration> best;
    for (const auto& s : m_sleepers) {
        if (!s->done && (!best || s->deadline < *best)) {
            best = s->deadline;
        }
    }
    return best;
}
