/*
 * Runs the Google flow of MacProviderSignIn from the authorization address to the credential, with
 * a FakeService as token endpoint and a lambda in place of the browser. A test registers the
 * /token reply, builds the sign-in with make() and drives it to an Outcome. On the way openURL
 * records the address, asks userAction for a redirect query and loads the sign-in's loopback
 * address with it, after which the code goes to /token. Tests that step in while the sign-in waits
 * return an empty query, start driveGoogleSignIn() without awaiting it and poll the shared
 * Outcome.
 */
#include "core/ApplicationInfo.h"
#include "service/HttpTransport.h"
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "support/FakeService.h"
#include "support/LogCapture.h"
#include "support/PostedEvents.h"
#include "support/RawSocketPeer.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

// Both identifiers carry their full domain suffix. GoogleConfiguration shows that a client ID cut
// down to "1234-desktop" is turned away before the browser opens.
const QString clientID = QStringLiteral("1234-desktop.apps.googleusercontent.com");
const QString serverClientID = QStringLiteral("1234-server.apps.googleusercontent.com");

// Builds the token endpoint's answer, in which only the id_token varies. A null QString still
// yields an id_token member holding an empty string, which the empty token test relies on.
QByteArray tokenReply(const QString& token)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("ya29.x")},
                                     {QStringLiteral("id_token"), token},
                                     {QStringLiteral("token_type"), QStringLiteral("Bearer")}})
        .toJson(QJsonDocument::Compact);
}

using Outcome = std::variant<std::monostate, MacProviderCredential, MacProviderError::Kind>;

// Turns the result or the error kind into an Outcome; std::monostate means the sign-in is still
// pending. The shared pointer is taken by value so the coroutine frame keeps the Outcome alive
// when a test drops the task. signIn is a plain pointer and has to outlive the coroutine.
// Exceptions other than MacProviderError are not caught here.
QCoro::Task<void> driveGoogleSignIn(MacProviderSignIn* signIn, std::shared_ptr<Outcome> outcome)
{
    try {
        *outcome = co_await signIn->signIn(MacLoginProvider::google, nullptr);
    } catch (const MacProviderError& error) {
        *outcome = error.kind;
    }
}

// Status is 0 while the visit runs, the HTTP status once it was answered and -1 if it failed, so
// waiting for a non-zero status ends in both cases.
struct BrowserVisit
{
    int status = 0;
    QByteArray body;
};

// Plays the user's browser: loads an address and keeps the answer.
QCoro::Task<void> visit(std::shared_ptr<HttpTransport> browser, QUrl url, std::shared_ptr<BrowserVisit> result)
{
    // Callers drop the task this coroutine returns, so an exception leaving it would go unseen.
    // Turning it into a status makes the caller's check on 200 or 400 report the failed visit.
    try {
        const HttpResponse response = co_await browser->send(HttpRequest(url));
        result->status = response.status;
        result->body = response.body;
    } catch (...) {
        result->status = -1;
    }
}

// Fixture that ties together the fake token endpoint, a virtual clock and the pretend browser. Its
// openURL lambda captures the fixture, so a sign-in from make() must not outlive it; the tests
// hold theirs in a local of the test body.
class GoogleSignIn : public testing::Test
{
protected:
    // What the browser does once Google's page is shown: the query the page redirects with, given the
    // state it was sent ("" to do nothing).
    std::function<QString(const QString& state)> userAction = [](const QString& state) {
        // QString::arg replaces the lowest-numbered marker, so the state goes into "%1" while the
        // "%2" inside "%2F" is left alone. The code thus reaches the sign-in percent-encoded and
        // reads 4/0Adeu5B once decoded.
        return QStringLiteral("state=%1&code=4%2F0Adeu5B&scope=email+openid").arg(state);
    };

    // The map replaces the default identifiers as a whole, so a test that adds or drops one entry
    // has to repeat those it wants to keep. userAction is looked up when the address is opened,
    // not here.
    std::unique_ptr<MacProviderSignIn> make(QVariantMap entries = {
                                                {ApplicationInfo::googleClientIDKey.toString(), clientID},
                                                {ApplicationInfo::googleServerClientIDKey.toString(), serverClientID}})
    {
        MacProviderSignIn::Dependencies dependencies;
        dependencies.context = testServiceContext(service.url(QStringLiteral("/v1")), transport, clock);
        dependencies.info = ApplicationInfo(std::move(entries));
        dependencies.googleEndpoints.authorization = service.url(QStringLiteral("/o/oauth2/v2/auth"));
        dependencies.googleEndpoints.token = service.url(QStringLiteral("/token"));
        // Measured on the virtual clock handed over in the context. The test about the user who
        // stays away advances that clock by the same ten minutes, so the two values belong
        // together.
        dependencies.pendingTimeout = 10min;
        dependencies.openURL = [this](const QUrl& url) {
            // Recorded before userAction is called, so an action may already read opened.last() to
            // find the redirect address.
            opened.append(url);
            const QUrlQuery query(url);
            // The redirect address sits percent-encoded inside another address's query and has to
            // be decoded in full before a query of its own can be appended to it.
            const QString redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
            const QString action = userAction(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            if (!action.isEmpty()) {
                // The visit starts from the event loop, after openURL has returned to the sign-in,
                // as a real browser would. The strings are captured by value because the locals
                // are gone by then.
                QTimer::singleShot(0, [this, redirect, action] {
                    visit(browser, QUrl(redirect + QStringLiteral("?") + action), lastVisit);
                });
            }
            return true;
        };
        return std::make_unique<MacProviderSignIn>(std::move(dependencies));
    }

    // Blocks until the sign-in ends while the event loop keeps turning, which the deferred visit
    // needs. It suits flows that finish without further help from the test.
    Outcome run(MacProviderSignIn& signIn)
    {
        auto outcome = std::make_shared<Outcome>();
        QCoro::waitFor(driveGoogleSignIn(&signIn, outcome));
        return *outcome;
    }

    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // A transport of its own, so page visits share no connections with the token requests of the
    // sign-in under test.
    std::shared_ptr<HttpTransport> browser = std::make_shared<HttpTransport>();
    // Shared with the visit coroutine, which may still be running when run() returns.
    std::shared_ptr<BrowserVisit> lastVisit = std::make_shared<BrowserVisit>();
    // Addresses handed to openURL, in order; an empty list means the browser was never asked to
    // open anything.
    QList<QUrl> opened;
};

} // namespace

// Follows one successful sign-in through each of its stations: the credential, the authorization
// address, the page shown to the browser and the form sent to the token endpoint.
TEST_F(GoogleSignIn, CompletesWithTheIdTokenAndTheEmailLabel)
{
    // The email claim is what the credential's label is expected to be taken from; the token
    // itself must come through unchanged.
    const QString token = unsignedJwt({{QStringLiteral("email"), QStringLiteral("ada@example.com")},
                                       {QStringLiteral("sub"), QStringLiteral("1084")}});
    service.on("POST", "/token", Reply::json(tokenReply(token)));
    auto signIn = make();

    const Outcome outcome = run(*signIn);
    ASSERT_TRUE(std::holds_alternative<MacProviderCredential>(outcome));
    const auto* google = std::get<MacProviderCredential>(outcome).google();
    ASSERT_TRUE(google);
    EXPECT_EQ(google->token, token);
    EXPECT_EQ(google->label, QStringLiteral("ada@example.com"));

    // The page the browser was sent to.
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery authorization(opened[0]);
    // The authorization page gets the desktop client ID, not the server one, and the exchange
    // below has to name the same client.
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("client_id")), clientID);
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("openid email profile"));
    const QUrl redirect(authorization.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.scheme(), QStringLiteral("http"));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    // QUrl::port() gives -1 when an address names no port, so a positive number shows that the
    // redirect points at a port of the sign-in's own choosing.
    EXPECT_GT(redirect.port(), 0);

    // The browser was told it may close the tab.
    ASSERT_TRUE(QTest::qWaitFor([this] { return lastVisit->status != 0; }, 5000));
    // The credential can be ready before the browser has read its page, hence the wait above. A
    // failed visit would show up here as -1.
    EXPECT_EQ(lastVisit->status, 200);
    EXPECT_TRUE(lastVisit->body.contains("You can close this tab"));

    // The code went to the token endpoint with the verifier of the challenge.
    const auto requests = service.requests();
    // The authorization address is recorded but not loaded, and the redirect goes to the sign-in's
    // own listener, so the token request is the one request the service sees.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromLatin1(requests[0].body));
    // The redirect carried 4%2F0Adeu5B. Had the sign-in encoded that text again without decoding
    // it first, this would read "4%2F0Adeu5B" instead of having a slash.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/0Adeu5B"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded), clientID);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    // OAuth wants the exchange to repeat the redirect address of the authorization request, port
    // included.
    EXPECT_EQ(QUrl(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)), redirect);
    // With S256 the challenge is a hash of the verifier. Hashing the verifier from the form again
    // and comparing it with the challenge from the address proves that the two belong to the same
    // attempt.
    EXPECT_EQ(MacProviderSignIn::codeChallenge(form.queryItemValue(QStringLiteral("code_verifier"))),
              authorization.queryItemValue(QStringLiteral("code_challenge")));
    // Without a configured secret the field is left out altogether rather than sent empty.
    EXPECT_FALSE(form.hasQueryItem(QStringLiteral("client_secret")));
}

// The counterpart of the check above: a secret among the entries does appear in the form.
TEST_F(GoogleSignIn, ConfiguredClientSecretIsSentWithTheExchange)
{
    service.on("POST", "/token",
               Reply::json(tokenReply(unsignedJwt({{QStringLiteral("email"), QStringLiteral("a@b.c")}}))));
    auto signIn = make({{ApplicationInfo::googleClientIDKey.toString(), clientID},
                        {ApplicationInfo::googleServerClientIDKey.toString(), serverClientID},
                        {ApplicationInfo::googleClientSecretKey.toString(), QStringLiteral("GOCSPX-a+b")}});
    ASSERT_TRUE(std::holds_alternative<MacProviderCredential>(run(*signIn)));
    const QUrlQuery form(QString::fromLatin1(service.requests().at(0).body));
    // Needs full decoding because a plus sign sent as "%2B" has to come back as "+". QUrlQuery
    // does not read a literal "+" as a space.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_secret"), QUrl::FullyDecoded), QStringLiteral("GOCSPX-a+b"));
}

// The token has a sub claim but no email, so the label falls back to a fixed text while the
// sign-in still succeeds.
TEST_F(GoogleSignIn, TokenWithoutEmailIsLabelledGoogleAccount)
{
    service.on("POST", "/token", Reply::json(tokenReply(unsignedJwt({{QStringLiteral("sub"), QStringLiteral("1")}}))));
    auto signIn = make();
    const Outcome outcome = run(*signIn);
    ASSERT_TRUE(std::holds_alternative<MacProviderCredential>(outcome));
    EXPECT_EQ(std::get<MacProviderCredential>(outcome).google()->label, QStringLiteral("Google account"));
}

// The HTTP exchange itself succeeds here; the sign-in has to notice that the token in a
// well-formed answer is empty.
TEST_F(GoogleSignIn, EmptyIdTokenIsAnInvalidResponseAndLogged)
{
    service.on("POST", "/token", Reply::json(tokenReply(QString())));
    auto signIn = make();
    LogCapture logs;
    // std::get throws if the Outcome holds another alternative, so an unexpected credential fails
    // the test as well as a wrong kind.
    EXPECT_EQ(std::get<MacProviderError::Kind>(run(*signIn)), MacProviderError::Kind::invalidResponse);
    const QStringList lines = logs.messages(QStringLiteral("com.duskmarrowfield.wrenikmacos.sign-in"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Google sign-in failed: domain="))) << lines[0].toStdString();
}

// The token endpoint answers with an error status, and the log line may tell the status but not
// the code that was exchanged.
TEST_F(GoogleSignIn, RefusedExchangeIsLoggedWithoutSecrets)
{
    service.on("POST", "/token", Reply::json(R"({"error":"invalid_grant"})", 400));
    auto signIn = make();
    LogCapture logs;
    EXPECT_EQ(std::get<MacProviderError::Kind>(run(*signIn)), MacProviderError::Kind::invalidResponse);
    const QStringList lines = logs.messages(QStringLiteral("com.duskmarrowfield.wrenikmacos.sign-in"));
    ASSERT_EQ(lines.size(), 1);
    // The number after code= is the HTTP status of the answer, not the authorization code.
    EXPECT_EQ(lines[0], QStringLiteral("Google sign-in failed: domain=GoogleSignIn.TokenEndpoint code=400"));
    // Goes through the entries of all captured categories, not just the sign-in's. The part of the
    // code after its slash is searched for, so an encoded and a decoded copy would both be found.
    for (const auto& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(QStringLiteral("0Adeu5B"))) << entry.message.toStdString();
    }
}

TEST_F(GoogleSignIn, RefusalInTheBrowserIsCancelled)
{
    // The refusal carries the right state, so it is accepted as the answer to this sign-in and
    // ends it as cancelled.
    userAction = [](const QString& state) { return QStringLiteral("error=access_denied&state=%1").arg(state); };
    auto signIn = make();
    EXPECT_EQ(std::get<MacProviderError::Kind>(run(*signIn)), MacProviderError::Kind::cancelled);
    // A refusal brings no code, so nothing may be sent to the token endpoint.
    EXPECT_EQ(service.requestCount(), 0);
}

// A redirect with a wrong state must neither end nor spoil the sign-in: it gets a 400, and the
// matching redirect afterwards still completes it.
TEST_F(GoogleSignIn, RedirectWithAnotherStateIsIgnored)
{
    service.on("POST", "/token",
               Reply::json(tokenReply(unsignedJwt({{QStringLiteral("email"), QStringLiteral("a@b.c")}}))));
    auto forged = std::make_shared<BrowserVisit>();
    userAction = [this, forged](const QString&) {
        // A forged redirect arrives first; the real one follows once it was answered.
        const QUrl redirect(
            QUrlQuery(opened.last()).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QTimer::singleShot(0, [this, redirect, forged] {
            visit(browser, QUrl(redirect.toString() + QStringLiteral("?state=guess&code=evil")), forged);
        });
        // An empty query keeps openURL from scheduling its own visit, which leaves the order of
        // the two redirects to this test.
        return QString();
    };
    auto signIn = make();
    auto outcome = std::make_shared<Outcome>();
    // QCoro starts a task at once and lets it run on after its Task object is dropped. The
    // qWaitFor calls below turn the event loop for it.
    driveGoogleSignIn(signIn.get(), outcome);
    ASSERT_TRUE(QTest::qWaitFor([forged] { return forged->status != 0; }, 5000));
    EXPECT_EQ(forged->status, 400);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*outcome));

    const QUrlQuery query(opened.last());
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    visit(
        browser,
        QUrl(redirect.toString() + QStringLiteral("?code=good&state=") + query.queryItemValue(QStringLiteral("state"))),
        lastVisit);
    ASSERT_TRUE(QTest::qWaitFor([outcome] { return !std::holds_alternative<std::monostate>(*outcome); }, 5000));
    EXPECT_TRUE(std::holds_alternative<MacProviderCredential>(*outcome));
    const QUrlQuery form(QString::fromLatin1(service.requests().at(0).body));
    // The exchanged code is the one from the second redirect, so nothing of the first was kept.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code")), QStringLiteral("good"));
}

// Both ways out of an unanswered sign-in report the same kind. Nothing is awaited between the
// steps, so the outcome has to be in place when advance() and cancel() return.
TEST_F(GoogleSignIn, UserWhoNeverComesBackIsCancelledByTheTimeOutOrTheCancelAction)
{
    userAction = [](const QString&) { return QString(); };
    auto signIn = make();

    auto timedOut = std::make_shared<Outcome>();
    driveGoogleSignIn(signIn.get(), timedOut);
    clock->advance(10min);
    EXPECT_EQ(std::get<MacProviderError::Kind>(*timedOut), MacProviderError::Kind::cancelled);

    // Uses the same object again, which also shows that a timed-out attempt does not block the
    // next one.
    auto cancelled = std::make_shared<Outcome>();
    driveGoogleSignIn(signIn.get(), cancelled);
    signIn->cancel();
    EXPECT_EQ(std::get<MacProviderError::Kind>(*cancelled), MacProviderError::Kind::cancelled);
    // The cancelled attempt must take its timeout along; a sleeper left on the clock would still
    // wake later.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

// Each parameter is the complete set of configuration entries handed to make().
class GoogleConfiguration : public GoogleSignIn, public testing::WithParamInterface<QVariantMap>
{
};

TEST_P(GoogleConfiguration, MissingOrMalformedIdentifiersGiveUnavailable)
{
    auto signIn = make(GetParam());
    EXPECT_EQ(std::get<MacProviderError::Kind>(run(*signIn)), MacProviderError::Kind::unavailable);
    // The identifiers are checked before the browser is opened, so the user is not sent to a page
    // that cannot lead back.
    EXPECT_TRUE(opened.isEmpty());
}

// The four cases are no entries at all, a missing server client ID, a client ID without its domain
// suffix, and a server client ID that is a number instead of a string.
INSTANTIATE_TEST_SUITE_P(
    GoogleSignIn, GoogleConfiguration,
    testing::Values(QVariantMap{}, QVariantMap{{ApplicationInfo::googleClientIDKey.toString(), clientID}},
                    QVariantMap{{ApplicationInfo::googleClientIDKey.toString(), QStringLiteral("1234-desktop")},
                                {ApplicationInfo::googleServerClientIDKey.toString(), serverClientID}},
                    QVariantMap{{ApplicationInfo::googleClientIDKey.toString(), clientID},
                                {ApplicationInfo::googleServerClientIDKey.toString(), 42}}));

namespace {

// What a program on this machine sends to the sign-in's loopback address ("{state}" stands for the
// sign-in's state), and what it must get.
struct LoopbackPeerCase
{
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    QList<QByteArray> pieces; // each read by the listener before the next is sent
    bool hangsUp;             // goes before any answer
    QByteArray answerStart;   // empty: the connection is closed without one
    // When false, the sign-in must still be waiting afterwards and accept a proper request from
    // another connection.
    bool completesSignIn;
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const LoopbackPeerCase& peerCase, std::ostream* out)
{
    *out << peerCase.name;
}

class GoogleLoopbackPeers : public GoogleSignIn, public testing::WithParamInterface<LoopbackPeerCase>
{
};

} // namespace

// Talks to the listener byte by byte over a raw socket, which an HTTP client would not allow.
// Peers that do not complete the sign-in are followed by a well-formed request on a new
// connection, so each case ends with a credential.
TEST_P(GoogleLoopbackPeers, OnlyAWholeMatchingRequestCompletesTheSignIn)
{
    const LoopbackPeerCase& peerCase = GetParam();
    service.on("POST", "/token",
               Reply::json(tokenReply(unsignedJwt({{QStringLiteral("email"), QStringLiteral("a@b.c")}}))));
    userAction = [](const QString&) { return QString(); };
    auto signIn = make();
    auto outcome = std::make_shared<Outcome>();
    driveGoogleSignIn(signIn.get(), outcome);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }, 5000));
    const QUrlQuery query(opened.last());
    // The listener's port is known from the redirect address alone, hence the wait for the browser
    // to be opened.
    const quint16 port = QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port();
    const QByteArray state = query.queryItemValue(QStringLiteral("state")).toLatin1();

    RawSocketPeer peer = RawSocketPeer::loopback(port);
    ASSERT_TRUE(peer.isConnected());
    // Copied because replace() changes the piece in place and the parameter is const. A "{state}"
    // split over two pieces would not be replaced.
    for (QByteArray piece : peerCase.pieces) {
        ASSERT_TRUE(peer.send(piece.replace("{state}", state)));
    }
    if (peerCase.hangsUp) {
        peer.hangUp();
    } else {
        // Reading to the end needs the listener to close the connection; no value means that it
        // did not.
        const std::optional<QByteArray> answer = peer.readToEnd();
        ASSERT_TRUE(answer) << "the connection was never closed";
        EXPECT_TRUE(answer->startsWith(peerCase.answerStart)) << answer->left(80).toStdString();
        // An empty answerStart matches the beginning of any answer, so this second check is what
        // demands silence in those cases.
        EXPECT_EQ(answer->isEmpty(), peerCase.answerStart.isEmpty());
    }

    if (!peerCase.completesSignIn) {
        // Lets events already queued run first; otherwise a sign-in about to complete wrongly
        // could still look pending.
        servePostedEvents();
        EXPECT_TRUE(std::holds_alternative<std::monostate>(*outcome));
        // The listener still serves the user's browser.
        RawSocketPeer browserPeer = RawSocketPeer::loopback(port);
        ASSERT_TRUE(browserPeer.send("GET /?code=good&state=" + state + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::optional<QByteArray> answer = browserPeer.readToEnd();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->startsWith("HTTP/1.1 200 OK\r\n")) << answer->left(80).toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([outcome] { return !std::holds_alternative<std::monostate>(*outcome); }, 5000));
    EXPECT_TRUE(std::holds_alternative<MacProviderCredential>(*outcome));
}

// RequestInPieces is cut inside the word "code" and again before the last line feed, so the head
// must be joined before it is parsed. HeadPastTheLimit carries the right state but 16384 filler
// bytes and no end of head, so it is dropped without an answer. OtherPathInPieces gets a 404 and
// leaves the sign-in waiting.
INSTANTIATE_TEST_SUITE_P(
    GoogleSignIn, GoogleLoopbackPeers,
    testing::Values(
        LoopbackPeerCase{"RequestInPieces",
                         {"GET /?state={state}&co", "de=4%2F0Adeu5B HTTP/1.1\r\nHost: 127.0.0.1\r\n\r", "\n"},
                         false,
                         "HTTP/1.1 200 OK\r\n",
                         true},
        LoopbackPeerCase{"HangingUpMidRequest", {"GET /?state={state}&code=x HTTP/1.1\r\nHo"}, true, {}, false},
        LoopbackPeerCase{"HeadPastTheLimit",
                         {"GET /?state={state}&code=x HTTP/1.1\r\nX-Filler: " + QByteArray(16 * 1024, 'a')},
                         false,
                         {},
                         false},
        LoopbackPeerCase{"OtherPathInPieces",
                         {"GET /favicon.ico HTTP/1.1\r\n", "Host: 127.0.0.1\r\n\r\n"},
                         false,
                         "HTTP/1.1 404 Not Found\r\n",
                         false}),
    [](const testing::TestParamInfo<LoopbackPeerCase>& info) { return std::string(info.param.name); });
