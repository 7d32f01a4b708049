/*
 * Runs the request pipeline of InputAPI against a fake service and checks what goes over the wire,
 * what the caller gets back, and what is logged as reports and timed stages. A request passes a
 * path check, then takes the stored session, is sent, and has its answer checked against the
 * current user, the status and the envelope, in that order. The tests share the fixture's service,
 * store, keychain and reports, so a session exists only after signIn(). Most tests script answers
 * first, run a request through settle(), then compare the outcome with the recorded traffic.
 */
#include "core/EmptyInputResponse.h"
#include "core/InputDecodingError.h"
#include "core/InputFailure.h"
#include "core/URLError.h"
#include "service/InputAPIFixture.h"
#include "store/InputRepository.h"
#include "support/FailureCodes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using Reply = FakeService::Reply;

namespace {

const QString json = QStringLiteral("application/json");

// A result record of the tests: reads two members of "data", ignores the rest.
struct Probe
{
    // Both stay optional so that one record serves answers carrying either member; a test sets
    // only the one it looks at.
    std::optional<bool> ok;
    std::optional<int> maxAudioSeconds;

    static Probe decode(const InputJsonReader& reader)
    {
        // The lookup uses the camel-case name while the scripted answer spells the member
        // max_audio_seconds, so a value arriving here also shows that the reader maps the two
        // spellings.
        return {reader.optional<bool>(u"ok"), reader.optional<int>(u"maxAudioSeconds")};
    }
};

// The outcome of one request: the value, or the failure it threw.
template <typename T>
struct InputAPIRequestTestOutcome
{
    // After settle() exactly one of the three members is set, so a test can tell a failure of the
    // pipeline from any other exception.
    std::optional<T> value;
    std::optional<InputFailure> failure;
    std::exception_ptr other;
};

// Waits for the task to end and turns a throw into data. InputFailure has to be caught first,
// because its code, status and request ID are compared directly; anything else is kept as an
// exception pointer that a test rethrows to check its type.
template <typename T>
InputAPIRequestTestOutcome<T> settle(QCoro::Task<T>&& task)
{
    InputAPIRequestTestOutcome<T> outcome;
    try {
        outcome.value.emplace(awaitTask(std::move(task)));
    } catch (const InputFailure& failure) {
        outcome.failure = failure;
    } catch (...) {
        outcome.other = std::current_exception();
    }
    return outcome;
}

class InputAPIRequest : public InputAPIFixture
{
protected:
    // Sends without naming a method, which the fake service sees as GET. The empty response type
    // suits tests that care about the outcome and not about the contents of "data".
    InputAPIRequestTestOutcome<EmptyInputResponse> get(const QString& path, InputAPI::QueryItems query = {})
    {
        return settle(api().request<EmptyInputResponse>({.path = path, .query = std::move(query)}));
    }
};

class RefusedPath : public InputAPIRequest, public ::testing::WithParamInterface<const char*>
{
};

// The order of checks shows in the code: a signed-out request with a good path ends in
// INPUT_SIGN_IN_REQUIRED with status 401, so INPUT_INVALID_REQUEST without a status means the path
// was judged first.
TEST_P(RefusedPath, FailsAsInvalidRequestBeforeAskingForCredentialsOrSending)
{
    // Nobody is signed in: asking for credentials would fail differently.
    const auto outcome = get(QString::fromUtf8(GetParam()));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_INVALID_REQUEST");
    EXPECT_FALSE(outcome.failure->status.has_value());
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(stageRequests(QStringLiteral("credentials")).isEmpty());
}

// The cases mark the edges of the rule: "inputs" shares the prefix but is followed by neither "/"
// nor "-", "Input" differs in case, and the others add dot segments, empty segments, a query, a
// fragment, percent escapes, backslashes or white space. The empty path is refused too.
INSTANTIATE_TEST_SUITE_P(OutsideTheVoiceInputService, RefusedPath,
                         ::testing::Values("inputs", "Input", "/input", "identity/refresh-token",
                                           "input-x/../identity/login", "input/..", "input/./x", "input//x", "input/",
                                           "input-history?limit=20", "input-x#fragment", "input-x/%2e%2e/identity",
                                           "input-x\\..\\identity", "input-x/a b", "input-x/a\tb", ""));

// Counterpart of the refused paths: the bare word, a segment below it and the hyphenated names all
// pass, and each is appended unchanged to the /v1/ base.
TEST_F(InputAPIRequest, VoiceInputPathsReachTheServiceUnderTheBaseURL)
{
    signIn();
    const QString job = upper(QUuid::createUuid());
    const QStringList paths{QStringLiteral("input"), QStringLiteral("input/") + job,
                            QStringLiteral("input-jobs/") + job + QStringLiteral("/cancellation"),
                            QStringLiteral("input-capabilities"), QStringLiteral("input-history")};
    for (const QString& path : paths) {
        service.on("GET", QStringLiteral("/v1/") + path, envelope("{}"));
        const auto outcome = get(path);
        EXPECT_TRUE(outcome.value) << path.toStdString() << " " << codeOf(outcome.failure).toStdString();
    }
    // Each request is settled before the next begins, so the recorded order equals the order of
    // the list. The count must match before the loop indexes into the records.
    ASSERT_EQ(service.requestCount(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(service.requests()[i].path, QStringLiteral("/v1/") + paths[i]);
    }
}

// The cursor holds characters that would otherwise split the query or alter the path. In
// "a&b=c/../d?#e f" the "&" becomes %26, "=" %3D, "/" %2F, "?" %3F, "#" %23 and the space %20,
// while the dots stay as they are; the recorded path ends before the query.
TEST_F(InputAPIRequest, QueryValuesAreEncodedItemsNeverPartOfThePath)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-dictionary"), envelope("{}"));
    const auto outcome =
        get(QStringLiteral("input-dictionary"), {{QStringLiteral("limit"), QStringLiteral("100")},
                                                 {QStringLiteral("cursor"), QStringLiteral("a&b=c/../d?#e f")}});
    ASSERT_TRUE(outcome.value) << codeOf(outcome.failure).toStdString();
    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_EQ(service.requests()[0].path, u"/v1/input-dictionary");
    EXPECT_EQ(service.requests()[0].query, u"limit=100&cursor=a%26b%3Dc%2F..%2Fd%3F%23e%20f");
}

TEST_F(InputAPIRequest, SendsTheSessionClientHeadersAndReturnsTheEnvelopeData)
{
    // The returned session is kept because its access token is what the Authorization header is
    // compared with below.
    const InputCredentials session = signIn();
    service.on("POST", QStringLiteral("/v1/input-capabilities"),
               envelope(R"({"languages":[],"max_audio_seconds":295,"input_modes":["audio"],"ignored":1})"));
    // One key is followed through the whole request: it must appear in the header and as the label
    // of both timed stages.
    const QUuid key = QUuid::createUuid();

    const auto outcome = settle(api().request<Probe>({.path = QStringLiteral("input-capabilities"),
                                                      .method = QStringLiteral("POST"),
                                                      .body = QByteArray(R"({"a":1})"),
                                                      .ifMatch = QStringLiteral("\"rev-7\""),
                                                      .idempotencyKey = key}));
    ASSERT_TRUE(outcome.value) << codeOf(outcome.failure).toStdString();
    EXPECT_EQ(outcome.value->maxAudioSeconds, 295);

    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests()[0];
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + session.accessToken.toUtf8());
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("If-Match"), "\"rev-7\"");
    // The idempotency key travels in upper case, unlike the request ID, whose pattern below
    // accepts lower-case hex digits only.
    EXPECT_EQ(sent.header("Idempotency-Key"), upper(key).toLatin1());
    EXPECT_EQ(sent.body, R"({"a":1})");
    EXPECT_EQ(sent.header("X-Client-ID"), "wrenik-macos");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(QString::fromLatin1(sent.header("X-Request-ID")))
                    .hasMatch());
    // Comparing with a one-element list checks two things at once: the stage was recorded once,
    // and it carries this request's key.
    EXPECT_EQ(stageRequests(QStringLiteral("credentials")), QStringList{upper(key)});
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")), QStringList{upper(key)});
    EXPECT_TRUE(reports.isEmpty());
}

// Optional headers are left out entirely instead of being sent empty. The stages still need a
// label, so they carry the word "none" when there is no key.
TEST_F(InputAPIRequest, WithoutIdempotencyKeyNoHeaderAndStagesSayNone)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), envelope("{}"));
    ASSERT_TRUE(get(QStringLiteral("input-capabilities")).value);
    EXPECT_FALSE(service.requests()[0].hasHeader("Idempotency-Key"));
    EXPECT_FALSE(service.requests()[0].hasHeader("If-Match"));
    EXPECT_EQ(stageRequests(QStringLiteral("credentials")), QStringList{QStringLiteral("none")});
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")), QStringList{QStringLiteral("none")});
}

// A carriage return and line feed end a header line in HTTP, so this value would put a second
// header on the wire. The request fails like one with a bad path, before anything is sent.
TEST_F(InputAPIRequest, IfMatchValueWithALineBreakIsRefusedUnsent)
{
    signIn();
    const auto outcome =
        settle(api().request<EmptyInputResponse>({.path = QStringLiteral("input-preferences"),
                                                  .method = QStringLiteral("PUT"),
                                                  .body = QByteArray("{}"),
                                                  .ifMatch = QStringLiteral("\"1\"\r\nX-Injected: yes")}));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_INVALID_REQUEST");
    EXPECT_EQ(service.requestCount(), 0);
}

// Three requests are expected: the first answered 401, the refresh, and the resend with the
// renewed token. The queued answers are used in order, so the second GET gets the success.
TEST_F(InputAPIRequest, An401RenewsTheSessionOnceAndResends)
{
    const InputCredentials first = signIn();
    service.enqueue("GET", QStringLiteral("/v1/input-capabilities"),
                    Reply::json(R"({"code":"INPUT_SIGN_IN_REQUIRED"})", 401));
    service.enqueue("GET", QStringLiteral("/v1/input-capabilities"), envelope(R"({"ok":true})"));
    service.on("POST", QStringLiteral("/v1/identity/refresh-token"), refreshReply(QStringLiteral("second")));
    const QUuid key = QUuid::createUuid();

    const auto outcome =
        settle(api().request<Probe>({.path = QStringLiteral("input-capabilities"), .idempotencyKey = key}));
    ASSERT_TRUE(outcome.value) << codeOf(outcome.failure).toStdString();
    EXPECT_EQ(outcome.value->ok, true);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].path, u"/v1/identity/refresh-token");
    const QByteArray renewed = "Bearer " + accessToken(user, QStringLiteral("second")).toUtf8();
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + first.accessToken.toUtf8());
    EXPECT_EQ(requests[2].header("Authorization"), renewed);
    // Each attempt has its own request ID, which tells the two apart in logs, while the
    // idempotency key is repeated because both attempts are the same operation to the service.
    EXPECT_NE(requests[0].header("X-Request-ID"), requests[2].header("X-Request-ID"));
    EXPECT_EQ(requests[2].header("Idempotency-Key"), upper(key).toLatin1());
    // QStringList(2, x) is a list holding x twice: taking credentials and sending are timed once
    // per attempt, and both attempts carry the same key.
    EXPECT_EQ(stageRequests(QStringLiteral("credentials")), QStringList(2, upper(key)));
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")), QStringList(2, upper(key)));
    // The renewed session must also reach the store, or the next request would start again with
    // the token that was just refused.
    const std::optional<InputCredentials> stored = store->load();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->accessToken, accessToken(user, QStringLiteral("second")));
}

// Here the 401 is a standing answer, so a pipeline that renewed on each 401 would go on without
// end. The count of three shows one renewal and one resend, after which the failure goes to the
// caller.
TEST_F(InputAPIRequest, ASecond401FailsWithTheSecondAttemptsRequestID)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-capabilities"),
               Reply::json(R"({"code":"INPUT_SIGN_IN_REQUIRED"})", 401));
    service.on("POST", QStringLiteral("/v1/identity/refresh-token"), refreshReply(QStringLiteral("second")));

    const auto outcome = get(QStringLiteral("input-capabilities"));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_SIGN_IN_REQUIRED");
    EXPECT_EQ(outcome.failure->status, 401);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(outcome.failure->requestID, QString::fromLatin1(requests[2].header("X-Request-ID")));
    // Two answers were 401 but there is one report: the first, which led to the renewal, is not
    // reported.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].status, 401);
}

struct RefusedAnswer
{
    // Doubles as the suffix of the generated test name, so it has to be unique in the list and
    // free of spaces and punctuation.
    const char* name;
    int status;
    QByteArray contentType;
    QByteArray body;
    // The code expected in the failure, which may differ from the body: an answer without a
    // readable error object falls back to INPUT_REQUEST_FAILED.
    const char* code;
    // Empty when the body supplies no message; the failure then has none either, and the raw body
    // is not passed off as one.
    std::optional<QString> message;
};

class RefusedRequest : public InputAPIRequest, public ::testing::WithParamInterface<RefusedAnswer>
{
};

// The answer offers another request ID in its header, and in the conflict case also in its body.
// The failure and the report must both use the ID that was sent, and must agree on the HTTP
// status.
TEST_P(RefusedRequest, BecomesAnInputFailureWithStatusAndTheRequestsOwnIDAndIsReported)
{
    const RefusedAnswer& answer = GetParam();
    signIn();
    Reply reply;
    reply.status = answer.status;
    reply.headers = {{"Content-Type", answer.contentType}, {"X-Request-ID", "server-side-id"}};
    reply.body = answer.body;
    service.on("PUT", QStringLiteral("/v1/input-preferences"), reply);

    const auto outcome = settle(api().request<EmptyInputResponse>({.path = QStringLiteral("input-preferences"),
                                                                   .method = QStringLiteral("PUT"),
                                                                   .body = QByteArray("{}"),
                                                                   .ifMatch = QStringLiteral("\"3\"")}));
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(codeOf(outcome.failure), QString::fromLatin1(answer.code));
    EXPECT_EQ(outcome.failure->status, answer.status);
    EXPECT_EQ(outcome.failure->message, answer.message);
    ASSERT_EQ(service.requestCount(), 1);
    const QString sentID = QString::fromLatin1(service.requests()[0].header("X-Request-ID"));
    EXPECT_EQ(outcome.failure->requestID, sentID);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].status, answer.status);
    EXPECT_EQ(reports[0].requestID, sentID);
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")).size(), 1);
}

// In the conflict case the body claims status 400 while the answer is a 409, and 409 is expected.
// The other three show bodies that yield no error object: HTML, a JSON array and nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedRequest,
    ::testing::Values(
        RefusedAnswer{"Conflict", 409, "application/json",
                      R"({"code":"INPUT_REVISION_CONFLICT","message":"stale","request_id":"theirs","status":400})",
                      "INPUT_REVISION_CONFLICT", QStringLiteral("stale")},
        RefusedAnswer{"HtmlFromAProxy", 502, "text/html", "<html><body>Bad gateway</body></html>",
                      "INPUT_REQUEST_FAILED", std::nullopt},
        RefusedAnswer{"JsonThatIsNoObject", 500, "application/json", "[1,2]", "INPUT_REQUEST_FAILED", std::nullopt},
        RefusedAnswer{"EmptyBody", 503, "application/json", "", "INPUT_REQUEST_FAILED", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive and counts the whole body, envelope included. The third answer is a 500
// of excess size, which shows that the size is judged before the status.
TEST_F(InputAPIRequest, ABodyOfExactlyTheLimitIsReadOneByteMoreIsAnInvalidResponse)
{
    signIn();
    // Builds a valid envelope of exactly the given size: the letters fill what the 9 bytes before
    // them and the 2 bytes after them leave over.
    const auto padded = [](qsizetype size) {
        const QByteArray head = R"({"data":")";
        const QByteArray tail = R"("})";
        return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
    };
    service.enqueue("GET", QStringLiteral("/v1/input-history"), Reply::json(padded(InputAPI::maximumResponseBytes)));
    service.enqueue("GET", QStringLiteral("/v1/input-history"),
                    Reply::json(padded(InputAPI::maximumResponseBytes + 1)));
    service.enqueue("GET", QStringLiteral("/v1/input-history"),
                    Reply::json(padded(InputAPI::maximumResponseBytes + 1), 500));

    const auto atLimit = settle(api().request<QString>({.path = QStringLiteral("input-history")}));
    ASSERT_TRUE(atLimit.value) << codeOf(atLimit.failure).toStdString();
    // The 11 bytes are the envelope around the string, so a body of 100 bytes, for instance, would
    // hold a string of 89.
    EXPECT_EQ(atLimit.value->size(), InputAPI::maximumResponseBytes - 11);
    // The first pass meets the oversized success and the second the oversized 500. Both end alike
    // and without a status, so the caller sees no difference between them.
    for (int i = 0; i < 2; ++i) {
        const auto over = get(QStringLiteral("input-history"));
        EXPECT_EQ(codeOf(over.failure), u"INPUT_INVALID_RESPONSE");
        EXPECT_FALSE(over.failure->status.has_value());
    }
    // An oversized body is not reported, yet all three transfers are timed.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")).size(), 3);
}

// Who holds the session when the answer arrives: nobody, or another user who signed in meanwhile.
struct InFlightCase
{
    const char* name;
    int status;
    bool anotherUserSignedIn;

    // GoogleTest finds this through argument-dependent lookup and prints the case name in messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const InFlightCase& c, std::ostream* os) { *os << c.name; }
};

class SignedOutInFlight : public InputAPIRequest, public ::testing::WithParamInterface<InFlightCase>
{
};

// The session is compared again once the answer is there, so data fetched for one user is not
// handed over after a change of user. The delay leaves time to change the store while the request
// is open.
TEST_P(SignedOutInFlight, AnAnswerForAUserWhoLeftIsAccountChangedAndNotReported)
{
    signIn();
    Reply reply = envelope("{}", GetParam().status);
    reply.delay = std::chrono::milliseconds(400);
    service.on("GET", QStringLiteral("/v1/input-capabilities"), reply);

    // QCoro tasks start running when they are created, so the request goes out although nothing
    // awaits it yet.
    auto task = api().request<EmptyInputResponse>({.path = QStringLiteral("input-capabilities")});
    // The store may change only after the service has the request. Done earlier, the change would
    // be noticed while taking credentials, and the check after the answer would go untested.
    ASSERT_TRUE(service.waitForRequests(1));
    // Stays empty in the signed-out cases, so the comparison at the end expects either an empty
    // store or precisely the other user's session.
    std::optional<InputCredentials> otherSession;
    if (GetParam().anotherUserSignedIn) {
        const QUuid other = QUuid::createUuid();
        const double now = clock->now().toSecsSinceEpoch();
        // The two times lie one hour and one day after the fixture's clock, so the other session
        // is current and differs from the first by its user, not by its age.
        otherSession = InputCredentials(accessToken(other, QStringLiteral("other")), QStringLiteral("refresh-other"),
                                        now + 3600, now + 86400, other);
        store->save(*otherSession);
    } else {
        store->clear();
    }
    const auto outcome = settle(std::move(task));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_ACCOUNT_CHANGED");
    EXPECT_FALSE(outcome.failure->status.has_value());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")).size(), 1);
    EXPECT_TRUE(store->load() == otherSession) << "the pipeline only reads the stored session";
}

// Each situation runs with 200 and with 500: the change of user outranks both, so neither the data
// nor the server error comes through.
INSTANTIATE_TEST_SUITE_P(Statuses, SignedOutInFlight,
                         ::testing::Values(InFlightCase{"SignedOut200", 200, false},
                                           InFlightCase{"SignedOut500", 500, false},
                                           InFlightCase{"AnotherUserSignedIn200", 200, true},
                                           InFlightCase{"AnotherUserSignedIn500", 500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A keyring that cannot be read after the answer says nothing about who is signed in: the request
// fails as unavailable storage, so nobody resets the account over it.
TEST_F(InputAPIRequest, AKeyringLockedInFlightIsUnavailableStorageNotAChangedAccount)
{
    signIn();
    Reply reply = envelope("{}");
    reply.delay = std::chrono::milliseconds(400);
    service.on("GET", QStringLiteral("/v1/input-capabilities"), reply);

    auto task = api().request<EmptyInputResponse>({.path = QStringLiteral("input-capabilities")});
    ASSERT_TRUE(service.waitForRequests(1));
    // Locked only once the request is out, so that reading the session for sending succeeds and
    // the later check is the one that fails.
    keychain->available = false;
    const auto outcome = settle(std::move(task));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_STORAGE_UNAVAILABLE");
    // Unlocked again so that the store can be read, which shows that the session is still there.
    keychain->available = true;
    EXPECT_TRUE(store->load().has_value());
}

// The client is built for a random user while the store holds the fixture's user. The mismatch
// gives the same code as a change during the transfer, but here it is found before sending.
TEST_F(InputAPIRequest, ASessionOfAnotherUserIsNeverUsed)
{
    signIn();
    const auto outcome = settle(InputAPI(QUuid::createUuid(), context(), services())
                                    .request<EmptyInputResponse>({.path = QStringLiteral("input-capabilities")}));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_ACCOUNT_CHANGED");
    EXPECT_EQ(service.requestCount(), 0);
}

// The 401 does not come from the service, which saw no request. It belongs to the session's own
// failure and passes through unchanged. A failed attempt to get credentials leaves no
// "credentials" stage.
TEST_F(InputAPIRequest, SignedOutFailsWithTheSessionsOwnError)
{
    const auto outcome = get(QStringLiteral("input-capabilities"));
    EXPECT_EQ(codeOf(outcome.failure), u"INPUT_SIGN_IN_REQUIRED");
    EXPECT_EQ(outcome.failure->status, 401);
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(stageRequests(QStringLiteral("credentials")).isEmpty());
}

// The type expects no content but still needs the "data" member. A 204 with an empty body and an
// object without "data" both fail, and because the error is an InputDecodingError it lands in the
// outcome's last member.
TEST_F(InputAPIRequest, ASuccessWithoutTheEnvelopeFailsWithTheReadingErrorReportedWithoutStatus)
{
    signIn();
    service.enqueue("DELETE", QStringLiteral("/v1/input-history/x"), Reply::json("", 204));
    service.enqueue("DELETE", QStringLiteral("/v1/input-history/x"), Reply::json(R"({"items":[]})"));
    for (int i = 0; i < 2; ++i) {
        const auto outcome = settle(api().request<EmptyInputResponse>(
            {.path = QStringLiteral("input-history/x"), .method = QStringLiteral("DELETE")}));
        ASSERT_TRUE(outcome.other);
        EXPECT_THROW(std::rethrow_exception(outcome.other), InputDecodingError);
    }
    ASSERT_EQ(reports.size(), 2);
    // The transfer itself succeeded, so the report carries no status; that way a reading error is
    // not mistaken for a refusal by the service.
    EXPECT_FALSE(reports[0].status.has_value());
    EXPECT_EQ(reports[0].kind, u"unknown");
}

// The service closes the connection without replying. The URLError reaches the caller as it is,
// not wrapped in an InputFailure, and the transfer is timed although it brought no answer.
TEST_F(InputAPIRequest, ATransportFailureIsPassedOnReportedAndTimed)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), Reply::withEnding(Reply::Ending::CloseWithoutReply));
    const auto outcome = get(QStringLiteral("input-capabilities"));
    ASSERT_TRUE(outcome.other);
    EXPECT_THROW(std::rethrow_exception(outcome.other), URLError);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].kind, u"network");
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")).size(), 1);
}

// The service holds the request open without answering, so the cancellation is what ends it.
// Waiting for its arrival first makes this a cancelled transfer and not a request stopped before
// sending.
TEST_F(InputAPIRequest, CancellingTheCallerCancelsTheTransferUnreported)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), Reply::withEnding(Reply::Ending::Hang));
    CancellationSource source;
    auto task =
        api().request<EmptyInputResponse>({.path = QStringLiteral("input-capabilities"), .cancel = source.token()});
    ASSERT_TRUE(service.waitForRequests(1));
    source.cancel();
    const auto outcome = settle(std::move(task));
    ASSERT_TRUE(outcome.other);
    // Rethrowing gives access to the error code. An exception of another type would leave the test
    // body and so fail the test.
    try {
        std::rethrow_exception(outcome.other);
    } catch (const URLError& error) {
        EXPECT_EQ(error.code, URLError::cancelled);
    }
    EXPECT_TRUE(reports.isEmpty());
    // A cancelled transfer is still timed, though it leaves no report because the caller asked for
    // it.
    EXPECT_EQ(stageRequests(QStringLiteral("http_request")).size(), 1);
}

// A product that carries requests out itself.
class RecordingProduct : public FakeProductAdapter
{
public:
    QCoro::Task<QByteArray> performRequest(InputRequest request) override
    {
        calls.append(QStringList{request.userId.toString(), request.path, request.method,
                                 QString::fromUtf8(request.body.value_or("<none>")),
                                 request.ifMatch.value_or(QStringLiteral("<none>")),
                                 request.idempotencyKey ? request.idempotencyKey->toString() : QStringLiteral("<none>"),
                                 request.contentType});
        co_return reply;
    }

    QList<QStringList> calls;
    // A complete envelope, not bare data: unwrapping and decoding remain with InputAPI even when
    // the product does the sending.
    QByteArray reply = R"({"data":{"ok":true}})";
};

// The path is one that the direct route refuses, and nobody is signed in, yet the request goes
// through: with a product adapter, path rules and credentials are left to the product. The last
// entry shows the content type filled in by default.
TEST_F(InputAPIRequest, AProductAdapterCarriesTheWholeRequestWithoutChecks)
{
    const auto product = std::make_shared<RecordingProduct>();
    const auto outcome = settle(api(product).request<Probe>({.path = QStringLiteral("identity/refresh-token"),
                                                             .method = QStringLiteral("POST"),
                                                             .body = QByteArray("{}"),
                                                             .ifMatch = QStringLiteral("\"1\"")}));
    ASSERT_TRUE(outcome.value) << codeOf(outcome.failure).toStdString();
    EXPECT_EQ(outcome.value->ok, true);
    ASSERT_EQ(product->calls.size(), 1);
    EXPECT_EQ(product->calls[0],
              (QStringList{user.toString(), QStringLiteral("identity/refresh-token"), QStringLiteral("POST"),
                           QStringLiteral("{}"), QStringLiteral("\"1\""), QStringLiteral("<none>"), json}));
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(stageRequests(QStringLiteral("credentials")).isEmpty());
}

// The repository of the shared store is handed this very type.
static_assert(std::is_same_v<InputAPI::Sender, InputRepository::RequestSender>);

// Unlike request(), the sender accepts a query in its path. It splits at the "?" and sends the
// rest as query items, and it returns the body with the envelope still around it.
TEST_F(InputAPIRequest, TheSenderReturnsTheEnvelopeUnreadAndSendsItsQueryAsItems)
{
    signIn();
    service.on("GET", QStringLiteral("/v1/input-snippets"), envelope(R"({"items":[],"has_more":false})"));
    const InputAPI::Sender send = api().sender();
    const QString cursor = upper(QUuid::createUuid());
    const QByteArray body =
        awaitTask(send({.userId = user, .path = QStringLiteral("input-snippets?limit=100&cursor=") + cursor}));
    EXPECT_EQ(body, R"({"data":{"items":[],"has_more":false}})");
    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_EQ(service.requests()[0].path, u"/v1/input-snippets");
    EXPECT_EQ(service.requests()[0].query, QStringLiteral("limit=100&cursor=") + cursor);
}

// A reader passed along with the request sees the answer before the sender returns. If it throws,
// its error goes to the caller unchanged and is reported like any other reading error.
TEST_F(InputAPIRequest, TheSendersReaderReadsTheAnswerAndAnAnswerItCannotReadIsReportedWithoutStatus)
{
    signIn();
    service.enqueue("GET", QStringLiteral("/v1/input-preferences"), envelope(R"({"revision":3})"));
    service.enqueue("GET", QStringLiteral("/v1/input-preferences"), envelope(R"({"revision":"three"})"));
    const InputAPI::Sender send = api().sender();
    QList<QByteArray> read;
    // Accepts a body only if data.revision is a number: 3 passes, while "three" throws before the
    // append, so the list holds just the bodies that were read.
    const InputAPI::Reader reader = [&read](const QByteArray& bytes) {
        const QJsonObject data = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("data")).toObject();
        if (!data.value(QStringLiteral("revision")).isDouble()) {
            throw InputDecodingError(QStringLiteral("data.revision"), QStringLiteral("not a number"));
        }
        read.append(bytes);
    };
    const auto sendOnce = [&] {
        return settle(send({.userId = user, .path = QStringLiteral("input-preferences"), .read = reader}));
    };

    const auto readable = sendOnce();
    ASSERT_TRUE(readable.value);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0], *readable.value);
    EXPECT_TRUE(reports.isEmpty());

    const auto unreadable = sendOnce();
    ASSERT_TRUE(unreadable.other);
    EXPECT_THROW(std::rethrow_exception(unreadable.other), InputDecodingError);
    // Still one entry, from the first answer; the unreadable one added nothing.
    EXPECT_EQ(read.size(), 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0].status.has_value());
}

// The first case is refused for its dot segments and the second for a path outside the service,
// although "input" occurs in its query. The third has a good path but a fragment after the query.
// The last has nothing wrong except the user, and so gets the account code.
TEST_F(InputAPIRequest, TheSenderChecksThePathBeforeTheQueryAndTheUser)
{
    signIn();
    const InputAPI::Sender send = api().sender();
    const auto codeFor = [&](const QUuid& userId, const QString& path) {
        try {
            awaitTask(send({.userId = userId, .path = path}));
        } catch (const InputFailure& failure) {
            return codeOf(failure);
        }
        // Reached only when the send succeeds. The text matches no expected code, so an unexpected
        // success shows up as a plain mismatch.
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(codeFor(user, QStringLiteral("input-x/../identity/login?limit=1")), u"INPUT_INVALID_REQUEST");
    EXPECT_EQ(codeFor(user, QStringLiteral("identity/login?next=input")), u"INPUT_INVALID_REQUEST");
    EXPECT_EQ(codeFor(user, QStringLiteral("input-history?limit=1#x")), u"INPUT_INVALID_REQUEST");
    EXPECT_EQ(codeFor(QUuid::createUuid(), QStringLiteral("input-history")), u"INPUT_ACCOUNT_CHANGED");
    EXPECT_EQ(service.requestCount(), 0);
}

// Preparing is optional work ahead of a recording, so a missing session ends it without an
// exception. It is timed under its own stage name even then, unlike the "credentials" stage of a
// request.
TEST_F(InputAPIRequest, PreparingCredentialsWhileSignedOutEndsNormallyAndIsTimed)
{
    awaitTask(api().prepareCredentials());
    EXPECT_EQ(stageRequests(QStringLiteral("recording_credentials")), QStringList{QStringLiteral("none")});
    signIn();
    awaitTask(api().prepareCredentials());
    // The count is cumulative: one entry from the signed-out call and one from the call after
    // signing in. Neither contacts the service.
    EXPECT_EQ(stageRequests(QStringLiteral("recording_credentials")).size(), 2);
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace
