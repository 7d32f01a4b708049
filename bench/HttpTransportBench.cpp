// Requests per second through HttpTransport against FakeService on loopback, beside the same
// requests through a bare libcurl easy handle on a kept-alive connection. Target: the transport,
// one request after the other, keeps at least 0.8 of the bare loop's rate. The transport also runs
// with four requests in flight (its connection limit), the way several clients share it.
#include "InterleavedStart.h"
#include "core/HttpRequest.h"
#include "service/HttpTransport.h"
#include "support/FakeService.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

FakeService* service = nullptr;
const QByteArray answer(512, 'a');

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void bareCurlLoop(benchmark::State& state)
{
    const QByteArray url = service->url(QStringLiteral("/v1/input-capabilities")).toEncoded();
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("request failed");
            break;
        }
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
}

// The loop runs inside one coroutine, as a client awaiting request after request would.
QCoro::Task<void> sendAll(benchmark::State* state, HttpTransport* transport, const HttpRequest* request)
{
    for (auto _ : *state) {
        const HttpResponse response = co_await transport->send(*request);
        if (response.status != 200) {
            state->SkipWithError("request failed");
            break;
        }
    }
}

void transportLoop(benchmark::State& state)
{
    HttpTransport transport;
    const HttpRequest request(service->url(QStringLiteral("/v1/input-capabilities")));
    QCoro::waitFor(sendAll(&state, &transport, &request));
    state.SetItemsProcessed(state.iterations());
}

QCoro::Task<int> sendOne(HttpTransport* transport, const HttpRequest* request)
{
    const HttpResponse response = co_await transport->send(*request);
    co_return response.status;
}

// Each iteration sends four requests at once and waits for all of them.
QCoro::Task<void> sendBatches(benchmark::State* state, HttpTransport* transport, const HttpRequest* request)
{
    for (auto _ : *state) {
        std::vector<QCoro::Task<int>> batch;
        for (int i = 0; i < 4; ++i) {
            batch.push_back(sendOne(transport, request));
        }
        for (auto& task : batch) {
            if (co_await task != 200) {
                state->SkipWithError("request failed");
            }
        }
    }
}

void transportInFlight(benchmark::State& state)
{
    HttpTransport transport;
    const HttpRequest request(service->url(QStringLiteral("/v1/input-capabilities")));
    QCoro::waitFor(sendBatches(&state, &transport, &request));
    state.SetItemsProcessed(state.iterations() * 4);
}

// The machines this runs on are often busy, so each case runs several times, the repetitions of
// the three cases interleaved in random order, and the rates compared are the medians.
constexpr int repetitions = 7;

BENCHMARK(bareCurlLoop)
    ->Name("BareCurlEasyLoop")
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(transportLoop)
    ->Name("HttpTransport")
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();
BENCHMARK(transportInFlight)
    ->Name("HttpTransportFourInFlight")
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->DisplayAggregatesOnly();

// Prints the usual table, then the rates and the transport's share of the bare loop's rate.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end()) {
                continue;
            }
            // The median when there are repetitions; the single run's rate when there are not.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || run.aggregate_name == "median") {
                rates[run.run_name.function_name] = items->second.value;
            }
        }
    }

    std::optional<double> rate(const std::string& name) const
    {
        const auto found = rates.find(name);
        return found == rates.end() ? std::nullopt : std::optional<double>(found->second);
    }

private:
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    initializeInterleaved(argc, argv);
    FakeService fake;
    fake.on("GET", QStringLiteral("/v1/input-capabilities"), FakeService::Reply::json(answer));
    service = &fake;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.rate("BareCurlEasyLoop");
    const auto ours = reporter.rate("HttpTransport");
    const auto inFlight = reporter.rate("HttpTransportFourInFlight");
    std::printf("\nRequests per second (median of the repetitions):\n");
    const auto line = [](const char* name, std::optional<double> value) {
        if (value) {
            std::printf("  %-40s %10.0f\n", name, *value);
        }
    };
    line("bare curl easy loop, one at a time", bare);
    line("HttpTransport, one at a time", ours);
    line("HttpTransport, four in flight", inFlight);
    if (bare && ours) {
        const double ratio = *ours / *bare;
        std::printf("HttpTransport / bare curl loop, one at a time: %.2f (target at least 0.80: %s)\n", ratio,
                    ratio >= 0.8 ? "met" : "NOT met");
    }
    if (bare && inFlight) {
        std::printf("HttpTransport / bare curl loop, four in flight: %.2f\n", *inFlight / *bare);
    }
    benchmark::Shutdown();
    return 0;
}
