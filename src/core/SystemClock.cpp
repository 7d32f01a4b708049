#include "core/SystemClock.h"

#include "core/CancellationError.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <coroutine>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

Clock::Duration readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// A one-shot timer on CLOCK_BOOTTIME, which keeps counting while the machine sleeps (QTimer counts
// on CLOCK_MONOTONIC, which stops): a wait of an hour ends an hour later by the clock on the wall,
// also across a suspend. The descriptor is closed with the notifier. Null when the kernel refuses.
QObject* makeContinuousTimer(Clock::Duration duration)
{
    const int fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(seconds.count());
    spec.it_value.tv_nsec = static_cast<long>((duration - seconds).count());
    if (timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    return notifier;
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
        QObject* timer = makeContinuousTimer(m_duration);
        if (auto* notifier = qobject_cast<QSocketNotifier*>(timer)) {
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [state] { state->finish(false); });
        } else {
            auto* fallback = new QTimer();
            fallback->setSingleShot(true);
            fallback->setTimerType(Qt::PreciseTimer);
            QObject::connect(fallback, &QTimer::timeout, fallback, [state] { state->finish(false); });
            fallback->start(std::chrono::ceil<std::chrono::milliseconds>(m_duration));
            timer = fallback;
        }
        state->timer = timer;
        m_token.onCancel(timer, [state] { state->finish(true); });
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
        QPointer<QObject> timer;
        bool done = false;
        bool cancelled = false;

        void finish(bool byCancel)
        {
            if (done) {
                return;
            }
            done = true;
            cancelled = byCancel;
            if (auto* notifier = qobject_cast<QSocketNotifier*>(timer)) {
                notifier->setEnabled(false);
            } else if (auto* fallback = qobject_cast<QTimer*>(timer)) {
                fallback->stop();
            }
            if (timer) {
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
