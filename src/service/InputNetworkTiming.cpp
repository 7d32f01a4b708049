/*
 * Turns the time points collected for a request into durations, by walking one table of phases for
 * each transaction and logging those phases whose two points are both known.
 */
#include "service/InputNetworkTiming.h"

#include "core/InputPerformance.h"

#include <chrono>

namespace {

struct Phase
{
    const char* name;
    std::optional<HttpTransactionMetrics::Offset> HttpTransactionMetrics::*start;
    std::optional<HttpTransactionMetrics::Offset> HttpTransactionMetrics::*end;
};

// Neighbouring phases share a point: requestEnd closes "upload" and opens "wait_response". With
// requestStart, requestEnd, responseStart and responseEnd at 10, 30, 180 and 200 ms, the last
// three lines read 20, 150 and 20 ms.
constexpr Phase phases[] = {
    {"dns", &HttpTransactionMetrics::domainLookupStart, &HttpTransactionMetrics::domainLookupEnd},
    {"connect", &HttpTransactionMetrics::connectStart, &HttpTransactionMetrics::connectEnd},
    {"tls", &HttpTransactionMetrics::secureConnectionStart, &HttpTransactionMetrics::secureConnectionEnd},
    {"upload", &HttpTransactionMetrics::requestStart, &HttpTransactionMetrics::requestEnd},
    {"wait_response", &HttpTransactionMetrics::requestEnd, &HttpTransactionMetrics::responseStart},
    {"download", &HttpTransactionMetrics::responseStart, &HttpTransactionMetrics::responseEnd},
};

} // namespace

void InputNetworkTiming::didFinishCollectingMetrics(const std::vector<HttpTransactionMetrics>& transactions) const
{
    for (const HttpTransactionMetrics& transaction : transactions) {
        for (const Phase& phase : phases) {
            const auto& start = transaction.*phase.start;
            const auto& end = transaction.*phase.end;
            if (start && end) {
                const double milliseconds = std::chrono::duration<double, std::milli>(*end - *start).count();
                InputPerformance::log(phase.name, m_id, milliseconds);
            }
        }
        InputPerformance::mark(transaction.reusedConnection ? "HTTP connection reused" : "HTTP connection new");
    }
}

HttpTransport::MetricsObserver InputNetworkTiming::observer() const
{
    // Captures a copy, so the observer stays valid when the transport calls it after this object
    // is gone.
    return [timing = *this](const std::vector<HttpTransactionMetrics>& transactions) {
        timing.didFinishCollectingMetrics(transactions);
    };
}
