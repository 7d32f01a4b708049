/*
 * Checks how a token refresh is sent and when it is sent a second time. The fixture runs the
 * request code and the real HTTP transport against a fake service, and replaces the sleep with a
 * recorder so that waits between attempts cost no time. A test scripts the replies it needs, runs
 * the coroutine to its end on an event loop, and then looks at the error, the recorded sleeps and
 * the requests that arrived. Together the tests allow one retry at most, after certain statuses or
 * a time-out, while other failures end the refresh at once.
 */
#include "service/WrenikRefreshRequest.h"
#include "core/CancellationError.h"
#include "core/URLError.h"
#include "core/WrenikRefreshError.h"
#include "service/HttpTransport.h"
#include "support/FakeService.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

// Sends refreshes to FakeService over the real transport; sleeps are recorded and pass at once.
class WrenikRefreshRequestTest : public ::testing::Test
{
protected:
    QCoro::Task<QByteArray> send(std::chrono::milliseconds timeout = 20s)
    {
        HttpRequest request(service.url(QStringLiteral("/v1/identity/refresh-token")));
        // Set once by the caller; the retry test relies on both attempts carrying this same value.
        request.setHeader("X-Request-ID", "0f8fad5b-d9cb-469f-a165-70867728950e");
        request.timeout = timeout;
        auto sending = WrenikRefreshRequest::send(
            request, QStringLiteral("the-refresh-token"), generation,
            [this](HttpRequest r) { return transport.send(std::move(r)); }, recordingSleep());
        co_return co_await std::move(sending);
    }

    // A sleep that passes at once and records how long it was asked for.
    WrenikRefreshRequest::Sleep recordingSleep()
    {
        // The coroutine reaches the list through the captured this, which lives in the lambda
        // object and not in the coroutine frame. It never suspends on anything, so the caller goes
        // on without delay.
        return [this](double seconds) -> QCoro::Task<void> {
            sleeps.push_back(seconds);
            co_return;
        };
    }

    // Runs the send to its end; the error it ended with, if any.
    std::exception_ptr run(std::chrono::milliseconds timeout = 20s)
    {
        // Stays null on success, which is why a test can write ASSERT_FALSE(run()). The body is
        // assigned only when the send returns normally.
        std::exception_ptr error;
        // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
        auto sendAll = [&]() -> QCoro::Task<void> {
            try {
                auto sending = send(timeout);
                body = co_await std::move(sending);
            } catch (...) {
                error = std::current_exception();
            }
        };
        auto task = sendAll();
        // Runs an event loop until the task is done; the transport needs one to make progress.
        QCoro::waitFor(task);
        return error;
    }

    FakeService service;
    HttpTransport transport;
    // Handed to send() and expected back in the identity of a refresh error.
    QUuid generation = QUuid::createUuid();
    std::vector<double> sleeps;
    QByteArray body;
};

TEST_F(WrenikRefreshRequestTest, PostsTheTokenAndItsCredentialId)
{
    service.on("POST", "/v1/identity/refresh-token", Reply::json(R"({"data":{}})"));
    ASSERT_FALSE(run());
    EXPECT_EQ(body, QByteArray(R"({"data":{}})"));
    ASSERT_EQ(service.requestCount(), 1);
    const auto request = service.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also shows that no other field is sent.
    EXPECT_EQ(sent.keys(), (QStringList{QStringLiteral("refresh_request_id"), QStringLiteral("refresh_token")}));
    // The id is computed from the token alone, so sending the same token again gives the same id.
    EXPECT_EQ(sent.value(QStringLiteral("refresh_request_id")).toString(),
              WrenikRefreshIdentity::makeCredentialID(QStringLiteral("the-refresh-token")));
}

struct RetryCase
{
    const char* name;
    int firstStatus;
    std::optional<QByteArray> retryAfter;
    // Zero is not the same as none: 0.0 stands for a retry without waiting.
    std::optional<double> expectedSleep; // none: no retry
};

class RefreshRetryTest : public WrenikRefreshRequestTest, public ::testing::WithParamInterface<RetryCase>
{
};

TEST_P(RefreshRetryTest, RetriesOnceAsTheAnswerAllows)
{
    const auto& c = GetParam();
    Reply first = Reply::json(R"({"error_code":"BUSY"})", c.firstStatus);
    if (c.retryAfter) {
        first.headers.append({"Retry-After", *c.retryAfter});
    }
    // The queued reply serves the first request and the standing one below serves those after it.
    // An unwanted third attempt would thus be answered too, and show up in the request count.
    service.enqueue("POST", "/v1/identity/refresh-token", first);
    service.on("POST", "/v1/identity/refresh-token", Reply::json(R"({"error_code":"STILL_BUSY"})", 503));
    const auto error = run();
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const WrenikRefreshError& refreshError) {
        // The error must come from the last attempt: STILL_BUSY after a retry, BUSY when the first
        // answer was final. An exception of another type passes this handler and fails the test.
        EXPECT_EQ(refreshError.code, c.expectedSleep ? QStringLiteral("STILL_BUSY") : QStringLiteral("BUSY"));
        EXPECT_EQ(refreshError.identity, WrenikRefreshIdentity(QStringLiteral("the-refresh-token"), generation));
    }
    EXPECT_EQ(service.requestCount(), c.expectedSleep ? 2 : 1);
    // Comparing the whole list checks the number of waits as well as their length.
    EXPECT_EQ(sleeps, c.expectedSleep ? std::vector<double>{*c.expectedSleep} : std::vector<double>{});
    if (c.expectedSleep) {
        const auto requests = service.requests();
        // The second attempt must repeat the first: same request id and same body, with the same
        // credential id in it.
        EXPECT_EQ(requests[1].header("X-Request-ID"), requests[0].header("X-Request-ID"));
        EXPECT_EQ(requests[1].body, requests[0].body);
    }
}

// A Retry-After of 30 is waited for in full, while 31 means no retry at all, not a shorter wait.
// "-3" becomes 0.0. Without the header, or with a date in it, the wait is 2.0 seconds, whereas
// "nan" ends the refresh. The statuses 400 and 302 are final even though they carry no header.
INSTANTIATE_TEST_SUITE_P(Answers, RefreshRetryTest,
                         ::testing::Values(RetryCase{"RetryAfterFive", 503, QByteArray("5"), 5.0},
                                           RetryCase{"RetryAfterThirtyOne", 503, QByteArray("31"), std::nullopt},
                                           RetryCase{"RetryAfterThirty", 429, QByteArray("30"), 30.0},
                                           RetryCase{"NegativeMeansAtOnce", 500, QByteArray("-3"), 0.0},
                                           RetryCase{"NoHeaderTwoSeconds", 502, std::nullopt, 2.0},
                                           RetryCase{"HttpDateTwoSeconds", 503,
                                                     QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"), 2.0},
                                           RetryCase{"NotANumber", 503, QByteArray("nan"), std::nullopt},
                                           RetryCase{"ClientErrorNoRetry", 400, std::nullopt, std::nullopt},
                                           RetryCase{"RedirectStatusNoRetry", 302, std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WrenikRefreshRequestTest, TerminalAnswerIsNotRetried)
{
    service.on("POST", "/v1/identity/refresh-token", Reply::json(R"({"error_code":"SESSION_REVOKED"})", 401));
    const auto error = run();
    ASSERT_TRUE(error);
    // The inner handler looks at the error and throws it on, so that EXPECT_THROW can still check
    // its type.
    EXPECT_THROW(
        {
            try {
                std::rethrow_exception(error);
            } catch (const WrenikRefreshError& e) {
                EXPECT_TRUE(e.isTerminal());
                throw;
            }
        },
        WrenikRefreshError);
    EXPECT_EQ(service.requestCount(), 1);
}

TEST_F(WrenikRefreshRequestTest, TimeOutIsRetriedOnceAfterOneSecond)
{
    // One hanging reply for each of the two attempts. Only the sleep is faked, so each attempt
    // really waits for its 300 milliseconds.
    service.enqueue("POST", "/v1/identity/refresh-token", Reply::withEnding(Reply::Ending::Hang));
    service.enqueue("POST", "/v1/identity/refresh-token", Reply::withEnding(Reply::Ending::Hang));
    const auto error = run(300ms);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), URLError);
    // No answer came, so there is no Retry-After to follow, and the wait is one second instead of
    // the two used for an answer without that header.
    EXPECT_EQ(sleeps, std::vector<double>{1.0});
    EXPECT_EQ(service.requestCount(), 2);
}

TEST_F(WrenikRefreshRequestTest, OtherTransportFailuresAreNotRetried)
{
    // Port 1 on loopback: nothing listens, the connection is refused.
    HttpRequest request(QUrl(QStringLiteral("http://127.0.0.1:1/v1/identity/refresh-token")));
    std::exception_ptr error;
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            // The generation may be left out, as here.
            auto sending = WrenikRefreshRequest::send(
                request, QStringLiteral("t"), std::nullopt,
                [this](HttpRequest r) { return transport.send(std::move(r)); }, recordingSleep());
            co_await std::move(sending);
        } catch (...) {
            error = std::current_exception();
        }
    };
    auto task = body();
    QCoro::waitFor(task);
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const URLError& urlError) {
        EXPECT_EQ(urlError.code, URLError::cannotConnectToHost);
    }
    // The fake service sees nothing of this address, so its request count could not reveal a
    // retry; the absence of a sleep has to show it.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(WrenikRefreshRequestTest, CancelledBeforeTheFirstAttemptSendsNothing)
{
    CancellationSource cancel;
    // Cancelled before send() is called, so the token is already set when the coroutine starts.
    cancel.cancel();
    bool cancelled = false;
    HttpRequest request(service.url(QStringLiteral("/v1/identity/refresh-token")));
    // The coroutine keeps a pointer to its lambda: the lambda must outlive it.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            auto sending = WrenikRefreshRequest::send(
                request, QStringLiteral("t"), std::nullopt,
                [this](HttpRequest r) { return transport.send(std::move(r)); }, recordingSleep(), cancel.token());
            co_await std::move(sending);
        } catch (const CancellationError&) {
            // Set only for a CancellationError, so ending normally or with another error does not
            // pass as a cancellation.
            cancelled = true;
        }
    };
    auto task = body();
    QCoro::waitFor(task);
    EXPECT_TRUE(cancelled);
    // No reply was scripted, and none is needed: the send must stop before it reaches the
    // transport.
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace
