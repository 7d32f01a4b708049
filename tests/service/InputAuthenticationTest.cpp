/*
 * Exercises the refresh of a signed-in session with a real HttpTransport talking to a FakeService,
 * while the keychain and the clock are fakes. A typical test stores a session with a chosen
 * remaining lifetime, scripts the answers to the refresh path, runs currentCredentials() in
 * virtual time, then checks the outcome, the requests the service saw and what the store holds.
 * The fixture shares one store and one clock with the object under test, so a test can change the
 * session behind its back. Tests about waiting take "refresh.lock" first, start the refresh, wait
 * until it sleeps, and release the lock last.
 */
#include "service/InputAuthentication.h"
#include "core/InputEncoder.h"
#include "core/NotificationCenter.h"
#include "core/URLError.h"
#include "core/WrenikRefreshError.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "store/InputCredentialStore.h"
#include "store/InputSharedStorage.h"
#include "support/FailureCodes.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/InputProductTesting.h"
#include "support/TestServiceContext.h"
#include "support/VirtualTimeRunner.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <iomanip>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

// Two distinct accounts. storeSession() files its session under the first, so a reply or a stored
// session naming the second means the account has changed.
const QUuid user = QUuid::fromString(QStringLiteral("6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"));
const QUuid otherUser = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
const QString refreshPath = QStringLiteral("/v1/identity/refresh-token");

// An access token whose payload names `subject`.
QString tokenFor(const QUuid& subject, const QString& salt = QStringLiteral("1"))
{
    // The salt makes tokens of one user differ in text while their subject stays equal, so "old"
    // and "new" can be told apart. The last part is a fixed text, not a computed signature.
    const QByteArray payload =
        QJsonDocument(
            QJsonObject{{QStringLiteral("sub"), subject.toString(QUuid::WithoutBraces)}, {QStringLiteral("n"), salt}})
            .toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

// The user is named twice, in user_identifier and inside the access token. Separate parameters let
// a test make the two disagree.
QByteArray refreshedReply(const QUuid& replyUser, const QUuid& tokenSubject,
                          const QString& expiresAt = QStringLiteral("2030-01-01T00:00:00Z"))
{
    // user_identifier is sent in upper case while the token's subject is in lower case, so the
    // client has to compare them as UUIDs, not as text. The refresh date carries a fraction to
    // show that it survives parsing.
    const QJsonObject data{{QStringLiteral("access_token"), tokenFor(tokenSubject, QStringLiteral("new"))},
                           {QStringLiteral("refresh_token"), QStringLiteral("refresh-new")},
                           {QStringLiteral("expires_at"), expiresAt},
                           {QStringLiteral("refresh_expires_at"), QStringLiteral("2030-02-01T00:00:00.250Z")},
                           {QStringLiteral("user_identifier"), replyUser.toString(QUuid::WithoutBraces).toUpper()}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

class InputAuthenticationTest : public ::testing::Test
{
protected:
    // A baseline that single tests override. GoogleTest builds a new fixture for each test, so an
    // override does not reach the next one.
    void SetUp() override { authentication.setRefreshLockTimeout(30); }

    // A stored session whose access token expires `secondsLeft` from the virtual now.
    InputCredentials storeSession(double secondsLeft)
    {
        // Expiry times are seconds since the epoch as doubles. Dividing by 1000.0 keeps the
        // milliseconds, which matters for tests that sit exactly on the 60-second limit.
        const double now = static_cast<double>(clock->now().toMSecsSinceEpoch()) / 1000.0;
        // The refresh token stays valid for a day whatever secondsLeft is, so the access token's
        // expiry alone decides whether a refresh is due.
        InputCredentials credentials(tokenFor(user, QStringLiteral("old")), QStringLiteral("refresh-old"),
                                     now + secondsLeft, now + 86400, user);
        store->save(credentials);
        return credentials;
    }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        // The clock passed here is the object the store and the client context also hold. With a
        // different one, a pause inside the refresh would not be moved on by this runner.
        return runInVirtualTime(std::move(task), *clock);
    }

    // The code of the InputFailure the task ends with ("" when it ends otherwise).
    QString failureCode(QCoro::Task<InputCredentials> task)
    {
        // The leading :: reaches the free function; without it the member's own name would hide
        // that one.
        return ::failureCode([&] { run(std::move(task)); });
    }

    // Takes "refresh.lock" through a descriptor of the test's own, as another process would.
    int holdRefreshLock()
    {
        const QString lockPath = QDir(InputSharedStorage::rootDirectory()).filePath(QStringLiteral("refresh.lock"));
        // An flock lock belongs to the open file description, so this second open conflicts with
        // the client's even inside one process. O_CREAT covers the case that no refresh has made
        // the file yet, and O_CLOEXEC keeps a child program from inheriting the descriptor and
        // with it the lock.
        const int holder = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(holder, 0);
        // LOCK_NB turns a lock that is already taken into a failed check instead of a test that
        // hangs.
        EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        // The caller owns the descriptor; closing it releases the lock.
        return holder;
    }

    // Serves events until a refresh is waiting for "refresh.lock" (its pause between attempts).
    bool waitUntilARefreshWaitsForTheLock()
    {
        // The limit is 5000 ms of real time, during which Qt events are processed. Use it before
        // run(), while the sleeper is still waiting on the virtual clock. False means no sleeper
        // turned up in time, so callers assert on the result.
        return QTest::qWaitFor([this] { return clock->pendingSleepers() > 0; }, 5000);
    }

    // The context of this test's clients, with a product when one owns the session.
    ServiceContext context(std::shared_ptr<InputProductAdapter> product = nullptr)
    {
        return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock, std::move(product));
    }

    // Declaration order matters: members are built from top to bottom, and the initialiser of
    // authentication calls context(), which reads service, transport and clock, and also takes
    // store. Being last, it is also destroyed first, while the things its sender refers to still
    // exist.
    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::vector<HttpRequest> sent;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<InputCredentialStore> store = std::make_shared<InputCredentialStore>(keychain, clock);
    // The sender keeps a copy of each request before moving it into the transport. This shows
    // client-side settings, such as the timeout, that the service cannot see, and counts attempts.
    InputAuthentication authentication{context(), store, [this](HttpRequest request) {
                                           sent.push_back(request);
                                           return transport->send(std::move(request));
                                       }};
};

TEST_F(InputAuthenticationTest, FreshTokenIsReturnedWithoutARequest)
{
    // 61 seconds here and 60 in the next test pin the limit from both sides: 61 left is fresh, 60
    // left is already due.
    const InputCredentials stored = storeSession(61);
    EXPECT_EQ(run(authentication.currentCredentials()), stored);
    // A rejected token that is not the stored one: the stored session is already newer.
    EXPECT_EQ(run(authentication.currentCredentials(QStringLiteral("an-older-token"))), stored);
    // Covers both calls above: neither the plain one nor the one with a foreign rejected token may
    // reach the network.
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(InputAuthenticationTest, TokenExpiringWithinSixtySecondsIsRefreshedOnce)
{
    const InputCredentials stored = storeSession(60);
    // The reply is registered before the task starts, since the refresh begins as soon as
    // currentCredentials() is called.
    service.on("POST", refreshPath, Reply::json(refreshedReply(user, user)));

    const InputCredentials renewed = run(authentication.currentCredentials());

    ASSERT_EQ(service.requestCount(), 1);
    const auto request = service.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("X-Client-ID"), QByteArray("wrenik-macos"));
    EXPECT_EQ(request.header("X-Client-Platform"), QByteArray("macOS"));
    EXPECT_FALSE(request.header("X-Request-ID").isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("refresh_token")).toString(),
              QStringLiteral("refresh-old"));
    // The size is asserted first because the next line indexes the vector. The timeout is read
    // from the recorded request, as it is not part of what goes over the wire.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].timeout, std::chrono::milliseconds(20s));

    EXPECT_EQ(renewed.refreshToken, QStringLiteral("refresh-new"));
    EXPECT_EQ(renewed.userId, user);
    // A renewed session gets a new generation. That is how a late failure of the old session can
    // be told from the one now stored, as clearIfRejected() shows further down.
    EXPECT_NE(renewed.generation, stored.generation);
    // 2030-01-01T00:00:00Z is 1893456000 seconds after the epoch. The refresh expiry lies 31 days
    // later, which adds 2678400, and its ".250" adds the final 0.25.
    EXPECT_DOUBLE_EQ(renewed.expiresAt, 1893456000.0);
    EXPECT_DOUBLE_EQ(renewed.refreshExpiresAt, 1896134400.25);
    EXPECT_EQ(store->load(), renewed);
}

TEST_F(InputAuthenticationTest, RejectedStoredTokenForcesARefresh)
{
    // With an hour left, expiry cannot be the cause of the refresh. What triggers it is that the
    // rejected token equals the stored one.
    const InputCredentials stored = storeSession(3600);
    service.on("POST", refreshPath, Reply::json(refreshedReply(user, user)));
    const InputCredentials renewed = run(authentication.currentCredentials(stored.accessToken));
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_NE(renewed.accessToken, stored.accessToken);
}

TEST_F(InputAuthenticationTest, FiftyConcurrentCallersShareOneRefresh)
{
    storeSession(10);
    Reply reply = Reply::json(refreshedReply(user, user));
    // The delayed answer keeps the first request in flight long enough for the other callers to
    // meet it there.
    reply.delay = 100ms;
    service.on("POST", refreshPath, reply);

    std::vector<InputCredentials> results;
    // The captures live in the closure and not in the coroutine, so the closure must outlive the
    // task. Naming it keeps it alive until run() returns.
    auto all = [&]() -> QCoro::Task<void> {
        std::vector<QCoro::Task<InputCredentials>> callers;
        for (int i = 0; i < 50; ++i) {
            // QCoro tasks start when they are created, so all fifty calls are under way before the
            // first one is awaited below. Awaiting inside this loop would run them one after
            // another.
            callers.push_back(authentication.currentCredentials());
        }
        for (auto& caller : callers) {
            InputCredentials result = co_await std::move(caller);
            results.push_back(result);
        }
    };
    run(all());
    EXPECT_EQ(service.requestCount(), 1);
    ASSERT_EQ(results.size(), 50u);
    for (const auto& result : results) {
        EXPECT_EQ(result, results.front());
    }
}

TEST_F(InputAuthenticationTest, NoStoredSessionRequiresSignIn)
{
    EXPECT_EQ(failureCode(authentication.currentCredentials()), QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
    // An unreadable keychain must be told apart from an empty one: the first call found no
    // session, this one cannot know. Reporting it as a missing sign-in would send a signed-in user
    // to the login.
    keychain->available = false;
    EXPECT_EQ(failureCode(authentication.currentCredentials()), QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
    EXPECT_EQ(service.requestCount(), 0);
}

struct ReplyCase
{
    // Becomes part of the test's name, so it has to be unique and free of spaces and punctuation.
    const char* name;
    QByteArray body;
    const char* code;
};

class RefreshReplyTest : public InputAuthenticationTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(RefreshReplyTest, UnacceptableReplyLeavesTheStoredSession)
{
    // Zero seconds left makes the refresh due at once.
    const InputCredentials stored = storeSession(0);
    service.on("POST", refreshPath, Reply::json(GetParam().body));
    EXPECT_EQ(failureCode(authentication.currentCredentials()), QString::fromLatin1(GetParam().code));
    // The reply has to be checked completely before anything is saved; a partial save would
    // already have replaced the old tokens.
    EXPECT_EQ(store->load(), stored);
}

// In the first case the reply and its token both name the other user. In the second the reply's
// own field is right and the token's subject alone is wrong, so checking user_identifier would not
// be enough. The last two carry matching users, which leaves the date as the reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefreshReplyTest,
    ::testing::Values(ReplyCase{"AnotherUser", refreshedReply(otherUser, otherUser), "INPUT_ACCOUNT_CHANGED"},
                      ReplyCase{"TokenOfAnotherUser", refreshedReply(user, otherUser), "INPUT_ACCOUNT_CHANGED"},
                      ReplyCase{"DateWithoutZone", refreshedReply(user, user, QStringLiteral("2030-01-01T00:00:00")),
                                "INPUT_REFRESH_FAILED"},
                      ReplyCase{"NotADate", refreshedReply(user, user, QStringLiteral("tomorrow")),
                                "INPUT_REFRESH_FAILED"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputAuthenticationTest, TerminalFailureIsReportedAndRemovesOnlyThatSession)
{
    const InputCredentials stored = storeSession(0);
    // The error code makes this 401 terminal. A 401 with an empty object is not, as the test with
    // two callers shows.
    service.on("POST", refreshPath, Reply::json(R"({"error_code":"SESSION_REVOKED"})", 401));
    // A signal spy records from its construction on, so it has to exist before the refresh runs.
    QSignalSpy reports(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);

    // The error is copied out of the handler because clearIfRejected() needs it again below.
    std::optional<WrenikRefreshError> error;
    try {
        run(authentication.currentCredentials());
    } catch (const WrenikRefreshError& e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->isTerminal());
    EXPECT_EQ(store->load(), stored) << "a failed refresh never deletes the session by itself";
    EXPECT_EQ(reports.count(), 1);

    // The session was replaced meanwhile: the failure no longer names the stored one.
    InputCredentials replaced = stored;
    // Tokens and user stay the same and the generation alone changes, which shows that the
    // generation decides the match.
    replaced.generation = QUuid::createUuid();
    store->save(replaced);
    EXPECT_FALSE(store->clearIfRejected(*error));
    store->save(stored);
    // Saving the original brought its generation back, so the same error now matches and the
    // session is removed.
    EXPECT_TRUE(store->clearIfRejected(*error));
    EXPECT_FALSE(store->load().has_value());
}

TEST_F(InputAuthenticationTest, ServerBusyWaitsForRetryAfterInVirtualTime)
{
    storeSession(0);
    Reply busy = Reply::json("{}", 503);
    busy.headers.append(FakeService::Header{"Retry-After", "5"});
    // The enqueued reply is used once and before the standing one, so the first attempt meets the
    // 503 and the second one succeeds.
    service.enqueue("POST", refreshPath, busy);
    service.on("POST", refreshPath, Reply::json(refreshedReply(user, user)));
    const auto before = clock->continuous();
    run(authentication.currentCredentials());
    EXPECT_EQ(service.requestCount(), 2);
    // The header's five seconds have to pass on the virtual clock, and the upper bound shows they
    // are waited once, with less than a second on top.
    EXPECT_GE(clock->continuous() - before, 5s);
    EXPECT_LT(clock->continuous() - before, 6s);
}

TEST_F(InputAuthenticationTest, ARefreshWhoseAnswerIsLostTwiceSendsTwoRequestsInAll)
{
    const InputCredentials stored = storeSession(0);
    // An earlier request left a kept-alive connection. The server closes it once the refresh is
    // read, and closes the fresh connection of the retry the same way.
    service.on("GET", "/v1/input-capabilities", Reply::json("{}"));
    // This request is the first of the three counted below. It goes straight to the transport, so
    // it does not appear in sent.
    run(transport->send(HttpRequest(service.url(QStringLiteral("/v1/input-capabilities")))));
    service.enqueue("POST", refreshPath, Reply::withEnding(Reply::Ending::CloseWhenReused));
    service.enqueue("POST", refreshPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    // A third attempt would get this good reply and end without an exception. The code would then
    // stay 0 and the check below would fail.
    service.on("POST", refreshPath, Reply::json(refreshedReply(user, user)));
    QSignalSpy reports(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);
    const auto before = clock->continuous();

    int code = 0;
    try {
        run(authentication.currentCredentials());
    } catch (const URLError& error) {
        code = error.code;
    }

    EXPECT_EQ(code, URLError::networkConnectionLost);
    const auto requests = service.requests();
    // One GET and two refresh attempts. If the transport quietly resent a request by itself, the
    // service would count more than the client had sent.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].connection, 1);
    EXPECT_EQ(requests[2].path, refreshPath);
    // The retry repeats the same body, and with it the same refresh token.
    EXPECT_EQ(requests[2].body, requests[1].body);
    EXPECT_EQ(sent.size(), 2u);
    // The client pauses for at least one virtual second around its retry.
    EXPECT_GE(clock->continuous() - before, 1s);
    // Two lost answers make one report, written for the refresh as a whole and not per attempt.
    ASSERT_EQ(reports.count(), 1);
    const auto failure = reports.at(0).at(0).value<WrenikRequestFailure>();
    // The reason is built from the URL error code, -1005 for a lost connection. The route is
    // shortened: the base "/v1" and the last path segment are gone.
    EXPECT_EQ(failure.reason, u"url_-1005");
    EXPECT_EQ(failure.route, u"/identity");
    EXPECT_EQ(store->load(), stored);
}

TEST_F(InputAuthenticationTest, RefreshLockHeldElsewhereTimesOut)
{
    storeSession(0);
    // A short limit in virtual time, so the test does not spend it for real.
    authentication.setRefreshLockTimeout(3);
    const QString lockPath = QDir(InputSharedStorage::rootDirectory()).filePath(QStringLiteral("refresh.lock"));
    // Another open file description holds the lock, as another process would.
    const int holder = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(failureCode(authentication.currentCredentials()), QStringLiteral("INPUT_LOCK_TIMEOUT"));
    ::close(holder);
    // The lock is taken before anything is sent, so a refresh that cannot get it leaves the
    // service untouched.
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(InputAuthenticationTest, SessionRenewedElsewhereWhileWaitingIsUsedAsItIs)
{
    storeSession(0);
    const QString lockPath = QDir(InputSharedStorage::rootDirectory()).filePath(QStringLiteral("refresh.lock"));
    const int holder = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    // The task starts here and runs on while events are served below; run() later picks up the
    // same task.
    auto refresh = authentication.currentCredentials();
    // Let the refresh reach the lock, then renew the session "in another process" and let go.
    ASSERT_TRUE(waitUntilARefreshWaitsForTheLock());
    const double now = static_cast<double>(clock->now().toMSecsSinceEpoch()) / 1000.0;
    const InputCredentials renewedElsewhere(tokenFor(user, QStringLiteral("elsewhere")), QStringLiteral("refresh-x"),
                                            now + 3600, now + 86400, user);
    // Saved while the lock is still held, as another process would do at the end of its own
    // refresh.
    store->save(renewedElsewhere);
    ::close(holder);

    // Once it has the lock, the refresh reads the store again. It finds a session with 3600
    // seconds left and hands it out, although the one it started with had expired.
    EXPECT_EQ(run(std::move(refresh)), renewedElsewhere);
    EXPECT_EQ(service.requestCount(), 0);
}

// Another user signs in while this process waits for "refresh.lock". Whether their session is fresh
// or due for renewal, it is neither handed out nor renewed with their refresh token.
class AnotherUserSignsInWhileWaiting : public InputAuthenticationTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(AnotherUserSignsInWhileWaiting, RequiresSignInSendsNothingAndLeavesTheirSession)
{
    // The waiting refresh starts from a session of the first user, the account it stays bound to.
    storeSession(0);
    const int holder = holdRefreshLock();
    auto refresh = authentication.currentCredentials();
    ASSERT_TRUE(waitUntilARefreshWaitsForTheLock());

    const double now = static_cast<double>(clock->now().toMSecsSinceEpoch()) / 1000.0;
    const InputCredentials theirs(tokenFor(otherUser, QStringLiteral("theirs")), QStringLiteral("refresh-theirs"),
                                  now + GetParam(), now + 86400, otherUser);
    store->save(theirs);
    ::close(holder);

    // The status is checked as well as the code, so the exception itself is kept here instead of
    // going through failureCode().
    std::optional<InputFailure> failure;
    try {
        run(std::move(refresh));
    } catch (const InputFailure& thrown) {
        failure = thrown;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "ended with " << other.what();
    }
    EXPECT_EQ(codeOf(failure), QStringLiteral("INPUT_SIGN_IN_REQUIRED"));
    // Without a failure this compares an empty optional with 401, which fails the check instead of
    // reading through an empty value.
    EXPECT_EQ(failure ? failure->status : std::nullopt, 401);
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_EQ(store->load(), theirs);
}

INSTANTIATE_TEST_SUITE_P(TheirSessionExpiresIn, AnotherUserSignsInWhileWaiting, ::testing::Values(3600.0, 0.0),
                         [](const auto& info) { return info.param > 0 ? "Fresh" : "Expired"; });

TEST_F(InputAuthenticationTest, TwoCallersWhoseRefreshFailsShareOneRequestAndTheSameFailure)
{
    const InputCredentials stored = storeSession(10);
    // A 401 without a code that ends the session: the session stays stale, so a caller that did not
    // join the refresh in flight would send a second one after the lock.
    Reply refused = Reply::json("{}", 401);
    refused.delay = 100ms;
    service.on("POST", refreshPath, refused);
    // Virtual time runs ahead while the answer takes its real 100 ms: a caller that did not join
    // would wait for "refresh.lock" that long and then send its own request, not time out first.
    authentication.setRefreshLockTimeout(86400);

    std::vector<std::optional<WrenikRefreshError>> failures;
    auto both = [&]() -> QCoro::Task<void> {
        std::vector<QCoro::Task<InputCredentials>> callers;
        // Both calls start before either is awaited, so the second one finds the first refresh
        // still in flight.
        callers.push_back(authentication.currentCredentials());
        callers.push_back(authentication.currentCredentials());
        for (auto& caller : callers) {
            // One entry is stored per caller even when it stays empty, so a caller without the
            // expected error shows up below as a missing value and not as a shorter list.
            std::optional<WrenikRefreshError> failure;
            try {
                co_await std::move(caller);
                ADD_FAILURE() << "a caller was given a session";
            } catch (const WrenikRefreshError& error) {
                failure = error;
            } catch (const std::exception& other) {
                ADD_FAILURE() << "a caller ended with " << other.what();
            }
            failures.push_back(failure);
        }
    };
    run(both());

    EXPECT_EQ(service.requestCount(), 1);
    ASSERT_EQ(failures.size(), 2u);
    for (const auto& failure : failures) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(failure->isTerminal());
        EXPECT_EQ(failure->status, 401);
        // The body has no error code, so the client supplies this one itself.
        EXPECT_EQ(failure->code, QStringLiteral("REFRESH_UNKNOWN_ERROR"));
        // Equal identities show that both callers got the failure of one session.
        EXPECT_EQ(failure->identity, failures.front()->identity);
    }
    EXPECT_EQ(store->load(), stored);
}

// Where a refresh is when its InputAuthentication goes away.
enum class RefreshStop
{
    // Nothing has been sent yet: the refresh still has to take the lock, send its request and save
    // without its owner.
    waitingForTheLock,
    // The service has the request but its answer is still held back: the refresh still has to read
    // the reply and save it.
    requestInFlight,
};

class RefreshOutlivingItsOwner : public InputAuthenticationTest, public ::testing::WithParamInterface<RefreshStop>
{
};

TEST_P(RefreshOutlivingItsOwner, EndsAndStoresTheRenewedSession)
{
    storeSession(0);
    Reply reply = Reply::json(refreshedReply(user, user));
    // Keeps the answer back while the owner is destroyed in the case with a request in flight.
    reply.delay = 200ms;
    service.on("POST", refreshPath, reply);
    // -1 stands for no lock held, and the cleanup below tests for it.
    const int holder = GetParam() == RefreshStop::waitingForTheLock ? holdRefreshLock() : -1;

    // A separate object on the heap, so the test can destroy it at a chosen moment. It is built
    // without the recording sender, so requests are counted at the service.
    auto owner = std::make_unique<InputAuthentication>(context(), store);
    owner->setRefreshLockTimeout(30);
    auto refresh = owner->currentCredentials();
    if (GetParam() == RefreshStop::waitingForTheLock) {
        ASSERT_TRUE(waitUntilARefreshWaitsForTheLock());
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestCount() == 1; }, 5000));
    }
    // The task is suspended at this point. Whatever it uses afterwards must be kept alive by the
    // task itself, because the members of its owner are gone.
    owner.reset();
    if (holder >= 0) {
        ::close(holder);
    }

    const InputCredentials renewed = run(std::move(refresh));
    EXPECT_EQ(renewed.refreshToken, QStringLiteral("refresh-new"));
    EXPECT_EQ(store->load(), renewed);
    // Losing the owner must not cause a second request.
    EXPECT_EQ(service.requestCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, RefreshOutlivingItsOwner,
                         ::testing::Values(RefreshStop::waitingForTheLock, RefreshStop::requestInFlight),
                         [](const auto& info) {
                             return info.param == RefreshStop::waitingForTheLock ? "WaitingForTheLock"
                                                                                 : "RequestInFlight";
                         });

TEST_F(InputAuthenticationTest, RegisteredProductHandsOutItsOwnCredentials)
{
    auto product = std::make_shared<FakeProductAdapter>();
    // Both expiry times are 0, long past, yet these credentials are handed out as they are: with a
    // product, neither the expiry check nor the refresh of this class applies.
    product->credentials = InputCredentials(QStringLiteral("a"), QStringLiteral("r"), 0, 0, otherUser);
    InputAuthentication productAuthentication(context(product), store);
    EXPECT_EQ(run(productAuthentication.currentCredentials(QStringLiteral("rejected"))).userId, otherUser);
    EXPECT_EQ(product->rejectedTokens, QStringList{QStringLiteral("rejected")});
    EXPECT_EQ(service.requestCount(), 0);
}

struct DateCase
{
    const char* text;
    // No value means that the text must be refused.
    std::optional<double> seconds;
};

class ServiceDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ServiceDateTest, ReadsInternetDatesWithAZone)
{
    const QString text = QString::fromLatin1(GetParam().text);
    if (GetParam().seconds) {
        EXPECT_DOUBLE_EQ(InputAuthentication::parseServiceDate(text), *GetParam().seconds);
    } else {
        EXPECT_THROW(InputAuthentication::parseServiceDate(text), InputFailure);
    }
}

// 10:30 at +01:00 is the same instant as 09:30Z, hence the same number, and ".5" adds half a
// second. A date without a zone is refused because it names no single instant, and 30 February
// because the day does not exist.
INSTANTIATE_TEST_SUITE_P(Dates, ServiceDateTest,
                         ::testing::Values(DateCase{"2025-03-01T09:30:00Z", 1740821400.0},
                                           DateCase{"2025-03-01T09:30:00.5Z", 1740821400.5},
                                           DateCase{"2025-03-01T10:30:00+01:00", 1740821400.0},
                                           DateCase{"2025-03-01T09:30:00", std::nullopt},
                                           DateCase{"2025-02-30T09:30:00Z", std::nullopt}, DateCase{"", std::nullopt}));

} // namespace
// Stands outside the unnamed namespace so that GoogleTest finds it through the argument's own
// namespace when a comparison of credentials fails.
void PrintTo(const InputCredentials& c, std::ostream* os);
// Seventeen digits are enough to tell any two doubles apart. With the default six, two expiry
// times a second apart would print alike.
void PrintTo(const InputCredentials& c, std::ostream* os)
{
    *os << c.accessToken.toStdString() << " " << c.refreshToken.toStdString() << " " << std::setprecision(17)
        << c.expiresAt << " " << c.refreshExpiresAt << " " << c.userId.toString().toStdString() << " "
        << c.generation.toString().toStdString();
}
