/*
 * Checks which log lines the timing figures of a transfer become, and that logs and failure
 * records carry no secrets. The helpers send a request through a real HttpTransport with an
 * InputNetworkTiming as observer, and a LogCapture collects what it writes. Two categories are
 * read apart: latency has a line per measured phase, signposts one per transaction, telling a new
 * connection from a reused one. Filter rules have to be set before a request is sent and reset
 * afterwards, because Qt keeps them for the whole process.
 */
#include "service/InputNetworkTiming.h"
#include "core/HttpRequest.h"
#include "core/NotificationCenter.h"
#include "core/URLError.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "support/FakeService.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

const QString latency = QStringLiteral("app.quibrel.input.latency");
const QString signposts = QStringLiteral("app.quibrel.input.signposts");
const QUuid requestID = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));

// Request and timing are taken by value, so they live in the coroutine frame across the
// suspension. The transport is a plain pointer and must outlive the task.
QCoro::Task<int> inputNetworkTimingTestSendAsync(HttpTransport* transport, HttpRequest request,
                                                 InputNetworkTiming timing)
{
    try {
        auto sending = transport->send(std::move(request), {}, timing.observer());
        const HttpResponse response = co_await std::move(sending);
        co_return response.status;
    } catch (const URLError& error) {
        // URL error codes are negative, so one int can carry either an HTTP status or an error
        // without confusion.
        co_return error.code;
    }
}

int inputNetworkTimingTestSend(HttpTransport& transport, HttpRequest request, std::optional<QUuid> id = requestID)
{
    // Serves events until the task is done. Unlike the authentication tests this runs in real
    // time, so the delays are real ones.
    return QCoro::waitFor(inputNetworkTimingTestSendAsync(&transport, std::move(request), InputNetworkTiming(id)));
}

// The stage names of the latency lines, in order, after checking that each names `request`.
QStringList stages(const LogCapture& capture,
                   const QString& request = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"))
{
    // The pattern is anchored at both ends, so extra text on a line fails the match, and so does a
    // minus sign before the time. The request group also accepts the word "none".
    static const QRegularExpression line(QStringLiteral(R"(^stage=(\w+) request=([\w-]+) elapsed_ms=[0-9.]+$)"));
    QStringList names;
    for (const QString& message : capture.messages(latency)) {
        const auto match = line.match(message);
        EXPECT_TRUE(match.hasMatch()) << message.toStdString();
        EXPECT_EQ(match.captured(2), request);
        // For a line that did not match, this adds an empty name, so the comparison of the list
        // fails too.
        names.append(match.captured(1));
    }
    return names;
}

class NetworkTiming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The signpost lines are debug messages, which this rule lets through to the capture.
        QLoggingCategory::setFilterRules(QStringLiteral("app.quibrel.input.signposts.debug=true"));
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    LogCapture capture;
};

TEST_F(NetworkTiming, ANewConnectionThenAReusedOne)
{
    FakeService service;
    service.on("GET", "/v1/input-capabilities", Reply::json("{}"));
    HttpTransport transport;

    ASSERT_EQ(inputNetworkTimingTestSend(transport, HttpRequest(service.url("/v1/input-capabilities"))), 200);
    EXPECT_EQ(stages(capture), QStringList({"dns", "connect", "upload", "wait_response", "download"}));
    EXPECT_EQ(capture.messages(signposts), QStringList({"event HTTP connection new"}));

    // Drops the first request's lines, so the next list belongs to the second request alone.
    capture.clear();
    // It has to be the same transport, as that is what keeps the connection open. With no lookup
    // and no connect to measure, three of the five phases remain.
    ASSERT_EQ(inputNetworkTimingTestSend(transport, HttpRequest(service.url("/v1/input-capabilities"))), 200);
    EXPECT_EQ(stages(capture), QStringList({"upload", "wait_response", "download"}));
    EXPECT_EQ(capture.messages(signposts), QStringList({"event HTTP connection reused"}));
}

TEST_F(NetworkTiming, ATlsConnectionAddsItsHandshake)
{
    FakeService service({.tls = true});
    service.on("GET", "/v1/input-capabilities", Reply::json("{}"));
    HttpTransport::Options options;
    // The service's certificate comes from its own test authority. Without adding it the handshake
    // would be refused and the result would be an error code, not 200.
    options.extraCertificateAuthorities = service.certificateAuthority();
    HttpTransport transport(options);

    ASSERT_EQ(inputNetworkTimingTestSend(transport, HttpRequest(service.url("/v1/input-capabilities"))), 200);
    EXPECT_EQ(stages(capture), QStringList({"dns", "connect", "tls", "upload", "wait_response", "download"}));
    EXPECT_EQ(capture.messages(signposts), QStringList({"event HTTP connection new"}));
}

TEST_F(NetworkTiming, ARedirectWritesOneGroupPerTransaction)
{
    FakeService service;
    service.on("GET", "/v1/old", Reply::redirect(308, "/v1/new"));
    service.on("GET", "/v1/new", Reply::json("{}"));
    HttpTransport transport;

    ASSERT_EQ(inputNetworkTimingTestSend(transport, HttpRequest(service.url("/v1/old"))), 200);
    // Two transactions under one request id: five phases on the new connection, then three on the
    // reused one, eight in all.
    EXPECT_EQ(stages(capture), QStringList({"dns", "connect", "upload", "wait_response", "download", "upload",
                                            "wait_response", "download"}));
    EXPECT_EQ(capture.messages(signposts), QStringList({"event HTTP connection new", "event HTTP connection reused"}));
}

TEST_F(NetworkTiming, WithoutAnIdTheLinesSayNone)
{
    FakeService service;
    service.on("GET", "/v1/input-capabilities", Reply::json("{}"));
    HttpTransport transport;

    ASSERT_EQ(inputNetworkTimingTestSend(transport, HttpRequest(service.url("/v1/input-capabilities")), std::nullopt),
              200);
    // Five phases because the connection is new: dns, connect, upload, wait_response and download.
    EXPECT_EQ(stages(capture, QStringLiteral("none")).size(), 5);
}

TEST_F(NetworkTiming, APhaseMissingAPointIsSkippedAndTheRestWritten)
{
    // There is no request end, so the upload lacks its end and the wait its start. The download
    // runs from 900 to 1400 microseconds, which gives the 0.500000 ms checked below.
    HttpTransactionMetrics reached;
    reached.reusedConnection = true;
    reached.requestStart = 10us;
    reached.responseStart = 900us;
    reached.responseEnd = 1400us;
    // The end lies 100 microseconds before the start, so the upload would come out negative.
    HttpTransactionMetrics backwards;
    backwards.requestStart = 500us;
    backwards.requestEnd = 400us;

    InputNetworkTiming(requestID).didFinishCollectingMetrics({reached, backwards});

    EXPECT_EQ(stages(capture), QStringList({"download"}))
        << "no request end: no upload, no wait; a negative upload is dropped";
    // value(0) yields an empty string for an empty list, so a missing line fails the check and
    // does not crash the test.
    EXPECT_TRUE(capture.messages(latency).value(0).endsWith(QStringLiteral("elapsed_ms=0.500000")));
    // A transaction gets its signpost even when none of its phases could be written.
    EXPECT_EQ(capture.messages(signposts), QStringList({"event HTTP connection reused", "event HTTP connection new"}));
}

TEST_F(NetworkTiming, NoTransactionWritesNothing)
{
    InputNetworkTiming(requestID).didFinishCollectingMetrics({});
    EXPECT_TRUE(capture.entries().isEmpty());
}

TEST(NetworkPrivacy, NoLogLineOrFailureRecordCarriesAHeaderOrABody)
{
    FakeService service;
    // Each planted value, in headers, bodies and answers alike, contains the word "secret", so one
    // search at the end covers them all.
    Reply echoing = Reply::json(R"({"data":{"token":"secret-answer"}})");
    echoing.headers.append(FakeService::Header{"Set-Cookie", "session=secret-cookie"});
    service.on("POST", "/v1/input", echoing);
    service.on("POST", "/v1/input-jobs/1/delivery-receipt", Reply::json(R"({"message":"secret-error"})", 500));
    service.on("GET", "/v1/input-history", Reply::withEnding(Reply::Ending::Hang));

    // Turns on debug output in all categories, so that the most talkative setting is the one
    // examined.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    LogCapture capture;
    QSignalSpy reports(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);
    HttpTransport transport;

    auto secretRequest = [&](const QString& path, QByteArray method) {
        HttpRequest request(service.url(path), std::move(method));
        request.setHeader("Authorization", "Bearer secret-token");
        request.setHeader("X-Request-ID", "5b8e4f1a-0c2d-4e6f-8a9b-1c2d3e4f5a6b");
        request.body = R"({"text":"secret-body"})";
        // Real time: it ends the request to the hanging endpoint after 300 ms.
        request.timeout = 300ms;
        return request;
    };
    const HttpRequest upload = secretRequest(QStringLiteral("/v1/input"), "POST");
    const HttpRequest receipt = secretRequest(QStringLiteral("/v1/input-jobs/1/delivery-receipt"), "POST");
    HttpRequest history = secretRequest(QStringLiteral("/v1/input-history"), "GET");
    history.body.clear();

    EXPECT_EQ(inputNetworkTimingTestSend(transport, upload), 200);
    EXPECT_EQ(inputNetworkTimingTestSend(transport, receipt), 500);
    // A 500 is an ordinary response for the transport, so the failure is reported by hand, with a
    // status and no exception. The timeout below is the reverse: an exception and no status.
    WrenikRequestFailure::report(nullptr, 500, receipt, service.url(QStringLiteral("/v1")));
    const int timedOut = inputNetworkTimingTestSend(transport, history);
    EXPECT_EQ(timedOut, URLError::timedOut);
    WrenikRequestFailure::report(std::make_exception_ptr(URLError(timedOut)), std::nullopt, history,
                                 service.url(QStringLiteral("/v1")));
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(reports.size(), 2);
    // Makes sure the capture worked; with nothing collected the search below would pass without
    // proving anything.
    ASSERT_FALSE(capture.messages(latency).isEmpty());
    QStringList written;
    for (const auto& entry : capture.entries()) {
        written.append(entry.message);
    }
    for (const auto& arguments : reports) {
        const auto record = arguments.at(0).value<WrenikRequestFailure>();
        // The text fields of the records join the log lines, so both go through the same search.
        written << record.kind << record.reason << record.surface << record.phase << record.route
                << record.requestID.value_or(QString());
    }
    for (const QString& text : written) {
        EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    }
}

} // namespace
