#include "core/SystemClock.h"

#include "core/CancellationError.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <time.h>

namespace {

Clock::Duration readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Suspends until a single-shot timer fires or the token is cancelled, whichever comes first.
class TimerAwaiter
{
public:
    TimerAwaiter(Clock::Duration duration, CancellationToken token) : m_duration(duration), m_token(std::move(token)) {}

    bool await_ready() const { return m_token.isCancelled() || m_duration <= Clock::Duration::zero(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        state->handle = handle;
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        state->timer = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [state] { state->finish(false); });
        m_token.onCancel(timer, [state] { state->finish(true); });
        timer->start(std::chrono::ceil<std::chrono::milliseconds>(m_duration));
    }

    void await_resume() const
    {
        if (m_state->cancelled || m_token.isCancelled()) {
            throw CancellationError();
        }
    }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        QPointer<QTimer> timer;
        bool done = false;
        bool cancelled = false;

        void finish(bool byCancel)
        {
            if (done) {
                return;
            }
            done = true;
            cancelled = byCancel;
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
            handle.resume();
        }
    };

    Clock::Duration m_duration;
    CancellationToken m_token;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

Clock::Duration SystemClock::uptime() const
{
    return readClock(CLOCK_MONOTONIC);
}

Clock::Duration SystemClock::continuous() const
{
    return readClock(CLOCK_BOOTTIME);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemClock::sleepFor(Duration duration, CancellationToken token)
{
    // A named awaiter: GCC 12 destroys a temporary operand of co_await twice.
    TimerAwaiter awaiter(duration, std::move(token));
    co_await awaiter;
}

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
