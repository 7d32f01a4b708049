/*
 * Drives sign-in, sign-out, session restore, password reset and code requests against a fake
 * service, and checks the page, the message, the stored defaults and the keyring afterwards. Most
 * tests run the whole model: replies and stored values are prepared, start() brings the model up,
 * and the account's tasks are awaited. A task begins to run when it is called, so a test can look
 * at the busy flag, or make a second call, before it awaits the first. The last suites build the
 * account alone over a recording host, to pin the calls it makes and their order.
 */
#include "support/AppModelFixture.h"

#include "core/InputCoding.h"
#include "core/InputCredentials.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/PreferencesResource.h"
#include "core/UserDefaults.h"
#include "core/UuidText.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "service/InputAuthentication.h"
#include "service/MacIdentity.h"
#include "store/InputCache.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/FakeKeychain.h"
#include "support/LogCapture.h"
#include "support/NamespacedKeychain.h"
#include "support/RecordingAccountHost.h"
#include "translation/TranslationModel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

using Reply = FakeService::Reply;

// Mixed case and a plus sign show whether the address is changed on its way: requests and the
// stored label are compared with it exactly, while the logs are searched without regard to case.
const QString email = QStringLiteral("Ada.Lovelace+Dictation@Example.COM");

class AccountSessionTest : public AppModelFixture
{
protected:
    // Signed out, with the account page shown.
    void startSignedOut()
    {
        // Both sets of replies are in place before the model starts, so that a sign-in by the test
        // can run through to its synchronisation.
        serveSignIn();
        serveSync();
        start();
        ASSERT_EQ(model->page(), AppModel::Page::account);
    }

    // Reads the raw stored value, past any interpretation by the account.
    QVariant stored(QStringView key) const { return settings->value(key.toString()); }

    // The start of a user whose keyring could not be read: signed out, on the account page, told why.
    void expectSignedOutForAnUnreadableKeyring()
    {
        EXPECT_EQ(model->account()->userID(), std::nullopt);
        EXPECT_EQ(model->page(), AppModel::Page::account);
        // Stops here when there is no message, since the next line reads it.
        ASSERT_TRUE(model->message().has_value());
        EXPECT_TRUE(model->message()->contains(QStringLiteral("keyring could not be read")))
            << model->message()->toStdString();
    }
};

// Encodes the resource with the application's own encoder, so the fake reply has the form that the
// client decodes.
QJsonObject preferencesResource(qint64 revision, const QString& prompt)
{
    PreferencesResource resource;
    resource.revision = revision;
    resource.preferences.customPrompt = prompt;
    return InputCoding::makeEncoder().encodeValue(resource).toObject();
}

TEST_F(AccountSessionTest, EmailSignInOpensTheStoreSynchronisesAndShowsTranslationAndSignOutUndoesIt)
{
    startSignedOut();
    // Records from before the sign-in until the end of the test, so the search for the address
    // below covers the sign-out too.
    const LogCapture logs;
    awaitTask(model->account()->signInWithEmail(email, QStringLiteral("secret")));

    EXPECT_EQ(model->account()->userID(), user);
    EXPECT_FALSE(model->account()->accountBusy());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(stored(AccountSession::accountLabelKey), QVariant(email));
    EXPECT_EQ(model->account()->accountLabel(), email);
    // An empty result would not equal false, so this proves that the flag was written. A later
    // start restores the session only when it finds that value.
    EXPECT_EQ(UserDefaults::boolean(*settings, AccountSession::accountIsGuestKey), false);
    EXPECT_TRUE(sessionStored());
    // The sign-in waited for its synchronisation and the capabilities.
    EXPECT_EQ(capabilityChecks(), 1);
    EXPECT_NE(model->preferences()->cache().lastSynced, std::nullopt);

    awaitTask(model->account()->signOut());
    EXPECT_EQ(model->account()->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_FALSE(sessionStored());
    // The keys have to be gone, not merely emptied: a missing guest flag means an unknown account
    // at the next start.
    EXPECT_FALSE(settings->contains(AccountSession::accountLabelKey.toString()));
    EXPECT_FALSE(settings->contains(AccountSession::accountIsGuestKey.toString()));
    // With no stored label the account shows this general text instead of the address.
    EXPECT_EQ(model->account()->accountLabel(), QStringLiteral("Quibrel account"));
    EXPECT_EQ(model->preferences()->cache().lastSynced, std::nullopt);

    // The address went to the identity service only, and to no log.
    for (const FakeService::Request& request : service.requests()) {
        // The login request is the one place where the address may appear; every other recorded
        // body is searched for it.
        if (request.path != u"/v1/identity/email/login") {
            EXPECT_FALSE(request.body.contains(email.toUtf8())) << request.path.toStdString();
        }
    }
    for (const LogCapture::Entry& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(email, Qt::CaseInsensitive)) << entry.message.toStdString();
    }
}

TEST_F(AccountSessionTest, ASignOutDuringASignInIsIgnored)
{
    serveSync();
    start();
    serveSignIn();
    Reply slow = Reply::json(itemsPage());
    // The sign-in waits for its synchronisation, so this delay of one reply keeps it running long
    // enough for the sign-out to meet it.
    slow.delay = std::chrono::milliseconds(200);
    service.on("GET", QStringLiteral("/v1/input-snippets"), slow);

    auto signingIn = model->account()->signInWithEmail(email, QStringLiteral("secret"));
    // Without this the test could pass for the wrong reason, with a sign-in that had ended before
    // the sign-out came.
    ASSERT_TRUE(model->account()->accountBusy());
    // Returns without effect while the account is busy. The user, the stored session and the page
    // checked below are those of a sign-in that was never disturbed.
    awaitTask(model->account()->signOut());
    awaitTask(std::move(signingIn));

    EXPECT_EQ(model->account()->userID(), user);
    EXPECT_TRUE(sessionStored());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
}

TEST_F(AccountSessionTest, ARefusedSignInShowsTheIdentityErrorAndStaysSignedOut)
{
    start();
    // The reply carries a text of its own, "bad", so that the check below can tell the service's
    // wording from the application's.
    service.on("POST", QStringLiteral("/v1/identity/email/login"),
               Reply::json(R"({"code":"INVALID_CREDENTIALS","message":"bad"})", 401));
    // Created after the start, so the two changes counted below belong to the sign-in alone.
    QSignalSpy busy(model->account(), &AccountSession::accountBusyChanged);

    awaitTask(model->account()->signInWithEmail(email, QStringLiteral("wrong")));

    EXPECT_EQ(busy.count(), 2) << "busy while it ran, then no longer";
    EXPECT_FALSE(model->account()->accountBusy());
    EXPECT_EQ(model->account()->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    ASSERT_TRUE(model->message().has_value());
    EXPECT_FALSE(model->message()->isEmpty());
    // The user sees a text made by the application; the one sent by the service is not passed on.
    EXPECT_FALSE(model->message()->contains(QStringLiteral("bad")));
    EXPECT_FALSE(settings->contains(AccountSession::accountLabelKey.toString()));
    EXPECT_FALSE(sessionStored());
}

// A store that cannot be opened is shown as a dictation issue; the session and the defaults stay,
// so that the next start-up opens the store again.
TEST_F(AccountSessionTest, AStoreThatCannotBeOpenedAtSignInIsRetriedByTheNextStartUp)
{
    startSignedOut();
    const QString userFolder = storeRoot.filePath(UuidText::format(user));
    // A plain file stands where the user's folder has to be created, so opening the store fails
    // although the service accepted the sign-in.
    QFile blocker(userFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    awaitTask(model->account()->signInWithEmail(email, QStringLiteral("secret")));

    // No user is published without an open store, yet the translation page is shown, as the
    // session itself is valid. The failure appears as the dictation's issue.
    EXPECT_EQ(model->account()->userID(), std::nullopt);
    ASSERT_TRUE(model->dictation()->inputIssue().has_value());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_FALSE(model->account()->accountBusy());
    // The sign-in ended before the step that asks for the capabilities, so the later count of 1
    // can only come from the second start.
    EXPECT_EQ(capabilityChecks(), 0);
    EXPECT_EQ(stored(AccountSession::accountLabelKey), QVariant(email));
    EXPECT_TRUE(sessionStored());

    // Ends the first run. The settings and the keychain belong to the fixture and outlive the
    // model, so the next start finds what the sign-in stored.
    model.reset();
    ASSERT_TRUE(QFile::remove(userFolder));
    start();
    EXPECT_EQ(model->account()->userID(), user);
    // The start does not wait for its synchronisation, unlike a sign-in, so the test waits until
    // the capabilities were asked for and the work has ended.
    EXPECT_TRUE(settle([this] { return capabilityChecks() == 1 && !model->preferences()->syncBusy(); }));
}

TEST_F(AccountSessionTest, ProviderSignInWithoutAWindowSaysSoAndNeverGetsBusy)
{
    start();
    QSignalSpy busy(model->account(), &AccountSession::accountBusyChanged);

    awaitTask(model->account()->signInWithProvider(MacLoginProvider::google));

    // A window was asked for once. As none came, the sign-in ended with its message before the
    // busy flag was touched.
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(model->message(), QStringLiteral("Unable to start sign-in. Please try again later."));
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(model->account()->userID(), std::nullopt);
}

// A password reset confirmed through the model: the service's verdict decides the answer and the
// message, and the model is busy exactly while the request runs.
struct ResetCase
{
    const char* name;
    Reply reply;
    // What the task returns to its caller; the message is checked apart from it.
    bool confirmed;
    std::optional<QString> message;
};

class AccountSessionPasswordReset : public AccountSessionTest, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(AccountSessionPasswordReset, TheServiceDecidesAndTheModelIsBusyMeanwhile)
{
    start();
    const QString path = QStringLiteral("/v1/identity/password/reset/confirm");
    service.on("POST", path, GetParam().reply);
    // Counts changes from here on: one to busy and one back make 2, and a flag left set or
    // switched twice would show.
    QSignalSpy busy(model->account(), &AccountSession::accountBusyChanged);
    const LogCapture logs;

    auto confirming =
        model->account()->confirmPasswordReset(email, QStringLiteral("123456"), QStringLiteral(" new secret "));
    // Read before the task is awaited, so the flag has to be set in the call itself and not after
    // the first reply.
    EXPECT_TRUE(model->account()->accountBusy());
    EXPECT_EQ(awaitTask(std::move(confirming)), GetParam().confirmed);

    EXPECT_EQ(busy.count(), 2) << "busy while it ran, then no longer";
    EXPECT_FALSE(model->account()->accountBusy());
    // Success leaves no message, which is also how a caller can tell it from a refusal with a
    // text.
    EXPECT_EQ(model->message(), GetParam().message);
    const auto sent = requestsTo("POST", path);
    // One request exactly: a refusal, even one for too many attempts, is not tried again.
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), email);
    EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
    EXPECT_EQ(body.value(QStringLiteral("new_password")).toString(), QStringLiteral(" new secret "))
        << "a password is sent exactly as typed";
    for (const LogCapture::Entry& entry : logs.entries()) {
        // Searched without the spaces around it, so a trimmed copy of the password would be found
        // as well.
        EXPECT_FALSE(entry.message.contains(QStringLiteral("new secret"))) << entry.message.toStdString();
        EXPECT_FALSE(entry.message.contains(email, Qt::CaseInsensitive)) << entry.message.toStdString();
    }
}

// Status 429 has a text of its own. Another refusal gets the general text, whatever the code in
// the reply says.
INSTANTIATE_TEST_SUITE_P(
    Replies, AccountSessionPasswordReset,
    ::testing::Values(ResetCase{"confirmed", Reply::json(R"({"data":{}})"), true, std::nullopt},
                      ResetCase{"tooManyAttempts", Reply::json(R"({"code":"RATE_LIMITED"})", 429), false,
                                QStringLiteral("Too many attempts. Please try again shortly.")},
                      ResetCase{"refused", Reply::json(R"({"code":"INVALID_CODE"})", 400), false,
                                QStringLiteral("Unable to sign in. Check your details and connection.")}),
    [](const auto& info) { return std::string(info.param.name); });

// The two code requests go to the identity service with the address alone, leave the busy flag to
// their caller, and end a failure as the message.
struct CodeRequestCase
{
    const char* name;
    // Chooses both the call and the path: true asks for a password reset, false for a sign-in
    // code.
    bool reset;
    Reply reply;
    bool sent;
    std::optional<QString> message;
};

class AccountSessionCodeRequests : public AccountSessionTest, public ::testing::WithParamInterface<CodeRequestCase>
{
};

TEST_P(AccountSessionCodeRequests, TheAddressGoesToTheServiceAndAFailureBecomesTheMessage)
{
    start();
    const QString path = GetParam().reset ? QStringLiteral("/v1/identity/password/reset/request")
                                          : QStringLiteral("/v1/identity/email/send-code");
    service.on("POST", path, GetParam().reply);
    QSignalSpy busy(model->account(), &AccountSession::accountBusyChanged);

    // One of the two tasks is started here; both give a Boolean, so the checks that follow serve
    // them alike.
    auto requesting =
        GetParam().reset ? model->account()->requestPasswordReset(email) : model->account()->sendCode(email);
    EXPECT_EQ(awaitTask(std::move(requesting)), GetParam().sent);

    // Zero changes, where the confirmation of a reset makes two: these calls neither set nor clear
    // the flag.
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(model->message(), GetParam().message);
    const auto sent = requestsTo("POST", path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("email")).toString(), email);
}

// Both calls turn failures into the same texts as the confirmation does: 429 asks the user to
// wait, and 400 gives the general refusal.
INSTANTIATE_TEST_SUITE_P(
    Replies, AccountSessionCodeRequests,
    ::testing::Values(CodeRequestCase{"codeSent", false, Reply::json(R"({"data":{}})"), true, std::nullopt},
                      CodeRequestCase{"codeTooManyAttempts", false, Reply::json(R"({"code":"RATE_LIMITED"})", 429),
                                      false, QStringLiteral("Too many attempts. Please try again shortly.")},
                      CodeRequestCase{"resetRequested", true, Reply::json(R"({"data":{}})"), true, std::nullopt},
                      CodeRequestCase{"resetRefused", true, Reply::json(R"({"code":"UNKNOWN"})", 400), false,
                                      QStringLiteral("Unable to sign in. Check your details and connection.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountSessionTest, APasswordResetDuringASignInIsRefusedWithoutARequest)
{
    serveSync();
    start();
    serveSignIn();
    Reply slow = Reply::json(itemsPage());
    // Holds the sign-in open while the reset is tried, as the reset must find the account busy.
    slow.delay = std::chrono::milliseconds(200);
    service.on("GET", QStringLiteral("/v1/input-snippets"), slow);

    auto signingIn = model->account()->signInWithEmail(email, QStringLiteral("secret"));
    ASSERT_TRUE(model->account()->accountBusy());
    // Gives false at once. The path of the confirmation has no reply prepared, and the count of 0
    // below shows that none was needed.
    EXPECT_FALSE(awaitTask(model->account()->confirmPasswordReset(email, QStringLiteral("1"), QStringLiteral("new"))));
    // The refused call must not clear a flag it did not set; otherwise a third action could start
    // in the middle of the sign-in.
    EXPECT_TRUE(model->account()->accountBusy()) << "the sign-in still holds the model";
    awaitTask(std::move(signingIn));

    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/identity/password/reset/confirm")), 0);
    EXPECT_EQ(model->account()->userID(), user);
}

struct RestoreCase
{
    const char* name;
    // The "accountIsGuest" line, if any, and whether the product tour was seen.
    QByteArray lines;
    bool restored;
    // Whether the tour is open after the start, which depends on the account as well as on the
    // stored mark.
    bool tour;
};

class AccountSessionRestore : public AccountSessionTest, public ::testing::WithParamInterface<RestoreCase>
{
};

// A stored session is restored only for an account known not to be a guest; any other is deleted,
// even with valid tokens, and the application opens on the account page.
TEST_P(AccountSessionRestore, RestoresOnlyAKnownAccount)
{
    // The defaults and the session have to be written before start(), since the decision to
    // restore is made there.
    writeDefaults(GetParam().lines);
    storeSession();
    start();

    if (GetParam().restored) {
        EXPECT_EQ(model->account()->userID(), user);
        EXPECT_EQ(model->page(), AppModel::Page::translation);
        EXPECT_TRUE(sessionStored());
    } else {
        EXPECT_EQ(model->account()->userID(), std::nullopt);
        EXPECT_EQ(model->page(), AppModel::Page::account);
        // The keyring entry is really deleted, so a refused session does not come back at the next
        // start.
        EXPECT_FALSE(sessionStored());
    }
    EXPECT_EQ(model->productJourney().has_value(), GetParam().tour);
}

// "accountIsGuest=no" is no stored Boolean, so it counts as unknown and ends like a missing line.
// The tour opens for a signed-out user unless it is marked as seen; the restored account gets none
// although the mark is missing.
INSTANTIATE_TEST_SUITE_P(Sessions, AccountSessionRestore,
                         ::testing::Values(RestoreCase{"guestUnknown", "", false, true},
                                           RestoreCase{"guest", "accountIsGuest=true\nproduct.guide.v1=true\n", false,
                                                       false},
                                           RestoreCase{"guestAsText", "accountIsGuest=no\n", false, true},
                                           RestoreCase{"account", "accountIsGuest=false\n", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountSessionTest, ARestoredSessionOpensTheUsersStoreAndSynchronises)
{
    service.on("GET", QStringLiteral("/v1/input-preferences"),
               FakeService::Reply::json(dataEnvelope(preferencesResource(3, QStringLiteral("Be brief.")))));
    service.on("GET", QStringLiteral("/v1/input-dictionary"), FakeService::Reply::json(itemsPage()));
    service.on("GET", QStringLiteral("/v1/input-snippets"), FakeService::Reply::json(itemsPage()));
    // The capabilities are refused on purpose. This puts up a message at the very end of the
    // start's work, and the test uses it as the signal that everything before it is done.
    service.on("GET", QStringLiteral("/v1/input-capabilities"),
               FakeService::Reply::json(dataEnvelope(QJsonObject{{QStringLiteral("enabled"), false}})));
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    // Stored under a key made from the user's ID, so these figures can appear only after the user
    // is known. The reader has to turn them into 12 words, 3 sessions and 4.5 seconds.
    settings->setValue(AppModel::metricsKey(user), QByteArray(R"({"words":12,"sessions":3,"secondsSaved":4.5})"));
    storeSession();
    start();

    EXPECT_EQ(model->account()->userID(), user);
    EXPECT_EQ(model->productivity(), (InputProductivity{12, 3, 4.5}));
    EXPECT_TRUE(QDir(storeRoot.filePath(UuidText::format(user))).exists());

    // The start returns before the network work is over; reading the preferences without this wait
    // would race with the reply.
    ASSERT_TRUE(settle([this] { return model->message().has_value(); }));
    EXPECT_FALSE(model->preferences()->syncBusy());
    EXPECT_EQ(model->preferences()->cache().preferences.preferences.customPrompt, QStringLiteral("Be brief."));
    EXPECT_EQ(*model->message(), QStringLiteral("Voice input is not enabled for this account yet."));
    QStringList asked;
    for (const FakeService::Request& request : service.requests()) {
        // Keeps method and path in the order of arrival, so the last entry shows that the
        // capabilities are asked for after the synchronisation.
        asked.append(QString::fromLatin1(request.method) + u' ' + request.path);
        // A restored session has to sign all requests from the first one on, without a new login.
        EXPECT_TRUE(request.header("Authorization").startsWith("Bearer ")) << request.path.toStdString();
    }
    EXPECT_TRUE(asked.contains(QStringLiteral("GET /v1/input-preferences"))) << asked.join(u',').toStdString();
    EXPECT_EQ(asked.last(), QStringLiteral("GET /v1/input-capabilities"));
}

// A keyring that cannot be read says nothing about the session in it: nothing is deleted, and the
// user learns why the application starts signed out.
TEST_F(AccountSessionTest, AnUnreadableKeyringIsNotTakenForASignedOutUser)
{
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    storeSession();
    // Switched off after the session was stored and before the start, so the start meets a full
    // keyring that it cannot read.
    keychain->available = false;
    start();

    expectSignedOutForAnUnreadableKeyring();

    // The keychain has to answer again before the test can look into it. The session is still
    // there, so the start did not treat the failed read as an empty keyring.
    keychain->available = true;
    EXPECT_TRUE(sessionStored());
}

// A desktop without libsecret is a keyring that cannot be read: the session stored in the session's
// real keyring stays there for a start that can read it, and the user learns why this one is signed
// out.
TEST_F(AccountSessionTest, WithoutLibsecretTheStoredSessionIsKeptAsWithAnUnreadableKeyring)
{
    // This test talks to the real secret service over the session bus, so without one it is
    // skipped and not failed.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "no session bus: run inside scripts/test-session";
    }
    // A random scope keeps this run's entry apart from those of other runs and from what the
    // desktop's user has stored.
    const QString scope = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto keyring = std::make_shared<InputCredentialStore>(
        std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(), scope), clock);
    // The session is first stored through a working library. The variable keyring keeps that
    // store, to look at the entry after the fixture has been given another one.
    credentialStore = keyring;
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    storeSession();

    // The random scope is part of the file name, so no installed library can match it and loading
    // has to fail.
    const std::string missing = "libsecret-not-installed-" + scope.toStdString() + ".so.0";
    // Uses the same scope as the working store: the entry is where this store would look, and the
    // missing library is the one thing in its way.
    credentialStore = std::make_shared<InputCredentialStore>(
        std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(missing), scope), clock);
    const LogCapture log;
    start();

    expectSignedOutForAnUnreadableKeyring();
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.platform.secret"));
    // A single warning for the whole start, even if the keyring is asked more than once, and it
    // names the library so that the cause can be found.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QString::fromStdString(missing))) << warnings.front().toStdString();

    // Read through the working store, which proves that the entry itself survived the start.
    const std::optional<InputCredentials> kept = keyring->load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, user);
    // The entry lies in the desktop's real keyring and not in a fake, so the test has to take it
    // out again.
    keyring->clear();
}

TEST_F(AccountSessionTest, ASessionThatCannotBeDeletedStillStartsSignedOutWithItsMessage)
{
    storeSession();
    // Set after the session was stored, or storing it would already fail. No guest flag is stored,
    // so the start takes the account for unknown and tries to delete the session; that is the
    // write which fails.
    keychain->failNextWrite = true;
    start();

    // The failed deletion does not let the user in: the account stays signed out and the problem
    // is told in the message.
    EXPECT_EQ(model->account()->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_EQ(model->message(), InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE")).userMessage());
}

// The account on its own, over a host that records what the account asks of it: the model's part
// in a sign-in and a sign-out is exactly these calls, in this order.
class AccountSessionAlone : public AppModelFixture
{
protected:
    // The services are shared with the fixture, so a test can look at the same settings,
    // translations and credential store that the account changes. Provider login and telemetry are
    // null, since the tests of this fixture end without needing them.
    AccountSessionAlone()
        : account(
              AccountSession::Services{
                  .settings = settings,
                  .clock = clock,
                  .translations = translations,
                  .providerLogin = nullptr,
                  .telemetry = nullptr,
                  .identity = std::make_shared<MacIdentity>(context(), credentialStore, settings),
                  .credentialStore = credentialStore,
                  .service = context(),
                  .session = {std::make_shared<InputAuthentication>(context(), credentialStore), credentialStore},
                  .storeRoot = storeRoot.path()},
              host)
    {
    }

    // Declared before the account, so it is built first and destroyed last; the account's
    // constructor is given this object.
    RecordingAccountHost host;
    AccountSession account;
};

TEST_F(AccountSessionAlone, ASignInAndASignOutTellTheHostInOrder)
{
    serveSignIn();
    QSignalSpy busy(&account, &AccountSession::accountBusyChanged);
    // Counts over the whole test: 1 after the sign-in and 2 after the sign-out.
    QSignalSpy users(&account, &AccountSession::userIDChanged);

    // No synchronisation replies are prepared, because the host just notes that it was asked to
    // synchronise.
    awaitTask(account.signInWithEmail(email, QStringLiteral("secret")));
    EXPECT_EQ(account.userID(), user);
    EXPECT_NE(account.repository(), nullptr);
    // The host was told to read the store of the user who has just signed in, not of an earlier
    // one.
    EXPECT_EQ(host.readFor, user);
    EXPECT_EQ(translations->userID(), user);
    // The order is part of the contract: old message and result are cleared first, the user is
    // published before the store is read, and the synchronisation comes before the final
    // "signedIn".
    EXPECT_EQ(host.calls,
              (QStringList{"message", "dropLastResult", "userPublished", "userStoreRead", "synchronise", "signedIn"}));
    EXPECT_EQ(busy.count(), 2) << "busy while signing in, then no longer";
    EXPECT_FALSE(account.accountBusy());
    EXPECT_EQ(users.count(), 1);
    EXPECT_EQ(host.message, std::nullopt);

    // Emptied so that the next list holds the calls of the sign-out alone.
    host.calls.clear();
    awaitTask(account.signOut());
    EXPECT_EQ(host.calls, (QStringList{"abandonDictation", "abandonDictation", "userPublished", "userLeft"}))
        << "the sign-out ends the dictation before it deletes the session, and the reset once more";
    EXPECT_EQ(account.userID(), std::nullopt);
    // The repository goes with the user, so no later call can reach the store of an account that
    // has left.
    EXPECT_EQ(account.repository(), nullptr);
    EXPECT_FALSE(sessionStored());
    EXPECT_FALSE(settings->contains(AccountSession::accountLabelKey.toString()));
    EXPECT_EQ(users.count(), 2);
}

// While the host runs a dictation, neither sign-in starts: nothing is asked of the service and the
// account never gets busy.
struct RefusedSignIn
{
    const char* name;
    // Starts one kind of sign-in on the given account, so that one test body can serve both.
    std::function<QCoro::Task<void>(AccountSession&)> signIn;
};

class AccountSessionDuringADictation : public AccountSessionAlone, public ::testing::WithParamInterface<RefusedSignIn>
{
};

TEST_P(AccountSessionDuringADictation, NoSignInStarts)
{
    // The login would be answered if it were sent, so the empty list of requests shows a refusal
    // by the account and not a failure of the service.
    serveSignIn();
    host.dictating = true;
    QSignalSpy busy(&account, &AccountSession::accountBusyChanged);

    awaitTask(GetParam().signIn(account));
    EXPECT_EQ(busy.count(), 0);
    // Not even the old message is cleared, which is the first thing a sign-in would otherwise ask
    // of the host.
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u',').toStdString();
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(account.userID(), std::nullopt);
}

// The provider case passes although no provider login was supplied, so the check for a running
// dictation has to come before that service is used.
INSTANTIATE_TEST_SUITE_P(
    SignIns, AccountSessionDuringADictation,
    ::testing::Values(
        RefusedSignIn{"email",
                      [](AccountSession& account) { return account.signInWithEmail(email, QStringLiteral("secret")); }},
        RefusedSignIn{"provider",
                      [](AccountSession& account) { return account.signInWithProvider(MacLoginProvider::google); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
