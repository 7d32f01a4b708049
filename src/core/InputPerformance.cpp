/*
 * Measures how long stages take on an uptime clock counted in seconds and writes the results to
 * two log categories. Timings pass from logSince(), which turns a start reading into elapsed
 * milliseconds, to log(), which filters and writes them. Signposts pair begin() and end() through
 * an Interval that the caller holds, so no list of open intervals exists here. Both categories
 * come from one set of handles built on first use, so a product has to register before that for
 * its prefix to appear.
 */
#include "core/InputPerformance.h"

#include "core/Clock.h"
#include "core/InputProduct.h"
#include "core/UuidText.h"

#include <QLoggingCategory>

#include <atomic>
#include <cmath>

namespace {

constexpr double longestInterval = 900.0;

struct LogHandles
{
    // Members are initialised in declaration order, so both names must stay declared above the
    // categories that take their pointers.
    explicit LogHandles(const QString& prefix)
        : latencyName((prefix + QStringLiteral(".latency")).toUtf8()),
          signpostName((prefix + QStringLiteral(".signposts")).toUtf8()), latency(latencyName.constData(), QtInfoMsg),
          signposts(signpostName.constData(), QtInfoMsg)
    {
    }

    // The categories keep pointers to their names, so the names live beside them.
    const QByteArray latencyName;
    const QByteArray signpostName;
    const QLoggingCategory latency;
    const QLoggingCategory signposts;
};

const LogHandles& handles()
{
    // Made once on first use and kept until the process ends, also past static destruction.
    static const LogHandles* const instance = new LogHandles(InputProduct::notificationPrefix());
    return *instance;
}

const Clock& systemClock()
{
    static const std::shared_ptr<Clock> clock = Clock::system();
    return *clock;
}

std::atomic<quint64> nextSignpostID{1};

} // namespace

double InputPerformance::now()
{
    return now(systemClock());
}

double InputPerformance::now(const Clock& clock)
{
    return std::chrono::duration<double>(clock.uptime()).count();
}

void InputPerformance::log(const char* stage, const std::optional<QUuid>& request, double elapsedMilliseconds)
{
    // Negative zero passes this test, because it does not compare as less than zero.
    if (!std::isfinite(elapsedMilliseconds) || elapsedMilliseconds < 0) {
        return;
    }
    const QLoggingCategory& category = logger();
    if (!category.isInfoEnabled()) {
        return;
    }
    // A named local keeps the bytes alive while the log statement reads them through a raw
    // pointer.
    const QByteArray requestText = request ? UuidText::format(*request).toLatin1() : QByteArray("none");
    // Adding zero turns a negative zero into a plain one.
    qCInfo(category, "stage=%s request=%s elapsed_ms=%f", stage, requestText.constData(), elapsedMilliseconds + 0.0);
}

void InputPerformance::logSince(const char* stage, const std::optional<QUuid>& request, std::optional<double> start)
{
    logSince(stage, request, start, systemClock());
}

void InputPerformance::logSince(const char* stage, const std::optional<QUuid>& request, std::optional<double> start,
                                const Clock& clock)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!start || !(*start > 0)) {
        return;
    }
    const double current = now(clock);
    // With a start of 100.0, a reading of 100.25 logs 250 ms, while 1000.0 is exactly 900 seconds
    // later and logs nothing.
    if (*start > current || current - *start >= longestInterval) {
        return;
    }
    log(stage, request, (current - *start) * 1000.0);
}

InputPerformance::Interval InputPerformance::begin(const char* name)
{
    // Relaxed order is enough: the counter only has to give distinct numbers and publishes no
    // other data between threads.
    const Interval interval{name, nextSignpostID.fetch_add(1, std::memory_order_relaxed), now()};
    qCDebug(signpostLog(), "begin %s id=%llu", name, static_cast<unsigned long long>(interval.id));
    return interval;
}

void InputPerformance::end(const Interval& interval)
{
    const double elapsed = (now() - interval.start) * 1000.0;
    qCDebug(signpostLog(), "end %s id=%llu %.1f ms", interval.name, static_cast<unsigned long long>(interval.id),
            elapsed);
}

void InputPerformance::mark(const char* name)
{
    qCDebug(signpostLog(), "event %s", name);
}

const QLoggingCategory& InputPerformance::logger()
{
    return handles().latency;
}

const QLoggingCategory& InputPerformance::signpostLog()
{
    return handles().signposts;
}
