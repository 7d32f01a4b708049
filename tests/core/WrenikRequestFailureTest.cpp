/*
 * Checks which failed requests are reported on the notification center and what the record says.
 * report() takes an error or a status together with the request, leaves out cancelled work,
 * foreign hosts and the telemetry route, sorts the rest into a kind and a reason, and posts one
 * record. Most tests go through posted(), which listens while report() runs and returns what
 * arrived. The route in a record comes from routeTemplate(), tested on its own at the end, so that
 * IDs and queries stay out of it.
 */
#include "core/WrenikRequestFailure.h"
#include "core/CancellationError.h"
#include "core/CancellationToken.h"
#include "core/HttpRequest.h"
#include "core/InputFailure.h"
#include "core/NotificationCenter.h"
#include "core/URLError.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Put into a request path to show that the reported route does not contain it.
const QString jobID = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

// The service whose failures count; its host is compared with that of the request.
const QUrl serviceEndpoint(QStringLiteral("https://api.example.com/v1"));

// The path is appended to the service's address as it stands, without a leading slash. The fixed
// request ID lets a test expect an exact value in the record.
HttpRequest serviceRequest(const QString& path, QByteArray method = "GET")
{
    HttpRequest request(QUrl(QStringLiteral("https://api.example.com/v1/") + path), std::move(method));
    request.setHeader("X-Request-ID", "5b8e4f1a-0c2d-4e6f-8a9b-1c2d3e4f5a6b");
    return request;
}

class RequestFailureReport : public ::testing::Test
{
protected:
    // What report() posts for one failure: the records received on the notification center.
    QList<WrenikRequestFailure> posted(std::exception_ptr error, std::optional<int> status, const HttpRequest& request,
                                       QStringView surface = u"http", const CancellationToken& task = {})
    {
        // The spy records what is emitted after its construction, so it has to exist before
        // report() is called. The records are read without running the event loop, which works
        // because report() emits on the calling thread.
        QSignalSpy spy(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);
        WrenikRequestFailure::report(std::move(error), status, request, serviceEndpoint, surface, task);
        QList<WrenikRequestFailure> records;
        for (const auto& arguments : spy) {
            records.append(arguments.at(0).value<WrenikRequestFailure>());
        }
        return records;
    }
};

TEST_F(RequestFailureReport, CancellationAnsweredNotFoundIsAValidationFailure)
{
    const auto request = serviceRequest(QStringLiteral("input-jobs/%1/cancellation").arg(jobID), "PUT");
    // No error is given: an answer from the service is a failure by its status alone.
    const auto records = posted(nullptr, 404, request);
    ASSERT_EQ(records.size(), 1);
    // The record is compared as a whole, so a field that is filled without being expected here
    // also fails the test.
    WrenikRequestFailure expected;
    expected.kind = QStringLiteral("validation");
    expected.reason = QStringLiteral("http_4xx");
    expected.surface = QStringLiteral("http");
    expected.phase = QStringLiteral("put");
    // The job's ID and the "cancellation" after it are gone; what is left is the name of the
    // resource.
    expected.route = QStringLiteral("/input-jobs");
    expected.requestID = QStringLiteral("5b8e4f1a-0c2d-4e6f-8a9b-1c2d3e4f5a6b");
    expected.status = 404;
    EXPECT_EQ(records[0], expected);
    EXPECT_EQ(WrenikRequestFailure::notificationName(), QStringLiteral("WrenikRequestFailure"));
}

struct WrenikRequestFailureTestStatusCase
{
    int status;
    // Null when the status is no failure and nothing may be posted.
    const char* kind;
    const char* reason;
};

// Takes posted() from the report fixture. WithParamInterface adds the parameter alone;
// TestWithParam would bring in a second base of type Test.
class RequestFailureStatus : public RequestFailureReport,
                             public ::testing::WithParamInterface<WrenikRequestFailureTestStatusCase>
{
};

TEST_P(RequestFailureStatus, ClassifiesTheAnswer)
{
    const auto& param = GetParam();
    // The status decides; an error given with it is ignored.
    const auto records = posted(std::make_exception_ptr(URLError(URLError::timedOut)), param.status,
                                serviceRequest(QStringLiteral("input-preferences"), "PATCH"));
    // The timeout passed along would be reported as a network failure if it were looked at, so an
    // empty list also proves that a status such as 200 outranks it.
    if (!param.kind) {
        EXPECT_TRUE(records.isEmpty());
        return;
    }
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].kind, QString::fromUtf8(param.kind));
    EXPECT_EQ(records[0].reason, QString::fromUtf8(param.reason));
    EXPECT_EQ(records[0].status, param.status);
    EXPECT_EQ(records[0].phase, QStringLiteral("patch"));
}

// The values sit at the edges of the ranges: 399 posts nothing, 499 is still "http_4xx", 500 and
// 599 are "http_5xx", and 600 posts nothing again. Statuses 401, 403 and 429 have a reason of
// their own, while 402 has its own kind but shares the reason "http_4xx".
INSTANTIATE_TEST_SUITE_P(Values, RequestFailureStatus,
                         ::testing::Values(WrenikRequestFailureTestStatusCase{401, "auth", "http_401"},
                                           WrenikRequestFailureTestStatusCase{402, "billing", "http_4xx"},
                                           WrenikRequestFailureTestStatusCase{403, "permission", "http_403"},
                                           WrenikRequestFailureTestStatusCase{429, "rate_limited", "http_429"},
                                           WrenikRequestFailureTestStatusCase{400, "validation", "http_4xx"},
                                           WrenikRequestFailureTestStatusCase{409, "validation", "http_4xx"},
                                           WrenikRequestFailureTestStatusCase{499, "validation", "http_4xx"},
                                           WrenikRequestFailureTestStatusCase{500, "server", "http_5xx"},
                                           WrenikRequestFailureTestStatusCase{503, "server", "http_5xx"},
                                           WrenikRequestFailureTestStatusCase{599, "server", "http_5xx"},
                                           WrenikRequestFailureTestStatusCase{200, nullptr, nullptr},
                                           WrenikRequestFailureTestStatusCase{302, nullptr, nullptr},
                                           WrenikRequestFailureTestStatusCase{304, nullptr, nullptr},
                                           WrenikRequestFailureTestStatusCase{399, nullptr, nullptr},
                                           WrenikRequestFailureTestStatusCase{600, nullptr, nullptr}));

TEST_F(RequestFailureReport, TransportErrorsAreNetworkFailuresWithTheirCode)
{
    const auto request = serviceRequest(QStringLiteral("input"), "POST");
    for (const int code :
         {int(URLError::timedOut), int(URLError::cannotConnectToHost), int(URLError::serverCertificateUntrusted)}) {
        const auto records = posted(std::make_exception_ptr(URLError(code)), std::nullopt, request);
        ASSERT_EQ(records.size(), 1) << code;
        EXPECT_EQ(records[0].kind, QStringLiteral("network"));
        // The numeric code goes into the reason, so different transport errors stay apart although
        // their kind is the same.
        EXPECT_EQ(records[0].reason, QStringLiteral("url_%1").arg(code));
        EXPECT_FALSE(records[0].status.has_value());
        EXPECT_EQ(records[0].phase, QStringLiteral("post"));
        // The path "input" is no known resource, although several known names begin with it, so
        // the general route is used.
        EXPECT_EQ(records[0].route, QStringLiteral("/api/other"));
    }
    // The loop builds its expectation from the same constants it tests and would not notice a
    // changed number; this check pins the text that is actually reported.
    EXPECT_EQ(posted(std::make_exception_ptr(URLError(URLError::timedOut)), std::nullopt, request)[0].reason,
              QStringLiteral("url_-1001"));
}

TEST_F(RequestFailureReport, OtherErrorsAndNoErrorAreUnknown)
{
    const auto request = serviceRequest(QStringLiteral("identity/email/login"), "POST");
    // A failure of the application's own type, a standard exception and an empty pointer. The last
    // one holds nothing that could be rethrown, so it has to be recognised before the error is
    // examined.
    for (const auto& error : {std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_INVALID_RESPONSE"))),
                              std::make_exception_ptr(std::runtime_error("boom")), std::exception_ptr()}) {
        const auto records = posted(error, std::nullopt, request);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].kind, QStringLiteral("unknown"));
        EXPECT_EQ(records[0].reason, QStringLiteral("unknown"));
        EXPECT_EQ(records[0].route, QStringLiteral("/identity"));
    }
}

TEST_F(RequestFailureReport, CancelledWorkPostsNothing)
{
    const auto request = serviceRequest(QStringLiteral("input-capabilities"));
    EXPECT_TRUE(posted(std::make_exception_ptr(URLError(URLError::cancelled)), std::nullopt, request).isEmpty());
    EXPECT_TRUE(posted(std::make_exception_ptr(CancellationError()), std::nullopt, request).isEmpty());
    // Cancellation is the exception to the rule that the status decides: with a cancelled error
    // even a 500 posts nothing.
    EXPECT_TRUE(posted(std::make_exception_ptr(URLError(URLError::cancelled)), 500, request).isEmpty());
    CancellationSource source;
    // The token is cancelled before the report, and no error says so. The token alone has to
    // silence a server failure, and below it a timeout that would otherwise count as a network
    // failure.
    source.cancel();
    EXPECT_TRUE(posted(nullptr, 500, request, u"http", source.token()).isEmpty());
    EXPECT_TRUE(
        posted(std::make_exception_ptr(URLError(URLError::timedOut)), std::nullopt, request, u"http", source.token())
            .isEmpty());
}

TEST_F(RequestFailureReport, OnlyTheServiceIsReported)
{
    // The path is one the service has too, so only the host can keep this request from being
    // reported.
    HttpRequest foreign(QUrl(QStringLiteral("https://oauth2.example.org/v1/input-jobs")), "POST");
    EXPECT_TRUE(posted(nullptr, 500, foreign).isEmpty());
    HttpRequest sameHostOtherScheme(QUrl(QStringLiteral("http://api.example.com/v1/input-jobs")));
    EXPECT_EQ(posted(nullptr, 500, sameHostOtherScheme).size(), 1) << "the host alone decides";
    EXPECT_TRUE(posted(nullptr, 500, HttpRequest()).isEmpty()) << "a request without URL has no host";
    // The telemetry route is left out for an answer as well as for a transport error, and also
    // where "client-telemetry" is not the first part after the version.
    EXPECT_TRUE(posted(nullptr, 503, serviceRequest(QStringLiteral("client-telemetry/events"), "POST")).isEmpty());
    EXPECT_TRUE(posted(std::make_exception_ptr(URLError(URLError::timedOut)), std::nullopt,
                       serviceRequest(QStringLiteral("x/client-telemetry"), "POST"))
                    .isEmpty());
}

TEST_F(RequestFailureReport, SurfacePhaseAndRequestID)
{
    // Built without the helper, so it has no request ID and the record must leave the field empty.
    // OPTIONS is not among the named phases and becomes "other".
    HttpRequest request(QUrl(QStringLiteral("https://api.example.com/v1/translation/start")), "OPTIONS");
    auto records = posted(nullptr, 500, request, u"ws");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].surface, QStringLiteral("ws"));
    EXPECT_EQ(records[0].phase, QStringLiteral("other"));
    EXPECT_FALSE(records[0].requestID.has_value());

    request.method = QByteArray();
    // The surface is matched exactly: "ws" is kept, while "WS" falls back to "http". An empty
    // method counts as GET.
    records = posted(nullptr, 500, request, u"WS");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].surface, QStringLiteral("http"));
    EXPECT_EQ(records[0].phase, QStringLiteral("get"));

    // The method is matched without regard to case and reported in lower case, so "Post" gives
    // "post".
    for (const char* method : {"get", "Post", "PUT", "patch", "DELETE", "HEAD"}) {
        request.method = method;
        records = posted(nullptr, 500, request);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].phase, QString::fromLatin1(method).toLower());
    }
}

TEST_F(RequestFailureReport, ReachesAnObserverOnTheMainThreadFromAWorker)
{
    QList<WrenikRequestFailure> received;
    // Lives on the test's thread and is passed to connect() as the context. Qt therefore queues an
    // emission from another thread until this thread runs its event loop; without the context the
    // lambda would run on the worker.
    QObject observer;
    QObject::connect(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure, &observer,
                     [&](const WrenikRequestFailure& failure) {
                         EXPECT_EQ(QThread::currentThread(), observer.thread());
                         received.append(failure);
                     });
    std::thread worker(
        [] { WrenikRequestFailure::report(nullptr, 502, serviceRequest(QStringLiteral("agora/x")), serviceEndpoint); });
    // After the join report() has returned, so the list can be read without a race, and an empty
    // list means that the delivery is still waiting.
    worker.join();
    EXPECT_TRUE(received.isEmpty()) << "delivered on the worker thread";
    // Runs the queued delivery; the check of the thread inside the lambda takes place here.
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].route, QStringLiteral("/agora"));
}

struct RouteCase
{
    // Null stands for a request that has no URL.
    const char* url;
    const char* route;
};

class RouteTemplate : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(RouteTemplate, NeverCarriesIdsOrQueries)
{
    const auto& param = GetParam();
    // Null becomes an empty optional and not an empty QUrl, as routeTemplate() accepts a missing
    // URL as a case of its own.
    const std::optional<QUrl> url = param.url ? std::optional(QUrl(QString::fromUtf8(param.url))) : std::nullopt;
    EXPECT_EQ(WrenikRequestFailure::routeTemplate(url), QString::fromUtf8(param.route));
}

// Whole path parts are compared, with case, after a first part "v1": "/v2/input-jobs",
// "/api/v1/input-jobs" and "/v1/Input-Jobs" all end as "/api/other". Empty parts are skipped, so
// doubled slashes do no harm. What follows a known resource is dropped, except for the workspace
// route, which keeps its skill and has ":id" in place of the workspace.
INSTANTIATE_TEST_SUITE_P(
    Values, RouteTemplate,
    ::testing::Values(RouteCase{nullptr, "/api/other"},
                      RouteCase{
                          "https://api.example.com/v1/input-jobs/3F2504E0-4F89-11D3-9A0C-0305E82C3301/cancellation",
                          "/input-jobs"},
                      RouteCase{"https://api.example.com/v1/input-capabilities", "/input-capabilities"},
                      RouteCase{"https://api.example.com/v1/input-preferences?cursor=abc", "/input-preferences"},
                      RouteCase{"https://api.example.com/v1/input-dictionary", "/input-dictionary"},
                      RouteCase{"https://api.example.com/v1/input-snippets/4", "/input-snippets"},
                      RouteCase{"https://api.example.com/v1/identity/refresh-token", "/identity"},
                      RouteCase{"https://api.example.com/v1/translation/stop", "/translation"},
                      RouteCase{"https://api.example.com/v1/agora", "/agora"},
                      RouteCase{"https://api.example.com/v1/agora/token", "/agora"},
                      RouteCase{"https://api.example.com//v1//input-jobs", "/input-jobs"},
                      RouteCase{"https://api.example.com/v1/workspaces/9f0e8d7c-6b5a-4948-8372-615049382716/skills/"
                                "realtime-video-translation",
                                "/workspaces/:id/skills/realtime-video-translation"},
                      RouteCase{"https://api.example.com/v1/input", "/api/other"},
                      RouteCase{"https://api.example.com/v1/input-history?limit=100", "/api/other"},
                      RouteCase{"https://api.example.com/v1", "/api/other"},
                      RouteCase{"https://api.example.com/v2/input-jobs", "/api/other"},
                      RouteCase{"https://api.example.com/api/v1/input-jobs", "/api/other"},
                      RouteCase{"https://api.example.com/v1/Input-Jobs", "/api/other"}));

} // namespace
