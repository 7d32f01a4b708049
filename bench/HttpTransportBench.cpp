// Requests per second through HttpTransport against FakeService on loopback, beside the same
// requests through a bare libcurl easy handle on a kept-alive connection. Target: the transport,
// one request after the other, keeps at least 0.8 of the bare loop's rate. The transport also runs
// with four requests in flight (its connection limit), the way several clients share it.
#include "core/HttpRequest.h"
#include "service/HttpTransport.h"
#include "support/FakeService.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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

BENCHMARK(bareCurlLoop)->Name("BareCurlEasyLoop")->UseRealTime()->MinTime(2.0);
BENCHMARK(transportLoop)->Name("HttpTransport")->UseRealTime()->MinTime(2.0);
BENCHMARK(transportInFlight)->Name("HttpTransportFourInFlight")->UseRealTime()->MinTime(2.0);

// Prints the usual table, then the transport's rate as a share of the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) {
                rates[run.run_name.function_name] = items->second.value;
            }
        }
    }

    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FakeService fake;
    fake.on("GET", QStringLiteral("/v1/input-capabilities"), FakeService::Reply::json(answer));
    service = &fake;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.rates.find("BareCurlEasyLoop");
    const auto ours = reporter.rates.find("HttpTransport");
    const auto inFlight = reporter.rates.find("HttpTransportFourInFlight");
    if (bare != reporter.rates.end() && ours != reporter.rates.end()) {
        std::printf("HttpTransport / bare curl loop, one at a time: %.2f (target at least 0.80)\n",
                    ours->second / bare->second);
    }
    if (bare != reporter.rates.end() && inFlight != reporter.rates.end()) {
        std::printf("HttpTransport / bare curl loop, four in flight: %.2f\n", inFlight->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}
