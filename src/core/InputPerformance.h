#pragma once

#include <QUuid>

#include <optional>

class Clock;
class QLoggingCategory;

// Latency of the stages of a voice input (credentials, upload, the network phases, delivery),
// measured on the system's uptime clock and written one line per measurement to the log category
// "<prefix>.latency" at info level, where prefix is the product's notification prefix
// ("app.quibrel.input"). Signposts for tracing go to "<prefix>.signposts" at debug level, off unless
// logging rules turn them on. Nothing is kept, sent or shown.
class InputPerformance
{
public:
    InputPerformance() = delete;

    struct Interval
    {
        const char* name;
        quint64 id;
        // Uptime at the start, in seconds.
        double start;
    };

    // The uptime clock, in seconds.
    static double now();
    static double now(const Clock& clock);

    // Writes "stage=<stage> request=<UPPER-CASE UUID or none> elapsed_ms=<elapsed>" when the
    // elapsed milliseconds are finite and not negative. `stage` is a constant text of the caller.
    static void log(const char* stage, const std::optional<QUuid>& request, double elapsedMilliseconds);
    // Logs the time from `start` (an uptime reading) to now, unless start is absent, not positive,
    // in the future, or 900 seconds or more ago.
    static void logSince(const char* stage, const std::optional<QUuid>& request, std::optional<double> start);
    static void logSince(const char* stage, const std::optional<QUuid>& request, std::optional<double> start,
                         const Clock& clock);

    static Interval begin(const char* name);
    static void end(const Interval& interval);
    static void mark(const char* name);

    // The two log categories, named after the product prefix that is registered when they are first
    // used; they keep that name for the life of the process.
    static const QLoggingCategory& logger();
    static const QLoggingCategory& signpostLog();
};
