/*
 * Sends requests through HttpTransport to FakeService instances and compares both ends: the
 * response, error code and metrics the caller gets, and the requests and connections the service
 * counted. send() blocks on sendAsync(), while tests that act on a request in flight keep its task
 * and wait for it later. Replies are registered before the request that needs them. Tests about a
 * lost kept-alive connection first call keepAConnectionAlive(), since their replies close a
 * connection only when it is reused. Further on, log and standard error captures and a swapped
 * library name check what is logged and when libcurl is opened.
 */
#include "service/HttpTransport.h"
#include "core/Background.h"
#include "core/URLError.h"
#include "service/CurlLibrary.h"
#include "support/FakeService.h"
#include "support/LogCapture.h"
#include "support/TestCertificates.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

// On success error stays 0 and response is set; on failure response is empty and error holds the
// URLError code. metricsCalls tells how often the metrics callback ran, since one call covers a
// whole request with its redirects.
struct TransportOutcome
{
    std::optional<HttpResponse> response;
    int error = 0;
    std::vector<HttpTransactionMetrics> transactions;
    int metricsCalls = 0;
};

// Runs one request and folds its result, error and metrics into a single value. Request and token
// are taken by value because the coroutine outlives the caller's expressions. The transport is
// needed just to start the request, and one test destroys it while the task is waiting.
QCoro::Task<TransportOutcome> sendAsync(HttpTransport* transport, HttpRequest request, CancellationToken token = {})
{
    TransportOutcome outcome;
    try {
        // The callback writes into a local of this coroutine, so it has to run before the awaited
        // request ends; a later call would find the outcome gone.
        auto sending =
            transport->send(std::move(request), token, [&outcome](const std::vector<HttpTransactionMetrics>& all) {
                outcome.transactions = all;
                ++outcome.metricsCalls;
            });
        outcome.response = co_await std::move(sending);
    } catch (const URLError& error) {
        outcome.error = error.code;
    }
    co_return outcome;
}

// Blocking form for tests with one request at a time. The event loop turns in the meantime.
TransportOutcome send(HttpTransport& transport, HttpRequest request, CancellationToken token = {})
{
    return QCoro::waitFor(sendAsync(&transport, std::move(request), std::move(token)));
}

// Options under which the transport also accepts certificates of the given authority, as a TLS
// FakeService needs.
HttpTransport::Options trusting(const QByteArray& authority)
{
    HttpTransport::Options options;
    options.extraCertificateAuthorities = authority;
    return options;
}

// Leaves the method at its default, GET; callers that need another one set it on the result.
HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

TEST(HttpTransport, SendsTheRequestAndReturnsTheAnswer)
{
    FakeService service;
    service.on("POST", "/v1/input", Reply::json(R"({"data":{}})", 201));
    HttpTransport transport;

    HttpRequest request;
    // The encoded slash must reach the service as "%2F"; decoding or encoding it again on the way
    // would change the query compared below.
    request.url = service.url("/v1/input?limit=2&cursor=a%2Fb");
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.setHeader("X-Request-ID", "abc");
    request.body = R"({"text":"hello"})";
    const TransportOutcome outcome = send(transport, request);

    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 201);
    EXPECT_EQ(outcome.response->body, R"({"data":{}})");
    EXPECT_EQ(outcome.response->header("content-type"), "application/json");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/input");
    EXPECT_EQ(requests[0].query, "limit=2&cursor=a%2Fb");
    EXPECT_EQ(requests[0].header("X-Request-ID"), "abc");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"text":"hello"})");
    // libcurl can add an "Expect: 100-continue" header to an upload by itself; the service must
    // not see one.
    EXPECT_FALSE(requests[0].hasHeader("Expect"));
}

// For requests without a body, libcurl's habit of labelling posted data as a form must not show.
TEST(HttpTransport, BodylessWritesSendNoFormContentType)
{
    FakeService service;
    service.on("PUT", "/v1/input-jobs/1/cancellation", Reply::json("{}"));
    service.on("DELETE", "/v1/input-dictionary/2", Reply::json("{}"));
    HttpTransport transport;

    HttpRequest put = get(service.url("/v1/input-jobs/1/cancellation"));
    put.method = "PUT";
    HttpRequest remove = get(service.url("/v1/input-dictionary/2"));
    remove.method = "DELETE";
    EXPECT_EQ(send(transport, put).response->status, 200);
    EXPECT_EQ(send(transport, remove).response->status, 200);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "PUT");
    // The empty body of the PUT is stated as a length of zero, not left open.
    EXPECT_EQ(requests[0].header("Content-Length"), "0");
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_TRUE(requests[1].body.isEmpty());
}

// An HTTP error status reaches the caller as a response with its body; URLError is kept for
// requests that got no usable answer.
TEST(HttpTransport, ErrorStatusesAreAnswersNotFailures)
{
    FakeService service;
    service.on("GET", "/v1/input-capabilities", Reply::json(R"({"code":"INPUT_SIGN_IN_REQUIRED"})", 401));
    HttpTransport transport;

    const TransportOutcome outcome = send(transport, get(service.url("/v1/input-capabilities")));
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 401);
    EXPECT_EQ(outcome.response->body, R"({"code":"INPUT_SIGN_IN_REQUIRED"})");
}

// Two requests in a row share a connection, and the metrics of each tell which steps it really
// went through.
TEST(HttpTransport, ReusesTheKeptAliveConnectionAndReportsIt)
{
    FakeService service;
    service.on("GET", "/a", Reply::json("{}"));
    HttpTransport transport;

    const TransportOutcome first = send(transport, get(service.url("/a")));
    const TransportOutcome second = send(transport, get(service.url("/a")));

    ASSERT_EQ(first.metricsCalls, 1);
    ASSERT_EQ(first.transactions.size(), 1u);
    const HttpTransactionMetrics& fresh = first.transactions[0];
    EXPECT_FALSE(fresh.reusedConnection);
    EXPECT_TRUE(fresh.domainLookupStart && fresh.domainLookupEnd);
    EXPECT_TRUE(fresh.connectStart && fresh.connectEnd);
    // Plain HTTP has no TLS handshake, so both of its times stay empty instead of being zero.
    EXPECT_FALSE(fresh.secureConnectionStart || fresh.secureConnectionEnd);
    ASSERT_TRUE(fresh.requestStart && fresh.requestEnd && fresh.responseStart && fresh.responseEnd);
    // The times must not run backwards: connecting ends before the request starts, and the request
    // ends before the response starts.
    EXPECT_LE(*fresh.connectEnd, *fresh.requestStart);
    EXPECT_LE(*fresh.requestStart, *fresh.requestEnd);
    EXPECT_LE(*fresh.requestEnd, *fresh.responseStart);
    EXPECT_LE(*fresh.responseStart, *fresh.responseEnd);

    ASSERT_EQ(second.transactions.size(), 1u);
    const HttpTransactionMetrics& reused = second.transactions[0];
    EXPECT_TRUE(reused.reusedConnection);
    // A reused connection skips lookup, connect and handshake, and the metrics leave those times
    // unset rather than repeating the first request's.
    EXPECT_FALSE(reused.domainLookupStart || reused.connectStart || reused.secureConnectionStart);
    EXPECT_TRUE(reused.requestStart && reused.requestEnd && reused.responseStart && reused.responseEnd);
    EXPECT_EQ(service.connectionCount(), 1);
}

TEST(HttpTransport, TlsWithTheInjectedAuthorityIsVerifiedAndTimed)
{
    FakeService service({.tls = true});
    service.on("GET", "/v1/secure", Reply::json("{}"));
    HttpTransport transport(trusting(service.certificateAuthority()));

    const TransportOutcome outcome = send(transport, get(service.url("/v1/secure")));
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 200);
    ASSERT_EQ(outcome.transactions.size(), 1u);
    const HttpTransactionMetrics& metrics = outcome.transactions[0];
    ASSERT_TRUE(metrics.secureConnectionStart && metrics.secureConnectionEnd);
    // connectEnd marks the end of the TCP connect, before the handshake starts, so the two phases
    // can be measured apart.
    EXPECT_LE(*metrics.connectEnd, *metrics.secureConnectionStart);
    EXPECT_LE(*metrics.secureConnectionEnd, *metrics.requestStart);
}

// Covers both a transport that knows no extra authority and one that trusts a different authority.
// Adding an authority must not switch the check off.
TEST(HttpTransport, AServerNobodyVouchedForIsRefused)
{
    FakeService service({.tls = true});
    service.on("GET", "/v1/secure", Reply::json("{}"));
    HttpTransport untrusting;
    HttpTransport trustingAnother(trusting(TestCertificates::make().authority));

    EXPECT_EQ(send(untrusting, get(service.url("/v1/secure"))).error, URLError::serverCertificateUntrusted);
    EXPECT_EQ(send(trustingAnother, get(service.url("/v1/secure"))).error, URLError::serverCertificateUntrusted);
    // The connection is given up during the handshake, so no request was ever read by the service.
    EXPECT_EQ(service.requestCount(), 0);
}

TEST(HttpTransport, NeverHoldsMoreThanFourConnectionsToAHost)
{
    FakeService service;
    Reply slow = Reply::json("{}");
    // Long enough for all six requests to overlap. Four are answered first and the other two wait
    // for a connection to become free.
    slow.delay = 300ms;
    service.on("GET", "/slow", slow);
    HttpTransport transport;

    std::vector<QCoro::Task<TransportOutcome>> tasks;
    for (int i = 0; i < 6; ++i) {
        // Each task starts as soon as it is created, so all six are under way before the first one
        // is waited for.
        tasks.push_back(sendAsync(&transport, get(service.url("/slow"))));
    }
    for (auto& task : tasks) {
        const TransportOutcome outcome = QCoro::waitFor(task);
        EXPECT_EQ(outcome.error, 0);
    }
    EXPECT_EQ(service.requestCount(), 6);
    // Checked for equality: the limit is kept, and it is also used to the full.
    EXPECT_EQ(service.peakOpenConnections(), 4);
}

// Interleaves 40 short requests to two services, 20 each, to show that none gets lost when
// connections are handed from one request to the next. The limit of four applies to each service
// separately.
TEST(HttpTransport, ManyRequestsAtOnceToSeveralHostsAllComeBack)
{
    FakeService first;
    FakeService second;
    Reply quick = Reply::json("{}");
    quick.delay = 5ms;
    first.on("GET", "/a", quick);
    second.on("GET", "/b", quick);
    HttpTransport transport;

    std::vector<QCoro::Task<TransportOutcome>> tasks;
    for (int i = 0; i < 40; ++i) {
        tasks.push_back(sendAsync(&transport, get(i % 2 ? first.url("/a") : second.url("/b"))));
    }
    int answered = 0;
    for (auto& task : tasks) {
        const TransportOutcome outcome = QCoro::waitFor(task);
        // Adds one only for a request that ended without error and with status 200, so 40 means
        // that all of them did.
        answered += outcome.error == 0 && outcome.response->status == 200 ? 1 : 0;
    }
    EXPECT_EQ(answered, 40);
    EXPECT_LE(first.peakOpenConnections(), 4);
    EXPECT_LE(second.peakOpenConnections(), 4);
}

// Destroying the transport has to resume a waiting caller with a cancellation; otherwise its
// coroutine would hang forever.
TEST(HttpTransport, ClosingTheTransportEndsWhatIsStillRunning)
{
    FakeService service;
    service.on("GET", "/silent", Reply::withEnding(Reply::Ending::Hang));
    auto transport = std::make_unique<HttpTransport>();

    auto task = sendAsync(transport.get(), get(service.url("/silent")));
    // Makes sure the request has reached the service, so that the reset hits a transfer under way
    // and not one still queued.
    ASSERT_TRUE(service.waitForRequests(1));
    transport.reset();
    EXPECT_EQ(QCoro::waitFor(task).error, URLError::cancelled);
}

// A transport nobody closes (held by a request that never resumed) is still ended before the process
// exits: what runs is cancelled, its worker is joined, and a request after that is refused at once.
TEST(HttpTransport, TheProcessEndEndsATransportNobodyClosed)
{
    FakeService service;
    service.on("GET", "/silent", Reply::withEnding(Reply::Ending::Hang));
    HttpTransport transport;

    auto running = sendAsync(&transport, get(service.url("/silent")));
    ASSERT_TRUE(service.waitForRequests(1));
    // True means that the work ended within the five seconds, although the service never answers
    // this request.
    EXPECT_TRUE(Background::finishBeforeExit(5s));
    EXPECT_EQ(QCoro::waitFor(running).error, URLError::cancelled);
    // The transport object still exists but takes no more work. The unchanged count below shows
    // that nothing was sent.
    EXPECT_EQ(send(transport, get(service.url("/silent"))).error, URLError::cancelled);
    EXPECT_EQ(service.requestCount(), 1);
}

// The reply invites caching in two ways, by age and by tag, and the second request must still
// reach the service.
TEST(HttpTransport, CachesNothing)
{
    FakeService service;
    Reply cacheable = Reply::json("{}");
    cacheable.headers.append(FakeService::Header{"Cache-Control", "public, max-age=3600"});
    cacheable.headers.append(FakeService::Header{"ETag", "\"v1\""});
    service.on("GET", "/v1/input-preferences", cacheable);
    HttpTransport transport;

    send(transport, get(service.url("/v1/input-preferences")));
    send(transport, get(service.url("/v1/input-preferences")));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    // A conditional request would mean that the first answer had been remembered.
    EXPECT_FALSE(requests[1].hasHeader("If-None-Match"));
}

TEST(HttpTransport, FollowsARedirectAsOneTransactionPerHop)
{
    FakeService service;
    // The target is relative and has a query, so it must be resolved against the address of the
    // first hop.
    service.on("GET", "/old", Reply::redirect(302, "/new?x=1"));
    service.on("GET", "/new", Reply::json(R"({"moved":true})"));
    HttpTransport transport;

    HttpRequest request = get(service.url("/old"));
    request.setHeader("Authorization", "Bearer token");
    const TransportOutcome outcome = send(transport, request);

    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 200);
    EXPECT_EQ(outcome.response->body, R"({"moved":true})");
    // The response carries the address that finally answered, not the one asked for.
    EXPECT_EQ(outcome.response->url, service.url("/new?x=1"));
    ASSERT_EQ(outcome.transactions.size(), 2u);
    EXPECT_EQ(outcome.transactions[0].url, service.url("/old"));
    EXPECT_EQ(outcome.transactions[1].url, service.url("/new?x=1"));
    // Metrics are reported once for the whole chain, with one transaction for each hop.
    EXPECT_EQ(outcome.metricsCalls, 1);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].query, "x=1");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token") << "same origin keeps the credentials";
}

// Two services alive at once cannot listen on the same address and port, so this redirect leads to
// another origin. Credentials meant for the first must not travel on.
TEST(HttpTransport, DropsAuthorizationWhenTheRedirectLeavesTheOrigin)
{
    FakeService service;
    FakeService elsewhere;
    elsewhere.on("GET", "/landing", Reply::json("{}"));
    service.on("GET", "/out", Reply::redirect(307, elsewhere.url("/landing").toEncoded()));
    HttpTransport transport;

    HttpRequest request = get(service.url("/out"));
    request.setHeader("Authorization", "Bearer token");
    request.setHeader("X-Request-ID", "kept");
    const TransportOutcome outcome = send(transport, request);

    ASSERT_EQ(outcome.error, 0);
    const auto landed = elsewhere.requests();
    ASSERT_EQ(landed.size(), 1);
    EXPECT_FALSE(landed[0].hasHeader("Authorization"));
    // Only the credentials are held back; an ordinary header follows the redirect.
    EXPECT_EQ(landed[0].header("X-Request-ID"), "kept");
}

// The status and method of the first request, and what the second must look like. keepsBody covers
// the body and its Content-Type together.
struct RedirectMethodCase
{
    int status;
    const char* method;
    const char* followedWith;
    bool keepsBody;
};

class HttpTransportRedirectMethod : public testing::TestWithParam<RedirectMethodCase>
{
};

TEST_P(HttpTransportRedirectMethod, FollowsWithTheMethodTheStatusCallsFor)
{
    const RedirectMethodCase& param = GetParam();
    FakeService service;
    service.on(param.method, "/submit", Reply::redirect(param.status, "/result"));
    service.on(param.followedWith, "/result", Reply::json("{}"));
    HttpTransport transport;

    HttpRequest request(service.url("/submit"), param.method);
    request.setHeader("Content-Type", "application/json");
    request.body = R"({"a":1})";
    const TransportOutcome outcome = send(transport, request);
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 200);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, param.followedWith);
    if (param.keepsBody) {
        EXPECT_EQ(requests[1].body, R"({"a":1})");
        EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    } else {
        // When the method changes to GET the body is dropped, and a Content-Type left behind would
        // describe nothing.
        EXPECT_TRUE(requests[1].body.isEmpty());
        EXPECT_FALSE(requests[1].hasHeader("Content-Type"));
    }
}

// 301 and 302 turn a POST into a GET but leave a PUT alone, 303 turns both into a GET, and 307 and
// 308 keep method and body. The test names join the two values, as in "301POST".
INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpTransportRedirectMethod,
    testing::Values(RedirectMethodCase{301, "POST", "GET", false}, RedirectMethodCase{302, "POST", "GET", false},
                    RedirectMethodCase{303, "POST", "GET", false}, RedirectMethodCase{303, "PUT", "GET", false},
                    RedirectMethodCase{302, "PUT", "PUT", true}, RedirectMethodCase{307, "POST", "POST", true},
                    RedirectMethodCase{308, "PUT", "PUT", true}),
    [](const auto& info) { return std::to_string(info.param.status) + info.param.method; });

// A step down to plain HTTP would expose the request, so the redirect is not followed and the 301
// itself is handed to the caller as the answer.
TEST(HttpTransport, NeverFollowsFromHttpsToHttp)
{
    FakeService secure({.tls = true});
    FakeService plain;
    plain.on("GET", "/", Reply::json("{}"));
    secure.on("GET", "/down", Reply::redirect(301, plain.url("/").toEncoded()));
    HttpTransport transport(trusting(secure.certificateAuthority()));

    const TransportOutcome outcome = send(transport, get(secure.url("/down")));
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 301);
    EXPECT_EQ(plain.requestCount(), 0);
}

TEST(HttpTransport, ARedirectLoopEnds)
{
    FakeService service;
    service.on("GET", "/loop", Reply::redirect(302, "/loop"));
    HttpTransport transport;

    EXPECT_EQ(send(transport, get(service.url("/loop"))).error, URLError::httpTooManyRedirects);
    // The first request plus 16 followed redirects make 17; the next redirect ends the request
    // with an error.
    EXPECT_EQ(service.requestCount(), 17);
}

// The service takes the request and then says nothing, so the request's own timeout has to end it.
TEST(HttpTransport, ASilentServerTimesOut)
{
    FakeService service;
    service.on("GET", "/silent", Reply::withEnding(Reply::Ending::Hang));
    HttpTransport transport;

    HttpRequest request = get(service.url("/silent"));
    request.timeout = 1s;
    const TransportOutcome outcome = send(transport, request);
    EXPECT_EQ(outcome.error, URLError::timedOut);
    // A failed request still reports its metrics, and does so once.
    EXPECT_EQ(outcome.metricsCalls, 1);
}

// Here the limit comes from the transport's options. The answer would come after 2 s, but the
// whole request may take no more than 300 ms; the request's own timeout is left at its default.
TEST(HttpTransport, TheWholeRequestHasADeadlineToo)
{
    FakeService service;
    Reply late = Reply::json("{}");
    late.delay = 2s;
    service.on("GET", "/late", late);
    HttpTransport::Options options;
    options.resourceTimeout = 300ms;
    HttpTransport transport(options);

    EXPECT_EQ(send(transport, get(service.url("/late"))).error, URLError::timedOut);
}

// The service never answers, so the cancellation alone can end this request.
TEST(HttpTransport, CancellingEndsTheRequestAtOnce)
{
    FakeService service;
    service.on("GET", "/silent", Reply::withEnding(Reply::Ending::Hang));
    HttpTransport transport;
    CancellationSource source;

    auto task = sendAsync(&transport, get(service.url("/silent")), source.token());
    // Without this wait the token could be cancelled before anything was sent, which is the case
    // of the next test.
    ASSERT_TRUE(service.waitForRequests(1));
    source.cancel();
    EXPECT_EQ(QCoro::waitFor(task).error, URLError::cancelled);
}

// A token cancelled beforehand must be noticed before a connection carries the request. No reply
// is registered because none should be needed.
TEST(HttpTransport, AnAlreadyCancelledTokenSendsNothing)
{
    FakeService service;
    HttpTransport transport;
    CancellationSource source;
    source.cancel();

    EXPECT_EQ(send(transport, get(service.url("/v1/input")), source.token()).error, URLError::cancelled);
    EXPECT_EQ(service.requestCount(), 0);
}

TEST(HttpTransport, TlsToAServerThatSpeaksNoTlsFails)
{
    FakeService plain;
    HttpTransport transport;
    QUrl url = plain.url("/v1/input");
    // Changing the scheme keeps host and port, so the TLS handshake goes to a listener that
    // expects plain HTTP.
    url.setScheme(QStringLiteral("https"));
    HttpRequest request = get(url);
    // Bounds the wait if the service leaves the handshake unanswered; that would end as a timeout
    // and fail the check below.
    request.timeout = 5s;

    EXPECT_EQ(send(transport, request).error, URLError::secureConnectionFailed);
}

TEST(HttpTransport, AClosedPortCannotBeConnectedTo)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe stops listening at the end of this
        // block, which leaves a port number with nobody behind it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    HttpTransport transport;
    const TransportOutcome outcome = send(transport, get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))));
    EXPECT_EQ(outcome.error, URLError::cannotConnectToHost);
}

// The name serves as the test's suffix; the ending tells how the service breaks the connection
// off.
struct LostConnectionCase
{
    const char* name;
    Reply::Ending ending;
};

class HttpTransportLostConnection : public testing::TestWithParam<LostConnectionCase>
{
};

TEST_P(HttpTransportLostConnection, IsReportedAsConnectionLost)
{
    FakeService service;
    Reply reply = Reply::json(QByteArray(1000, 'x'));
    reply.ending = GetParam().ending;
    // A body that stops after 400 of its 1000 bytes must be reported as an error, not returned as
    // a short answer.
    reply.cutAfter = 400;
    service.on("GET", "/cut", reply);
    HttpTransport transport;

    EXPECT_EQ(send(transport, get(service.url("/cut"))).error, URLError::networkConnectionLost);
}

// The two cases lose the connection at different moments, during the body and before any answer,
// and the caller sees the same error for both.
INSTANTIATE_TEST_SUITE_P(Endings, HttpTransportLostConnection,
                         testing::Values(LostConnectionCase{"BodyCutShort", Reply::Ending::CutBody},
                                         LostConnectionCase{"ClosedWithoutAnswer", Reply::Ending::CloseWithoutReply}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends one request on a fresh connection so that the next request reuses it.
void keepAConnectionAlive(HttpTransport& transport, FakeService& service)
{
    service.on("GET", "/warm", Reply::json("{}"));
    // A failing ASSERT leaves just this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(send(transport, get(service.url("/warm"))).error, 0);
    // Holds only for a service that has had no connection before, so this has to be the first
    // traffic of the test.
    ASSERT_EQ(service.connectionCount(), 1);
}

// Compares the path without its query, as FakeService keeps the two apart.
qsizetype countOf(const FakeService& service, const QByteArray& method, const QString& path)
{
    const auto all = service.requests();
    return std::count_if(all.begin(), all.end(),
                         [&](const FakeService::Request& r) { return r.method == method && r.path == path; });
}

// One method and body that must not be sent twice.
struct WriteCase
{
    const char* name;
    const char* method;
    QByteArray body;

    // Prints the name alone; otherwise a failure could dump the whole body, which is 300 KiB in
    // one case.
    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class HttpTransportLostWrite : public testing::TestWithParam<WriteCase>
{
};

// A server may close a kept-alive connection just after it read a request and before it answered.
// The request may have taken effect, so a write is never sent a second time behind its caller.
TEST_P(HttpTransportLostWrite, IsSentOnceAndEndsAsConnectionLost)
{
    const WriteCase& param = GetParam();
    FakeService service;
    HttpTransport transport;
    keepAConnectionAlive(transport, service);
    // This ending shows itself on a reused connection only, so the warm-up request before it is
    // essential.
    service.on(param.method, "/v1/write", Reply::withEnding(Reply::Ending::CloseWhenReused));

    HttpRequest request(service.url("/v1/write"), param.method);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Idempotency-Key", "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    request.body = param.body;
    const TransportOutcome outcome = send(transport, request);

    EXPECT_EQ(outcome.error, URLError::networkConnectionLost);
    EXPECT_FALSE(outcome.response.has_value());
    EXPECT_EQ(outcome.metricsCalls, 1);
    // A hidden second attempt would show up as another transaction or, further down, as a third
    // request.
    EXPECT_EQ(outcome.transactions.size(), 1u);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, param.method);
    EXPECT_EQ(requests[1].connection, 1) << "the write went out on the kept-alive connection";
    // The service had read the body in full before it closed, so the write could already have
    // taken effect.
    EXPECT_EQ(requests[1].body, param.body);

    // The transport goes on working: the next request gets a connection of its own.
    EXPECT_EQ(send(transport, get(service.url("/warm"))).error, 0);
    // Counted again after another request has gone through, so that a late repeat would be noticed
    // too.
    EXPECT_EQ(countOf(service, param.method, "/v1/write"), 1);
}

// An empty POST or PUT counts as a write just like one with a body, and so does a DELETE that has
// a body. The large case is 307200 bytes, so the rule is also tested on a body too big for one
// small send.
INSTANTIATE_TEST_SUITE_P(Methods, HttpTransportLostWrite,
                         testing::Values(WriteCase{"Post", "POST", R"({"text":"hello"})"},
                                         WriteCase{"Put", "PUT", R"({"outcome":"inserted"})"},
                                         WriteCase{"Patch", "PATCH", R"({"style":"formal"})"},
                                         WriteCase{"DeleteWithBody", "DELETE", R"({"ids":[1]})"},
                                         WriteCase{"LargePost", "POST", QByteArray(300 * 1024, 'a')},
                                         WriteCase{"EmptyPost", "POST", QByteArray()},
                                         WriteCase{"EmptyPut", "PUT", QByteArray()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the method alone, as these requests have no body.
class HttpTransportLostRead : public testing::TestWithParam<const char*>
{
};

// A request without a body changes nothing when it is sent twice, and libcurl still sends it once
// more on a fresh connection when the kept-alive one closes before any answer.
TEST_P(HttpTransportLostRead, IsSentAgainOnAFreshConnection)
{
    const QByteArray method = GetParam();
    FakeService service;
    HttpTransport transport;
    keepAConnectionAlive(transport, service);
    Reply reply = Reply::json(R"({"data":{}})");
    reply.ending = Reply::Ending::CloseWhenReused;
    service.on(method, "/v1/read", reply);

    const TransportOutcome outcome = send(transport, HttpRequest(service.url("/v1/read"), method));

    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 200);
    const auto requests = service.requests();
    // The three are the warm-up, the attempt that was lost and the repeat.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].connection, 1);
    // The repeat is the first request on its connection, so the service answers it this time.
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(requests[2].method, method);
}

// DELETE is listed here without a body; with one it belongs to the writes that are sent once.
INSTANTIATE_TEST_SUITE_P(Methods, HttpTransportLostRead, testing::Values("GET", "DELETE"),
                         [](const auto& info) { return std::string(info.param); });

TEST(HttpTransport, AConnectionIdleForTooLongIsNotReused)
{
    FakeService service;
    service.on("GET", "/a", Reply::json("{}"));
    HttpTransport::Options options;
    // Kept short so that the test needs to sleep for about two seconds only.
    options.maxConnectionIdle = 1s;
    HttpTransport transport(options);

    ASSERT_EQ(send(transport, get(service.url("/a"))).error, 0);
    // Follows the first request at once, well within the allowed idle time.
    ASSERT_EQ(send(transport, get(service.url("/a"))).error, 0);
    EXPECT_EQ(service.connectionCount(), 1) << "a connection used a moment ago is reused";
    // The age is counted in whole seconds, so "more than one" means two.
    std::this_thread::sleep_for(2100ms);
    const TransportOutcome late = send(transport, get(service.url("/a")));
    ASSERT_EQ(late.error, 0);
    // The old connection may still be open on the service's side, but it is the transport's age
    // limit that decides.
    EXPECT_FALSE(late.transactions.at(0).reusedConnection);
    EXPECT_EQ(service.connectionCount(), 2);
}

// Everything the process writes to its standard error while it lives.
class StandardErrorCapture
{
public:
    // Redirects file descriptor 2 rather than the stream, so text written by a C library inside
    // the process is caught as well. The old descriptor is kept for putting things back.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    // Standard error is put back before the file is closed; the descriptor must not go on pointing
    // at the temporary file.
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(m_file);
    }
    // Ends the capture and returns what was written up to now. Later output goes to the real
    // standard error again.
    QByteArray text()
    {
        restore();
        // Duplicated descriptors share one file position, which the captured writes have moved to
        // the end.
        std::rewind(m_file);
        QByteArray all;
        char chunk[4096];
        // fread returns 0 at the end of the file, which ends the loop; a shorter last block is
        // appended with its own size.
        while (const size_t got = std::fread(chunk, 1, sizeof chunk, m_file)) {
            all.append(chunk, qsizetype(got));
        }
        return all;
    }

private:
    // May run twice, from text() and from the destructor; m_saved drops to -1 after the first
    // time, so the second does nothing.
    void restore()
    {
        if (m_saved >= 0) {
            // Text still buffered belongs to the capture, so it is flushed before the descriptor
            // is switched back.
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// Makes libcurl go through a lost write and a repeated read, both moments it has messages of its
// own for, and then searches standard error and the log for any trace of them.
TEST(HttpTransport, LibcurlsOwnTextIsNeverLogged)
{
    FakeService service;
    HttpTransport transport;
    keepAConnectionAlive(transport, service);
    service.on("POST", "/v1/write", Reply::withEnding(Reply::Ending::CloseWhenReused));
    // Answered on the second attempt, so an answer body passes through the transport as well.
    Reply read = Reply::json(R"({"data":"answer-body"})");
    read.ending = Reply::Ending::CloseWhenReused;
    service.on("GET", "/v1/read", read);
    LogCapture logs;
    StandardErrorCapture standardError;

    HttpRequest write(service.url("/v1/write"), "POST");
    write.setHeader("Authorization", "Bearer secret-access-token");
    write.body = R"({"refresh_token":"secret-refresh-token"})";
    EXPECT_EQ(send(transport, write).error, URLError::networkConnectionLost);
    HttpRequest lookup = get(service.url("/v1/read"));
    lookup.setHeader("Authorization", "Bearer secret-access-token");
    EXPECT_EQ(send(transport, lookup).error, 0) << "lost once, then answered";

    // Joins both places a message could end up in, so one search covers them.
    QByteArray written = standardError.text();
    for (const LogCapture::Entry& entry : logs.entries()) {
        written += entry.category.toUtf8() + ' ' + entry.message.toUtf8() + '\n';
    }
    // Besides the tokens and the answer's text, the list has header names and a phrase of
    // libcurl's own, which would betray its trace output even without a secret in it.
    for (const char* secret : {"secret-access-token", "secret-refresh-token", "answer-body", "Authorization",
                               "Connection died", "Content-Length"}) {
        EXPECT_FALSE(written.contains(secret)) << secret << " in:\n" << written.toStdString();
    }
}

// The parameter tells whether the reply leaves its length unknown.
class HttpTransportBodyCap : public testing::TestWithParam<bool>
{
};

TEST_P(HttpTransportBodyCap, ABodyAtItsCapPassesAndOneByteMoreFails)
{
    FakeService service;
    // The two bodies lie on either side of the cap of 4096 bytes: the first fits exactly, the
    // second is one byte too long.
    Reply exactReply = Reply::json(QByteArray(4096, 'a'));
    Reply overReply = Reply::json(QByteArray(4097, 'a'));
    // A declared length gives the excess away in the header; without one it shows only by counting
    // the bytes as they arrive. The result must be the same.
    exactReply.lengthUnknown = overReply.lengthUnknown = GetParam();
    service.on("GET", "/exact", exactReply);
    service.on("GET", "/over", overReply);
    HttpTransport transport;

    HttpRequest exact = get(service.url("/exact"));
    exact.maxResponseBytes = 4096;
    HttpRequest over = get(service.url("/over"));
    over.maxResponseBytes = 4096;

    const TransportOutcome passed = send(transport, exact);
    ASSERT_EQ(passed.error, 0);
    EXPECT_EQ(passed.response->body.size(), 4096);
    EXPECT_EQ(send(transport, over).error, URLError::dataLengthExceedsMaximum);
}

INSTANTIATE_TEST_SUITE_P(Lengths, HttpTransportBodyCap, testing::Bool(),
                         [](const auto& info) { return info.param ? "EndedByClose" : "Declared"; });

// What a request's body receiver was handed, from the transport's worker thread.
struct Received
{
    // Guards bytes and blocks while the worker is writing. The tests read them without the lock,
    // but not until the request has ended.
    std::mutex mutex;
    QByteArray bytes;
    // Number of calls to the receiver, so 0 means that it was never handed anything.
    int blocks = 0;
};

// Makes a GET whose body goes to received, which the request keeps alive through its shared
// pointer. A negative refuseAfter accepts everything. With 1000, the block that takes the total
// past 1000 bytes is still stored, and the receiver then returns false to stop the transfer.
HttpRequest receiving(const QUrl& url, const std::shared_ptr<Received>& received, qint64 refuseAfter = -1)
{
    HttpRequest request = get(url);
    request.bodyReceiver = [received, refuseAfter](QByteArrayView block) {
        const std::lock_guard lock(received->mutex);
        received->bytes.append(block);
        ++received->blocks;
        return refuseAfter < 0 || received->bytes.size() <= refuseAfter;
    };
    return request;
}

TEST(HttpTransport, HandsASuccessfulBodyToTheReceiverInsteadOfKeepingIt)
{
    FakeService service;
    // The running alphabet makes a lost or swapped block visible in the comparison, and 200000
    // bytes are enough to arrive in more than one block.
    QByteArray large;
    for (int i = 0; i < 200'000; ++i) {
        large += char('a' + i % 26);
    }
    service.on("GET", "/archive", Reply::json(large));
    service.on("GET", "/moved", Reply::redirect(302, "/archive"));
    service.on("GET", "/missing", Reply::json("not here", 404));
    HttpTransport transport;

    // A redirect's own answer is no part of the body handed over.
    auto received = std::make_shared<Received>();
    const TransportOutcome outcome = send(transport, receiving(service.url("/moved"), received));
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.response->status, 200);
    // The bytes went to the receiver and are not held a second time in the response.
    EXPECT_TRUE(outcome.response->body.isEmpty());
    EXPECT_EQ(received->bytes, large);
    EXPECT_GT(received->blocks, 1);

    // An error answer is kept whole, as ever.
    auto missing = std::make_shared<Received>();
    const TransportOutcome notFound = send(transport, receiving(service.url("/missing"), missing));
    EXPECT_EQ(notFound.response->status, 404);
    EXPECT_EQ(notFound.response->body, QByteArray("not here"));
    // A 404 page must not end up in what the receiver is collecting, for example a file being
    // written.
    EXPECT_EQ(missing->blocks, 0);

    // The receiver can stop the transfer, and the cap still holds.
    EXPECT_EQ(send(transport, receiving(service.url("/archive"), std::make_shared<Received>(), 1000)).error,
              URLError::unknown);
    // This receiver accepts every block, so the error can come from the cap alone, set to 199999
    // for a body of 200000 bytes.
    HttpRequest capped = receiving(service.url("/archive"), std::make_shared<Received>());
    capped.maxResponseBytes = large.size() - 1;
    EXPECT_EQ(send(transport, capped).error, URLError::dataLengthExceedsMaximum);
}

// Stands for a system where libcurl is not installed while it lives.
class WithoutLibcurl
{
public:
    // Must name a library that no system has. The tests look for this same name in the warnings.
    static constexpr const char* missingName = "libquibrel-no-curl.so.4";

    // The name is a process-wide setting, so it has to be in place before a request opens the
    // library; the destructor resets it for the tests that follow.
    WithoutLibcurl() { CurlLibrary::setSonameForTesting(missingName); }
    ~WithoutLibcurl() { CurlLibrary::setSonameForTesting({}); }
    // A copy would reset the name when it is destroyed, while the first object still counts on it.
    WithoutLibcurl(const WithoutLibcurl&) = delete;
    WithoutLibcurl& operator=(const WithoutLibcurl&) = delete;
};

// Collects warnings whose message names the library and leaves other entries out. The category is
// put in front so that a failing check shows where each warning came from.
QStringList transportWarningsNaming(const LogCapture& logs, const char* library)
{
    QStringList found;
    for (const LogCapture::Entry& entry : logs.entries()) {
        if (entry.type == QtWarningMsg && entry.message.contains(QLatin1String(library))) {
            found << entry.category + QLatin1Char(' ') + entry.message;
        }
    }
    return found;
}

TEST(HttpTransport, WithoutLibcurlEveryRequestFailsAsAnUnreachableServerAfterOneWarning)
{
    FakeService service;
    service.on("GET", "/v1/read", Reply::json(R"({"data":1})"));
    service.on("POST", "/v1/write", Reply::json(R"({"data":2})"));
    // Declared outside the inner block, so the missing name stays in force until the transport has
    // been destroyed.
    const WithoutLibcurl missing;
    LogCapture logs;
    {
        HttpTransport transport;
        HttpRequest write(service.url("/v1/write"), "POST");
        write.body = R"({"value":2})";
        // Three requests, two reads around a write, to show that each one fails in the same way
        // while the warning is not repeated.
        for (const HttpRequest& request : {get(service.url("/v1/read")), write, get(service.url("/v1/read"))}) {
            const TransportOutcome outcome = send(transport, request);
            EXPECT_EQ(outcome.error, URLError::cannotConnectToHost) << request.url.toString().toStdString();
            EXPECT_FALSE(outcome.response.has_value());
            // Even a request that never got as far as a connection reports one transaction with
            // its address.
            ASSERT_EQ(outcome.transactions.size(), 1u);
            EXPECT_EQ(outcome.transactions.front().url, request.url);
        }
    }
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(transportWarningsNaming(logs, WithoutLibcurl::missingName).size(), 1)
        << transportWarningsNaming(logs, WithoutLibcurl::missingName).join('\n').toStdString();
}

// The library is opened by the first request: a program that sends nothing never maps it.
TEST(HttpTransport, ATransportThatSendsNothingNeverOpensLibcurl)
{
    // With the missing name in place, an attempt to open the library would leave a warning, so its
    // absence shows that there was no attempt.
    const WithoutLibcurl missing;
    LogCapture logs;
    {
        // Created and destroyed without a request, so neither step may touch the library.
        HttpTransport transport;
    }
    EXPECT_TRUE(transportWarningsNaming(logs, WithoutLibcurl::missingName).isEmpty());
}

} // namespace
