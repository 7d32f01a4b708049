/*
 * Checks how MacTranslationAPI turns a path and an optional JSON body into HTTP requests, and how
 * it reads or refuses the answers, against a scripted service. The fixture supplies that service,
 * the user, the session and the list of failure reports. A test that expects traffic scripts its
 * replies first, then runs the task from send or request, and last inspects the outcome, the
 * recorded requests and the reports. The parameterised suites cover request shapes, refused
 * answers, answer bodies and numbers that cannot be encoded; the single tests cover token renewal
 * and a change of account.
 */
#include "translation/MacTranslationAPI.h"

#include "TranslationServiceFixture.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

class MacTranslationAPITest : public TranslationServiceFixture
{
protected:
    // Gives a new temporary on each call. Where a test keeps the task and goes on, the temporary
    // is gone at the end of that statement, so a request must not lean on the object it was called
    // on.
    MacTranslationAPI api() { return MacTranslationAPI(user, context(), authentication); }
};

// hasBody decides whether send gets the JSON object or nullopt. The method serves twice: the reply
// is scripted under it, and the recorded request is compared with it.
struct RequestShape
{
    const char* path;
    bool hasBody;
    const char* method;
};

class MacTranslationAPIRequestShape : public MacTranslationAPITest, public ::testing::WithParamInterface<RequestShape>
{
};

TEST_P(MacTranslationAPIRequestShape, BodyMakesAPostWithJsonAndNoBodyAGetWithoutContentType)
{
    const RequestShape shape = GetParam();
    const QString servicePath = QStringLiteral("/v1/") + QLatin1String(shape.path);
    service.on(shape.method, servicePath, json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    // 1.25 has an exact binary form, so comparing the body read back from the request does not
    // hinge on rounding.
    const QJsonObject body{{QStringLiteral("channel_id"), QStringLiteral("room-1")},
                           {QStringLiteral("tts_speed"), 1.25}};

    run(api().send(QLatin1String(shape.path), shape.hasBody ? std::optional(body) : std::nullopt));

    // Stops the test when nothing was sent, because first() below needs a list that is not empty.
    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request request = service.requests().first();
    EXPECT_EQ(request.method, shape.method);
    EXPECT_EQ(request.path, servicePath);
    EXPECT_EQ(request.header("Authorization"), "Bearer " + accessToken(user, QStringLiteral("first")).toUtf8());
    EXPECT_EQ(request.header("X-Client-ID"), "wrenik-macos");
    EXPECT_FALSE(request.header("X-Request-ID").isEmpty());
    if (shape.hasBody) {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // Compared as parsed objects, so key order and white space in the sent bytes do not
        // matter.
        EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), body);
    } else {
        EXPECT_FALSE(request.hasHeader("Content-Type"));
        EXPECT_TRUE(request.body.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, MacTranslationAPIRequestShape,
                         ::testing::Values(RequestShape{"token/agora", false, "GET"},
                                           RequestShape{"translation/start", true, "POST"},
                                           RequestShape{"translation/stop", true, "POST"}));

// The first attempt gets a 401 and the second the object with uid 42. Between them the token must
// be renewed exactly once, and the caller sees only the second answer.
TEST_F(MacTranslationAPITest, A401IsAnsweredByOneRenewalAndAResendWithANewRequestId)
{
    // The renewal happens inside the run below, so its reply has to be in place beforehand.
    scriptRefresh(QStringLiteral("renewed"));
    service.enqueue("GET", QStringLiteral("/v1/token/agora"), Reply::json("{}", 401));
    service.enqueue("GET", QStringLiteral("/v1/token/agora"),
                    json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("uid"), 42}}}}));

    const QJsonObject answer = run(api().request(QStringLiteral("token/agora")));

    EXPECT_EQ(answer, (QJsonObject{{QStringLiteral("uid"), 42}}));
    const auto sent = requestsTo(QStringLiteral("/v1/token/agora"));
    ASSERT_EQ(sent.size(), 2);
    // The id belongs to an attempt, not to the call: a resend that reused the first request
    // unchanged would fail here and on the token below.
    EXPECT_NE(sent[0].header("X-Request-ID"), sent[1].header("X-Request-ID"));
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + accessToken(user, QStringLiteral("renewed")).toUtf8());
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/identity/refresh-token")).size(), 1);
    // A first 401 that a renewal answered is no failure.
    EXPECT_TRUE(reports.isEmpty());
}

// One script of replies with the failure it must lead to. The attempts count only requests to the
// start path, so a 401 followed by a 503 makes 2, with the renewal left out.
struct RefusedCase
{
    const char* name;
    std::vector<Reply> replies;
    QString outcome;
    int attempts;
    // Empty when no HTTP answer came at all. Otherwise it is the status of the last attempt: 401
    // then 503 is reported as 503.
    std::optional<int> reportedStatus;
};

class MacTranslationAPIRefused : public MacTranslationAPITest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MacTranslationAPIRefused, FailsWithOneReportOfTheLastAttempt)
{
    const RefusedCase& refused = GetParam();
    // Needed by the two cases that begin with a 401.
    scriptRefresh(QStringLiteral("renewed"));
    for (const Reply& reply : refused.replies) {
        service.enqueue("POST", QStringLiteral("/v1/translation/start"), reply);
    }

    const QString outcome = outcomeOf(api().send(QStringLiteral("translation/start"),
                                                 QJsonObject{{QStringLiteral("channel_id"), QStringLiteral("c")}}));

    EXPECT_EQ(outcome, refused.outcome);
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/translation/start")).size(), refused.attempts);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].status, refused.reportedStatus);
    // The route in a report is shortened to the first part of the path: "translation/start" gives
    // "/translation".
    EXPECT_EQ(reports[0].route, QStringLiteral("/translation"));
}

// A second 401 is not renewed again but asks for a sign-in. The code in the body of the 500 must
// not reach the user, who gets the general connection message instead.
INSTANTIATE_TEST_SUITE_P(
    Answers, MacTranslationAPIRefused,
    ::testing::Values(RefusedCase{"TwiceUnauthorized",
                                  {Reply::json("{}", 401), Reply::json("{}", 401)},
                                  QStringLiteral("INPUT_SIGN_IN_REQUIRED"),
                                  2,
                                  401},
                      RefusedCase{"ServerError",
                                  {Reply::json(R"({"code":"INPUT_BUSY"})", 500)},
                                  QStringLiteral("Unable to connect. Check your connection and try again."),
                                  1,
                                  500},
                      RefusedCase{"NotFound",
                                  {Reply::json("{}", 404)},
                                  QStringLiteral("Unable to connect. Check your connection and try again."),
                                  1,
                                  404},
                      RefusedCase{"UnauthorizedThenServerError",
                                  {Reply::json("{}", 401), Reply::json("{}", 503)},
                                  QStringLiteral("Unable to connect. Check your connection and try again."),
                                  2,
                                  503},
                      RefusedCase{"ConnectionClosed",
                                  {Reply::withEnding(Reply::Ending::CloseWithoutReply)},
                                  QStringLiteral("URLError"),
                                  1,
                                  std::nullopt}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A row without an outcome text stands for a success, and only then is the expected object
// compared; the failing rows leave it empty.
struct AnswerCase
{
    const char* name;
    QByteArray body;
    QString outcome;
    QJsonObject expected;
};

class MacTranslationAPIAnswer : public MacTranslationAPITest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(MacTranslationAPIAnswer, ReadsTheDataObjectOrTheWholeObject)
{
    const AnswerCase& answer = GetParam();
    service.on("GET", QStringLiteral("/v1/token/agora"), Reply::json(answer.body));

    std::optional<QJsonObject> read;
    std::exception_ptr error;
    try {
        read = run(api().request(QStringLiteral("token/agora")));
    } catch (...) {
        error = std::current_exception();
    }

    EXPECT_EQ(outcomeOf(error), answer.outcome);
    if (answer.outcome.isEmpty()) {
        // An optional without a value never equals an object, so this also fails when nothing was
        // read.
        EXPECT_EQ(read, answer.expected);
    }
    // A 2xx answer is never reported, whatever its body.
    EXPECT_TRUE(reports.isEmpty());
}

const QJsonObject dataMember{{QStringLiteral("rtc_token"), QStringLiteral("t")}};

// "data" is unwrapped only when it is an object. An array or null there leaves the whole answer as
// it came, "code" included. A top-level array is valid JSON without an object and gives the
// connection message, while a bare string fails like text that is no JSON.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MacTranslationAPIAnswer,
    ::testing::Values(AnswerCase{"DataObject", R"({"data":{"rtc_token":"t"},"code":0})", QString(), dataMember},
                      AnswerCase{"DataArray", R"({"data":[1],"code":0})", QString(),
                                 QJsonObject{{QStringLiteral("data"), QJsonArray{1}}, {QStringLiteral("code"), 0}}},
                      AnswerCase{"DataNull", R"({"data":null})", QString(),
                                 QJsonObject{{QStringLiteral("data"), QJsonValue::Null}}},
                      AnswerCase{"NoData", R"({"rtc_token":"t"})", QString(), dataMember},
                      AnswerCase{"TopLevelArray",
                                 R"([{"data":{}}])",
                                 QStringLiteral("Unable to connect. Check your connection and try again."),
                                 {}},
                      AnswerCase{"TopLevelString", R"("data")", QStringLiteral("decoding"), {}},
                      AnswerCase{"NotJson", "<html>ok</html>", QStringLiteral("decoding"), {}},
                      AnswerCase{"Empty", "", QStringLiteral("decoding"), {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// The bodies hide NaN or an infinity at the top level, inside an array and inside a nested object,
// so a check of the top-level values alone would not do. Qt would write such numbers as null,
// which is why the body must be refused and not sent.
class MacTranslationAPINonFinite : public MacTranslationAPITest, public ::testing::WithParamInterface<QJsonObject>
{
};

TEST_P(MacTranslationAPINonFinite, FailsBeforeAnythingIsSent)
{
    EXPECT_EQ(outcomeOf(api().send(QStringLiteral("translation/start"), GetParam())), QStringLiteral("encoding"));
    EXPECT_EQ(service.requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MacTranslationAPINonFinite,
    ::testing::Values(QJsonObject{{QStringLiteral("tts_speed"), std::numeric_limits<double>::quiet_NaN()}},
                      QJsonObject{{QStringLiteral("speeds"), QJsonArray{1.0, std::numeric_limits<double>::infinity()}}},
                      QJsonObject{{QStringLiteral("nested"),
                                   QJsonObject{{QStringLiteral("x"), -std::numeric_limits<double>::infinity()}}}}));

// The session is switched before the call, so the mismatch has to be noticed before the first
// attempt, not after an answer.
TEST_F(MacTranslationAPITest, ASessionOfAnotherAccountSendsNothing)
{
    signIn(QUuid::createUuid(), QStringLiteral("other"));

    EXPECT_EQ(outcomeOf(api().request(QStringLiteral("token/agora"))), QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(MacTranslationAPITest, AnAccountChangedBeforeTheResendIsNotResent)
{
    Reply unauthorized = Reply::json("{}", 401);
    // Keeps the first attempt open long enough for the other account to sign in before the 401
    // arrives.
    unauthorized.delay = 300ms;
    service.on("GET", QStringLiteral("/v1/token/agora"), unauthorized);

    QCoro::Task<QJsonObject> asking = api().request(QStringLiteral("token/agora"));
    // The request must have reached the service first; a switch before that would be refused
    // without any request, as in the test above.
    ASSERT_TRUE(service.waitForRequests(1));
    // Another user signs in while the first attempt is under way.
    signIn(QUuid::createUuid(), QStringLiteral("other"));

    EXPECT_EQ(outcomeOf(std::move(asking)), QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
    // The first attempt is the only request in total: neither a renewal nor a resend followed it.
    EXPECT_EQ(service.requestCount(), 1);
}

} // namespace
