#include "core/HttpRequest.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

QCoro::Task<int> sendAsync(HttpRequest request)
{
    auto sending = InputAPI::session().send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    co_return response.status;
}

TEST(InputAPISession, ThreadsRacingForItFirstGetTheSameSession)
{
    std::latch ready(2);
    HttpTransport* seen[2] = {};
    auto ask = [&](int slot) {
        ready.arrive_and_wait();
        seen[slot] = &InputAPI::session();
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();

    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &InputAPI::session());
}

TEST(InputAPISession, ARepeatedCacheableGetGoesToTheNetworkAgain)
{
    FakeService service;
    Reply cacheable = Reply::json(R"({"data":{}})");
    cacheable.headers.append(FakeService::Header{"Cache-Control", "public, max-age=86400"});
    cacheable.headers.append(FakeService::Header{"Last-Modified", "Mon, 01 Jun 2026 10:00:00 GMT"});
    service.on("GET", "/v1/input-capabilities", cacheable);

    EXPECT_EQ(QCoro::waitFor(sendAsync(HttpRequest(service.url("/v1/input-capabilities")))), 200);
    EXPECT_EQ(QCoro::waitFor(sendAsync(HttpRequest(service.url("/v1/input-capabilities")))), 200);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1].hasHeader("If-Modified-Since"));
    EXPECT_FALSE(requests[1].hasHeader("Cookie"));
}

TEST(InputAPISession, SixParallelRequestsShareAtMostFourConnections)
{
    FakeService service;
    Reply held = Reply::json(R"({"data":{}})");
    held.delay = 250ms;
    service.on("GET", "/v1/input-history", held);

    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(sendAsync(HttpRequest(service.url("/v1/input-history"))));
    }
    for (auto& task : tasks) {
        EXPECT_EQ(QCoro::waitFor(task), 200);
    }
    EXPECT_EQ(service.connectionCount(), 4);
    EXPECT_EQ(service.peakOpenConnections(), 4);
}

} // namespace
