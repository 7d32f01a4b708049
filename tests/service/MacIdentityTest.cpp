/*
 * Runs MacIdentity against a scripted HTTP service and checks what it sends, what it stores and
 * how it fails. A typical test registers replies for a route, runs a coroutine through finish,
 * which turns its value or exception into an Ended, and then inspects the recorded requests and
 * the credential store. The replies must be registered before the call that consumes them. Expiry
 * decoding, the installation identifier and the restore rule are checked through static functions
 * or the decoder. The fixture's settings file and store are shared between the identity under test
 * and the checks, so both see the same state.
 */
#include "service/MacIdentity.h"
#include "core/InputCredentials.h"
#include "core/InputDecoder.h"
#include "core/InputDecodingError.h"
#include "core/InputEnvelope.h"
#include "core/InputFailure.h"
#include "core/NotificationCenter.h"
#include "core/URLError.h"
#include "service/HttpTransport.h"
#include "service/MacAuthError.h"
#include "store/InputCredentialStore.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/InputProductTesting.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

const QUuid macIdentityTestUser = QUuid::fromString(QStringLiteral("6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"));
const QUuid macIdentityTestOtherUser = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

// The token carries just a sub claim, written without braces, so tests can vary the token's user
// independently of the user named in the surrounding answer.
QString accessTokenFor(const QUuid& subject)
{
    return unsignedJwt({{QStringLiteral("sub"), subject.toString(QUuid::WithoutBraces)}});
}

// The user_identifier is fixed to macIdentityTestUser whatever access token is passed, so a token
// made for another subject yields an answer that contradicts itself. The default expiry has a half
// second to show that fractions survive decoding and storage.
QByteArray tokenAnswer(const QString& accessToken, const QJsonValue& expiresAt = 1'900'000'000.5,
                       const QJsonValue& refreshExpiresAt = 2'000'000'000)
{
    const QJsonObject data{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), QStringLiteral("refresh-1")},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_expires_at"), refreshExpiresAt},
        {QStringLiteral("user_identifier"), macIdentityTestUser.toString(QUuid::WithoutBraces)},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object comes back as an empty object, so a malformed request shows up
// as a failed comparison with the expected keys.
QJsonObject bodyOf(const FakeService::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// What an awaited operation ended in: its value, or a short description of its error.
template <typename T>
struct Ended
{
    // Stays empty when the operation threw. Comparing it directly with an expected value therefore
    // fails cleanly, and error then holds the reason.
    std::optional<T> value;
    QString error;
};

// Flattens an exception to one string so that tests can compare failures with EXPECT_EQ. Sign-in
// errors give their user-facing message, input failures give their code, and decoding errors
// collapse to one word; this lets the expiry cases tell a bad date ("INPUT_INVALID_RESPONSE") from
// a missing field ("decoding").
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MacAuthError& failure) {
        return failure.message;
    } catch (const InputFailure& failure) {
        return failure.effectiveCode().value_or(QStringLiteral("InputFailure"));
    } catch (const InputDecodingError&) {
        return QStringLiteral("decoding");
    } catch (const URLError& failure) {
        return QStringLiteral("URLError %1").arg(failure.code);
    } catch (...) {
        return QStringLiteral("other");
    }
}

// The task is taken by value so that this coroutine's frame owns it while suspended. With a
// reference, a temporary passed by the caller could be gone before the awaited operation resumes.
template <typename T>
QCoro::Task<Ended<T>> ending(QCoro::Task<T> task)
{
    Ended<T> ended;
    try {
        ended.value = co_await std::move(task);
    } catch (...) {
        ended.error = describe(std::current_exception());
    }
    co_return ended;
}

// Operations without a result need their own overload because std::optional<void> does not exist.
// Success is recorded as true, so an empty value means failure here as well.
QCoro::Task<Ended<bool>> ending(QCoro::Task<void> task)
{
    Ended<bool> ended;
    try {
        co_await std::move(task);
        ended.value = true;
    } catch (...) {
        ended.error = describe(std::current_exception());
    }
    co_return ended;
}

// Overload resolution on ending picks the void or the value form. waitFor spins a nested event
// loop until the task ends, so other pending work, such as a sign-in started earlier, can also
// advance during this call.
template <typename Task>
auto finish(Task task)
{
    return QCoro::waitFor(ending(std::move(task)));
}

// Wires one identity to a fake service, an in-memory style keychain, a virtual clock and a
// temporary settings file. Members are built in declaration order and destroyed in reverse, and
// later ones use earlier ones, so their order must be kept.
class MacIdentityTest : public testing::Test
{
protected:
    // Runs before each test body, so a later check that nothing is stored speaks about that test's
    // own requests.
    void SetUp() override { store->clear(); }

    std::optional<InputCredentials> stored() const { return store->load(); }

    // Gives the identifier in the form expected as device_id: upper case, without braces. Reading
    // it may also create it, but the tests call this after a sign-in has sent one, so both sides
    // must agree on the saved value.
    QString installationText()
    {
        return MacIdentity::installationID(*defaults).toString(QUuid::WithoutBraces).toUpper();
    }

    FakeService service;
    // Declared before defaults so that the folder still exists when QSettings writes pending
    // changes on destruction.
    QTemporaryDir directory;
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<InputCredentialStore> store =
        std::make_shared<InputCredentialStore>(keychain, std::make_shared<VirtualClock>());
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(directory.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    // Comes last because its initializer reads service, store and defaults, which must already be
    // constructed. The /v1 prefix given here is why the scripted routes all start with it.
    MacIdentity identity{testServiceContext(service.url(QStringLiteral("/v1")), std::make_shared<HttpTransport>(),
                                            std::make_shared<VirtualClock>()),
                         store, defaults};
};

} // namespace

TEST_F(MacIdentityTest, EmailSignInSendsExactlyItsFourKeysAndStoresTheSession)
{
    service.on("POST", "/v1/identity/email/login", Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser))));

    const auto ended = finish(identity.signInWithEmail(QStringLiteral(" a@b.c\n"), QStringLiteral(" pw ")));
    ASSERT_EQ(ended.value, macIdentityTestUser) << ended.error.toStdString();

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // A sign-in has no session yet, so no bearer token may be attached.
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_FALSE(requests[0].header("X-Request-ID").isEmpty());
    const QJsonObject expected{
        {QStringLiteral("client_id"), QStringLiteral("wrenik-macos")},
        {QStringLiteral("device_id"), installationText()},
        {QStringLiteral("email"), QStringLiteral("a@b.c")},
        {QStringLiteral("password"), QStringLiteral(" pw ")},
    };
    // Comparing whole objects rather than single values also catches an extra key.
    EXPECT_EQ(bodyOf(requests[0]), expected);

    const auto session = stored();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId, macIdentityTestUser);
    EXPECT_EQ(session->accessToken, accessTokenFor(macIdentityTestUser));
    EXPECT_EQ(session->refreshToken, QStringLiteral("refresh-1"));
    EXPECT_DOUBLE_EQ(session->expiresAt, 1'900'000'000.5);
    EXPECT_DOUBLE_EQ(session->refreshExpiresAt, 2'000'000'000);
    // The answer contains no generation, so a non-null one shows that it was assigned on the
    // client side.
    EXPECT_FALSE(session->generation.isNull());
    EXPECT_FALSE(identity.authenticating());
}

TEST_F(MacIdentityTest, AnyCodeEvenAnEmptyOneRegisters)
{
    service.on("POST", "/v1/identity/email/verify-and-register",
               Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser))));

    // Passing a third argument is what selects the registration route, even when it is a null
    // string. If empty were treated as absent, the request would go to the login route, which has
    // no reply scripted here.
    const auto ended = finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"), QString()));
    ASSERT_EQ(ended.value, macIdentityTestUser) << ended.error.toStdString();
    const QJsonObject body = bodyOf(service.requests().at(0));
    // The four login keys plus code. The size check proves that an empty code is still sent rather
    // than dropped.
    EXPECT_EQ(body.size(), 5);
    EXPECT_EQ(body.value(QStringLiteral("code")), QString());
}

TEST_F(MacIdentityTest, ProviderExchangesSendTheirOwnKeys)
{
    service.on("POST", "/v1/identity/login/google", Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser))));
    service.on("POST", "/v1/identity/apple/native/exchange",
               Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser))));

    MacProviderCredential google{MacProviderCredential::Google{QStringLiteral("id-token"), QStringLiteral("a@b.c")}};
    ASSERT_EQ(finish(identity.signInWithProvider(google)).value, macIdentityTestUser);
    MacProviderCredential apple{MacProviderCredential::Apple{
        QStringLiteral("auth-code"),
        AppleLoginProof{QStringLiteral("st"), QStringLiteral("no"), QStringLiteral("ve")}}};
    ASSERT_EQ(finish(identity.signInWithProvider(apple)).value, macIdentityTestUser);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(bodyOf(requests[0]), (QJsonObject{{QStringLiteral("client_id"), QStringLiteral("wrenik-macos")},
                                                {QStringLiteral("id_token"), QStringLiteral("id-token")},
                                                {QStringLiteral("device_id"), installationText()}}));
    // Unlike the other exchange, this body has no client_id. The redirect_uri does not come from
    // the credential passed in, so the identity has to supply it.
    EXPECT_EQ(bodyOf(requests[1]), (QJsonObject{{QStringLiteral("authorization_code"), QStringLiteral("auth-code")},
                                                {QStringLiteral("state"), QStringLiteral("st")},
                                                {QStringLiteral("nonce"), QStringLiteral("no")},
                                                {QStringLiteral("code_verifier"), QStringLiteral("ve")},
                                                {QStringLiteral("redirect_uri"),
                                                 QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple")},
                                                {QStringLiteral("device_id"), installationText()}}));
}

TEST_F(MacIdentityTest, SecondSignInWhileOneRunsIsRefusedAtOnce)
{
    Reply slow = Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser)));
    // Keeps the first sign-in in flight long enough for the refusal and the code request below to
    // happen while it is still running.
    slow.delay = 300ms;
    service.on("POST", "/v1/identity/email/login", slow);

    // QCoro tasks start eagerly, so this runs up to its first real suspension before returning.
    // That is why authenticating() can be true on the next line without any event loop turn.
    auto first = ending(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    EXPECT_TRUE(identity.authenticating());
    // Refusal is shared between the sign-in methods: an email sign-in blocks a provider one too.
    // No provider route is scripted, and the request count below confirms that nothing was sent
    // for it.
    const auto second = finish(identity.signInWithProvider(
        MacProviderCredential{MacProviderCredential::Google{QStringLiteral("t"), QStringLiteral("l")}}));
    EXPECT_EQ(second.error, QStringLiteral("Sign-in is already in progress."));
    // Other requests run alongside a sign-in.
    service.on("POST", "/v1/identity/email/send-code", Reply::json({}));
    EXPECT_TRUE(finish(identity.sendCode(QStringLiteral("a@b.c"))).value);

    // The first sign-in must still end normally, showing that the refused attempt neither
    // cancelled it nor cleared its busy state.
    EXPECT_EQ(QCoro::waitFor(std::move(first)).value, macIdentityTestUser);
    EXPECT_FALSE(identity.authenticating());
    // The two are the slow login and the code request.
    EXPECT_EQ(service.requestCount(), 2);

    // Once it has ended, the next sign-in is accepted.
    service.on("POST", "/v1/identity/email/login", Reply::json({}, 500));
    // The generic failure message, in place of the "already in progress" one, proves that this
    // attempt reached the service.
    EXPECT_EQ(finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"))).error,
              QStringLiteral("Unable to sign in. Check your details and connection."));
}

// Pairs an HTTP status with the UTF-8 text the user should see for it.
struct StatusCase
{
    int status;
    const char* message;
};

class MacIdentityStatus : public MacIdentityTest, public testing::WithParamInterface<StatusCase>
{
};

// Both sign-in and the code request are run for each status, because they share the same mapping
// from status to message. The server's own "wrong password" text must not reach the user.
TEST_P(MacIdentityStatus, RefusedRequestsGiveTheirMessageAndAreReported)
{
    const StatusCase& c = GetParam();
    service.on("POST", "/v1/identity/email/login", Reply::json(R"({"message":"wrong password"})", c.status));
    service.on("POST", "/v1/identity/email/send-code", Reply::json({}, c.status));
    // The notification center is a shared instance, so the spy has to exist before the requests
    // and counts just the reports made from here on.
    QSignalSpy reports(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);

    EXPECT_EQ(finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"))).error,
              QString::fromUtf8(c.message));
    EXPECT_EQ(finish(identity.sendCode(QStringLiteral("a@b.c"))).error, QString::fromUtf8(c.message));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(identity.authenticating());
    // One report per refused request. ASSERT is needed because the next line indexes into the
    // list.
    ASSERT_EQ(reports.size(), 2);
    const auto report = reports[0][0].value<WrenikRequestFailure>();
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.surface, QStringLiteral("http"));
}

// Of these statuses, 429 alone has its own wording. A 401 or 403 reads the same as a 500, so the
// text does not reveal which part of the sign-in was refused.
INSTANTIATE_TEST_SUITE_P(MacIdentity, MacIdentityStatus,
                         testing::Values(StatusCase{429, "Too many attempts. Please try again shortly."},
                                         StatusCase{400, "Unable to sign in. Check your details and connection."},
                                         StatusCase{401, "Unable to sign in. Check your details and connection."},
                                         StatusCase{403, "Unable to sign in. Check your details and connection."},
                                         StatusCase{500, "Unable to sign in. Check your details and connection."}));

TEST_F(MacIdentityTest, TokenOfAnotherUserStoresNothing)
{
    // A session is already stored, so the test can tell "left untouched" from "cleared". Its
    // refresh token "old" differs from the "refresh-1" in the answers, which makes an overwrite
    // visible even though the first answer's token is for this same user.
    InputCredentials earlier(accessTokenFor(macIdentityTestOtherUser), QStringLiteral("old"), 1, 2,
                             macIdentityTestOtherUser);
    store->save(earlier, std::nullopt, {});
    // The three queued answers are used in order: a token for a different user than
    // user_identifier, a token without a sub claim, and a string that is not a JWT. All three must
    // end in the same error.
    service.enqueue("POST", "/v1/identity/email/login",
                    Reply::json(tokenAnswer(accessTokenFor(macIdentityTestOtherUser))));
    service.enqueue("POST", "/v1/identity/email/login",
                    Reply::json(tokenAnswer(unsignedJwt({{QStringLiteral("name"), 1}}))));
    service.enqueue("POST", "/v1/identity/email/login", Reply::json(tokenAnswer(QStringLiteral("opaque"))));

    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"))).error,
                  QStringLiteral("INPUT_INVALID_RESPONSE"));
    }
    // Checked after all three attempts, so a write by any one of them would show.
    EXPECT_EQ(stored(), earlier);
    EXPECT_FALSE(identity.authenticating());
}

TEST_F(MacIdentityTest, UnreadableAnswerOrLostConnectionFailsWithoutStoring)
{
    // Valid JSON with a 200 status but without the refresh token, expiries and user, so the
    // transport succeeds and decoding fails.
    service.enqueue("POST", "/v1/identity/email/login", Reply::json(R"({"data":{"access_token":"x"}})"));
    Reply cut = Reply::json(tokenAnswer(accessTokenFor(macIdentityTestUser)));
    // The body breaks off after 10 bytes, which makes this a connection failure rather than a
    // decoding one.
    cut.ending = Reply::Ending::CutBody;
    cut.cutAfter = 10;
    service.enqueue("POST", "/v1/identity/email/login", cut);
    QSignalSpy reports(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure);

    EXPECT_EQ(finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw"))).error,
              QStringLiteral("decoding"));
    // An answer that arrived whole but cannot be decoded is not reported as a failed request. The
    // lost connection after it is, which brings the count to one.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw")))
                    .error.startsWith(QStringLiteral("URLError")));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(stored());
    EXPECT_FALSE(identity.authenticating());
}

// One value for expires_at and its outcome. Either seconds is set and error is empty, or seconds
// is empty and error holds the text from describe.
struct ExpiryCase
{
    // Becomes part of the generated test name, so it must be unique and contain only letters,
    // digits and underscores.
    const char* name;
    QJsonValue value;
    std::optional<double> seconds;
    const char* error;
};

class MacIdentityExpiry : public testing::TestWithParam<ExpiryCase>
{
};

// Takes a complete answer and changes expires_at alone, then decodes it without any request, so
// each outcome can be traced to that one field.
TEST_P(MacIdentityExpiry, ReadsNumbersAndInternetDates)
{
    const ExpiryCase& c = GetParam();
    QJsonObject data =
        QJsonDocument::fromJson(tokenAnswer(QStringLiteral("a"))).object()[QStringLiteral("data")].toObject();
    // An undefined value stands for a missing key, which is different from a key holding null.
    if (c.value.isUndefined()) {
        data.remove(QStringLiteral("expires_at"));
    } else {
        data[QStringLiteral("expires_at")] = c.value;
    }
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson();
    QString error;
    std::optional<double> seconds;
    try {
        // The assignment happens after decoding has succeeded, so seconds stays empty when the
        // decoder throws.
        seconds = InputCoding::makeDecoder().decode<InputEnvelope<MacIdentity::Tokens>>(json).data.expiresAt;
    } catch (...) {
        error = describe(std::current_exception());
    }
    // Exact comparison is sound here because the fractions used, .75 and .25, are represented
    // exactly in a double.
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(error, QString::fromUtf8(c.error));
}

// Midnight UTC on 2026-01-01 is 1767225600, and 01:30 at offset +01:30 is the same instant. A
// string that lacks a time or zone, or names 30 February, is an invalid response; a missing key or
// a boolean is a decoding error, because the field's type is already wrong.
INSTANTIATE_TEST_SUITE_P(
    MacIdentity, MacIdentityExpiry,
    testing::Values(ExpiryCase{"Number", 1767225600.75, 1767225600.75, ""},
                    ExpiryCase{"Midnight", QStringLiteral("2026-01-01T00:00:00Z"), 1767225600, ""},
                    ExpiryCase{"Fraction", QStringLiteral("2026-01-01T00:00:00.250Z"), 1767225600.25, ""},
                    ExpiryCase{"Offset", QStringLiteral("2026-01-01T01:30:00+01:30"), 1767225600, ""},
                    ExpiryCase{"DateOnly", QStringLiteral("2026-01-01"), std::nullopt, "INPUT_INVALID_RESPONSE"},
                    ExpiryCase{"NoZone", QStringLiteral("2026-01-01T00:00:00"), std::nullopt, "INPUT_INVALID_RESPONSE"},
                    ExpiryCase{"NoDay", QStringLiteral("2026-02-30T00:00:00Z"), std::nullopt, "INPUT_INVALID_RESPONSE"},
                    ExpiryCase{"Missing", QJsonValue(QJsonValue::Undefined), std::nullopt, "decoding"},
                    ExpiryCase{"Boolean", true, std::nullopt, "decoding"}),
    [](const testing::TestParamInfo<ExpiryCase>& info) { return std::string(info.param.name); });

TEST_F(MacIdentityTest, CodeAndResetRequestsSendTheirArgumentsAsGiven)
{
    service.on("POST", "/v1/identity/email/send-code", Reply::json({}));
    service.on("POST", "/v1/identity/password/reset/confirm", Reply::json({}));
    service.on("POST", "/v1/identity/password/reset/request", Reply::json(R"({"ok":true})"));

    // Unlike email sign-in, this request does not trim: the leading space and the newline must
    // reach the service.
    EXPECT_TRUE(finish(identity.sendCode(QStringLiteral(" a@b.c\n"))).value);
    EXPECT_TRUE(finish(identity.confirmPasswordReset(QStringLiteral(" a@b.c"), QStringLiteral("123456"),
                                                     QStringLiteral("new pw")))
                    .value);
    // post hands back the raw response bytes, and its body is just the fields given, with no
    // client_id or device_id added.
    EXPECT_EQ(finish(identity.post(QStringLiteral("identity/password/reset/request"),
                                   {{QStringLiteral("email"), QStringLiteral("a@b.c")}}))
                  .value,
              QByteArray(R"({"ok":true})"));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(bodyOf(requests[0]), (QJsonObject{{QStringLiteral("client_id"), QStringLiteral("wrenik-macos")},
                                                {QStringLiteral("email"), QStringLiteral(" a@b.c\n")},
                                                {QStringLiteral("purpose"), QStringLiteral("register")}}));
    EXPECT_EQ(bodyOf(requests[1]), (QJsonObject{{QStringLiteral("email"), QStringLiteral(" a@b.c")},
                                                {QStringLiteral("code"), QStringLiteral("123456")},
                                                {QStringLiteral("new_password"), QStringLiteral("new pw")}}));
    EXPECT_EQ(bodyOf(requests[2]), (QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")}}));
    // These requests do not count as signing in, so they leave the busy state clear.
    EXPECT_FALSE(identity.authenticating());
}

TEST_F(MacIdentityTest, InstallationIdentifierIsKeptOrRenewed)
{
    const QUuid made = MacIdentity::installationID(*defaults);
    EXPECT_FALSE(made.isNull());
    // The first read both creates the identifier and saves it, so the second read below returns
    // the same one.
    EXPECT_EQ(defaults->value(QStringLiteral("installationID")).toString(),
              made.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(MacIdentity::installationID(*defaults), made);

    // A lower-case value is accepted and left as it is in the settings. It is upper-cased only
    // when sent, as the request below shows.
    defaults->setValue(QStringLiteral("installationID"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(MacIdentity::installationID(*defaults), macIdentityTestOtherUser);
    EXPECT_EQ(defaults->value(QStringLiteral("installationID")).toString(),
              QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // A refused sign-in is enough, since just the request body matters here; the result of finish
    // is ignored.
    service.on("POST", "/v1/identity/email/login", Reply::json({}, 400));
    finish(identity.signInWithEmail(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    EXPECT_EQ(bodyOf(service.requests().at(0)).value(QStringLiteral("device_id")),
              QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

    // Text that is no UUID, a number, and a braced UUID all count as broken. QUuid would parse the
    // braced form, so the accepted format is stricter than what QUuid reads; comparing with
    // macIdentityTestOtherUser catches a lenient parse.
    for (const QVariant& broken : {QVariant(QStringLiteral("abc")), QVariant(42),
                                   QVariant(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"))}) {
        defaults->setValue(QStringLiteral("installationID"), broken);
        const QUuid renewed = MacIdentity::installationID(*defaults);
        EXPECT_NE(renewed, macIdentityTestOtherUser);
        // The replacement must be saved over the broken value, or each start would produce a new
        // identifier.
        EXPECT_EQ(defaults->value(QStringLiteral("installationID")).toString(),
                  renewed.toString(QUuid::WithoutBraces).toUpper());
    }
}

// The rule is a function of the session, the guest flag and the current time, so no fixture is
// needed. The session's access expiry is 100 and its refresh expiry 2000.
TEST(MacIdentityRestore, OnlyAKnownNonGuestSessionOfItsOwnUserIsRestored)
{
    const InputCredentials session(accessTokenFor(macIdentityTestUser), QStringLiteral("r"), 100, 2000,
                                   macIdentityTestUser);
    EXPECT_TRUE(MacIdentity::canRestoreSession(session, false, 1999));
    // The access token's own expiry does not matter.
    EXPECT_TRUE(MacIdentity::canRestoreSession(session, false, 1000));

    // An unknown guest state is treated like a guest one: the session is not restored.
    EXPECT_FALSE(MacIdentity::canRestoreSession(session, std::nullopt, 1999));
    EXPECT_FALSE(MacIdentity::canRestoreSession(session, true, 1999));
    // The limit is exclusive: 1999 still restores, while 2000, equal to the refresh expiry, does
    // not.
    EXPECT_FALSE(MacIdentity::canRestoreSession(session, false, 2000));
    // Each copy differs from the valid session in its access token alone and is tested at 1999, so
    // a refusal can come from nothing but the token's subject.
    InputCredentials noSubject = session;
    noSubject.accessToken = unsignedJwt({{QStringLiteral("email"), QStringLiteral("a@b.c")}});
    EXPECT_FALSE(MacIdentity::canRestoreSession(noSubject, false, 1999));
    // The userId field still names macIdentityTestUser, so the token's sub contradicts it.
    InputCredentials otherSubject = session;
    otherSubject.accessToken = accessTokenFor(macIdentityTestOtherUser);
    EXPECT_FALSE(MacIdentity::canRestoreSession(otherSubject, false, 1999));
}
