/*
 * Checks the transport settings that ServiceContext hands out, first as plain values and then by
 * their effect on a fake service. The later tests build an HttpTransport from those options, send
 * through a small coroutine and read the traffic the service recorded.
 */
#include "core/HttpRequest.h"
#include "service/HttpTransport.h"
#include "service/ServiceContext.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

// The request is taken by value so that it lives in the coroutine's frame; the session is only
// referenced and must outlive the task.
QCoro::Task<int> inputAPISessionTestSendAsync(HttpTransport& session, HttpRequest request)
{
    auto sending = session.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    co_return response.status;
}

TEST(InputAPISession, RequestsSilentFor65SecondsOrRunningFor90TimeOut)
{
    const HttpTransport::Options options = ServiceContext::sessionOptions();
    EXPECT_EQ(options.requestTimeout, 65s);
    EXPECT_EQ(options.resourceTimeout, 90s);
    EXPECT_EQ(options.maxConnectionsPerHost, 4);
}

// The answer may be cached for 86400 seconds, one day, so a caching client would skip the second
// request or send it with If-Modified-Since. Two plain requests rule out both.
TEST(InputAPISession, ARepeatedCacheableGetGoesToTheNetworkAgain)
{
    FakeService service;
    // The session the composition root makes for every client of the service.
    HttpTransport session(ServiceContext::sessionOptions());
    Reply cacheable = Reply::json(R"({"data":{}})");
    cacheable.headers.append(FakeService::Header{"Cache-Control", "public, max-age=86400"});
    cacheable.headers.append(FakeService::Header{"Last-Modified", "Mon, 01 Jun 2026 10:00:00 GMT"});
    service.on("GET", "/v1/input-capabilities", cacheable);

    EXPECT_EQ(QCoro::waitFor(inputAPISessionTestSendAsync(session, HttpRequest(service.url("/v1/input-capabilities")))),
              200);
    EXPECT_EQ(QCoro::waitFor(inputAPISessionTestSendAsync(session, HttpRequest(service.url("/v1/input-capabilities")))),
              200);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1].hasHeader("If-Modified-Since"));
    EXPECT_FALSE(requests[1].hasHeader("Cookie"));
}

TEST(InputAPISession, SixParallelRequestsShareAtMostFourConnections)
{
    FakeService service;
    // The session the composition root makes for every client of the service.
    HttpTransport session(ServiceContext::sessionOptions());
    Reply held = Reply::json(R"({"data":{}})");
    // Holds each answer long enough for the requests to overlap; quick answers could get by with
    // fewer connections.
    held.delay = 250ms;
    service.on("GET", "/v1/input-history", held);

    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(inputAPISessionTestSendAsync(session, HttpRequest(service.url("/v1/input-history"))));
    }
    // All six are already running when the first wait begins. Four take a connection each, and the
    // other two reuse one that has become free.
    for (auto& task : tasks) {
        EXPECT_EQ(QCoro::waitFor(task), 200);
    }
    EXPECT_EQ(service.connectionCount(), 4);
    EXPECT_EQ(service.peakOpenConnections(), 4);
}

} // namespace
