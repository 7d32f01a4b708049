// Requests per second through HttpTransport against FakeService on loopback, beside the same
// requests through a bare libcurl easy handle on a kept-alive connection. Target: the transport
// keeps at least 0.8 of the bare loop's rate.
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

BENCHMARK(bareCurlLoop)->Name("BareCurlEasyLoop")->UseRealTime()->MinTime(2.0);
BENCHMARK(transportLoop)->Name("HttpTransport")->UseRealTime()->MinTime(2.0);

// Prints the usual table, then the transport's rate as a share of the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.real_accumulated_time > 0) {
                rates[run.benchmark_name()] = double(run.iterations) / run.real_accumulated_time;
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
    const auto bare = reporter.rates.find("BareCurlEasyLoop/min_time:2.000/real_time");
    const auto ours = reporter.rates.find("HttpTransport/min_time:2.000/real_time");
    if (bare != reporter.rates.end() && ours != reporter.rates.end()) {
        std::printf("HttpTransport / bare curl loop: %.2f (target at least 0.80)\n", ours->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}
