/*
 * Runs the account functions of the model against a fake service: signing in and out,
 * synchronising, resolving a conflict, and password and code requests. A test registers the
 * replies its calls will need, starts the model, runs a task and then checks the model, the
 * settings, the stored session and the recorded requests together. Delayed replies keep one
 * operation open while a second is started, which is how the overlap tests get their timing. Where
 * work goes on after a task has returned, serveUntil() waits for the state instead.
 */
#include "support/AppModelFixture.h"

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/UserDefaults.h"
#include "core/UuidText.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using Reply = FakeService::Reply;

// Mixed case and a plus sign make any normalising visible: the label and the request bodies are
// compared with exactly this text, while the logs are searched without regard to case so that a
// lowercased copy is found as well.
const QString email = QStringLiteral("Ada.Lovelace+Dictation@Example.COM");

class AppModelAccount : public AppModelFixture
{
protected:
    // Signed out, with the account page shown.
    void startSignedOut()
    {
        serveSignIn();
        serveSync();
        start();
        ASSERT_EQ(model->page(), AppModel::Page::account);
    }

    // A missing key gives an invalid QVariant, so comparing the result with a stored text fails
    // for an absent value as well as for a different one.
    QVariant stored(QStringView key) const { return settings->value(key.toString()); }
};

TEST_F(AppModelAccount, EmailSignInOpensTheStoreSynchronisesAndShowsTranslationAndSignOutUndoesIt)
{
    startSignedOut();
    // Begins after start-up and lasts to the end of the test, so it covers both the sign-in and
    // the sign-out.
    const LogCapture logs;
    awaitTask(model->signInWithEmail(email, QStringLiteral("secret")));

    EXPECT_EQ(model->userID(), user);
    EXPECT_FALSE(model->accountBusy());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(stored(AppModel::accountLabelKey), QVariant(email));
    EXPECT_EQ(model->accountLabel(), email);
    EXPECT_EQ(UserDefaults::boolean(*settings, AppModel::accountIsGuestKey), false);
    EXPECT_TRUE(sessionStored());
    // The sign-in waited for its synchronisation and the capabilities.
    EXPECT_EQ(capabilityChecks(), 1);
    EXPECT_NE(model->cache().lastSynced, std::nullopt);

    awaitTask(model->signOut());
    EXPECT_EQ(model->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_FALSE(sessionStored());
    // The keys must be gone, not merely emptied, so contains() is asked instead of comparing
    // values.
    EXPECT_FALSE(settings->contains(AppModel::accountLabelKey.toString()));
    EXPECT_FALSE(settings->contains(AppModel::accountIsGuestKey.toString()));
    EXPECT_EQ(model->accountLabel(), QStringLiteral("Quibrel account"));
    EXPECT_EQ(model->cache().lastSynced, std::nullopt);

    // The address went to the identity service only, and to no log.
    for (const FakeService::Request& request : service.requests()) {
        // The login request is the one place where the address has to appear, so it is left out of
        // the search.
        if (request.path != u"/v1/identity/email/login") {
            EXPECT_FALSE(request.body.contains(email.toUtf8())) << request.path.toStdString();
        }
    }
    for (const LogCapture::Entry& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(email, Qt::CaseInsensitive)) << entry.message.toStdString();
    }
}

TEST_F(AppModelAccount, ASignOutDuringASignInIsIgnored)
{
    serveSync();
    start();
    serveSignIn();
    // The delayed snippets reply holds the synchronisation that the sign-in waits for, which
    // leaves time for the sign-out to arrive in the middle.
    Reply slow = Reply::json(itemsPage());
    slow.delay = std::chrono::milliseconds(200);
    service.on("GET", QStringLiteral("/v1/input-snippets"), slow);

    auto signingIn = model->signInWithEmail(email, QStringLiteral("secret"));
    // Without this the sign-out might run before or after the sign-in, and the test would say
    // nothing about the overlap.
    ASSERT_TRUE(model->accountBusy());
    // Returns while the sign-in is still pending. The checks below are those of an undisturbed
    // sign-in, so the call must leave no trace, neither at once nor afterwards.
    awaitTask(model->signOut());
    awaitTask(std::move(signingIn));

    EXPECT_EQ(model->userID(), user);
    EXPECT_TRUE(sessionStored());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
}

TEST_F(AppModelAccount, ARefusedSignInShowsTheIdentityErrorAndStaysSignedOut)
{
    start();
    // The reply carries a text of its own, "bad", so that the test can tell whether the service's
    // wording reaches the user.
    service.on("POST", QStringLiteral("/v1/identity/email/login"),
               Reply::json(R"({"code":"INVALID_CREDENTIALS","message":"bad"})", 401));
    QSignalSpy busy(model.get(), &AppModel::accountBusyChanged);

    awaitTask(model->signInWithEmail(email, QStringLiteral("wrong")));

    EXPECT_EQ(busy.count(), 2) << "busy while it ran, then no longer";
    EXPECT_FALSE(model->accountBusy());
    EXPECT_EQ(model->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    ASSERT_TRUE(model->message().has_value());
    EXPECT_FALSE(model->message()->isEmpty());
    EXPECT_FALSE(model->message()->contains(QStringLiteral("bad")));
    EXPECT_FALSE(settings->contains(AppModel::accountLabelKey.toString()));
    EXPECT_FALSE(sessionStored());
}

// A store that cannot be opened is shown as a dictation issue; the session and the defaults stay,
// so that the next start-up opens the store again.
TEST_F(AppModelAccount, AStoreThatCannotBeOpenedAtSignInIsRetriedByTheNextStartUp)
{
    startSignedOut();
    const QString userFolder = storeRoot.filePath(UuidText::format(user));
    // An ordinary file under the name of the user's folder keeps the store from being created
    // there. It has to stay on disk until the second start, so closing it is not enough to clear
    // the way.
    QFile blocker(userFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    awaitTask(model->signInWithEmail(email, QStringLiteral("secret")));

    // No user is set although the session below is stored: the user stands for an open store, not
    // for accepted credentials.
    EXPECT_EQ(model->userID(), std::nullopt);
    ASSERT_TRUE(session().inputIssue().has_value());
    EXPECT_EQ(model->page(), AppModel::Page::translation);
    EXPECT_FALSE(model->accountBusy());
    // Without a store there is nothing to synchronise, so the capabilities are not asked for
    // either.
    EXPECT_EQ(capabilityChecks(), 0);
    EXPECT_EQ(stored(AppModel::accountLabelKey), QVariant(email));
    EXPECT_TRUE(sessionStored());

    // The model goes first, then the obstacle, and a new model is started as at the next launch.
    // The settings and the session outlive it, so the user returns without signing in again.
    model.reset();
    ASSERT_TRUE(QFile::remove(userFolder));
    start();
    EXPECT_EQ(model->userID(), user);
    // Start-up begins this synchronisation by itself and no task is at hand to await, so the test
    // waits for its effects.
    EXPECT_TRUE(settle([this] { return capabilityChecks() == 1 && !model->syncBusy(); }));
}

TEST_F(AppModelAccount, ProviderSignInWithoutAWindowSaysSoAndNeverGetsBusy)
{
    start();
    QSignalSpy busy(model.get(), &AppModel::accountBusyChanged);

    awaitTask(model->signInWithProvider(MacLoginProvider::google));

    // The window is asked for once. With none to be had, the attempt ends in a message before the
    // busy flag is raised, hence no signal at all rather than a pair.
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(model->message(), QStringLiteral("Unable to start sign-in. Please try again later."));
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(model->userID(), std::nullopt);
}

TEST_F(AppModelAccount, ThreeRequestsDuringOneSynchronisationLeadToExactlyOneMoreRun)
{
    serveSync();
    Reply slow = Reply::json(itemsPage());
    slow.delay = std::chrono::milliseconds(300);
    // Registered after serveSync(), so that it takes the place of the ordinary dictionary reply.
    // The delay keeps the first run going while the other three requests come in.
    service.on("GET", QStringLiteral("/v1/input-dictionary"), slow);
    start();
    storeSession();
    openStore();

    auto first = model->refreshCapabilities();
    ASSERT_TRUE(model->syncBusy());
    // The returned tasks are dropped at once. The further run must therefore come from the model
    // remembering the request, not from a caller waiting for it, and three requests must merge
    // into one.
    for (int i = 0; i < 3; ++i) {
        auto again = model->refreshCapabilities();
        Q_UNUSED(again);
    }
    // Both conditions are needed: the count alone is reached while the second run is still going,
    // and an idle model alone could be seen too early.
    ASSERT_TRUE(serveUntil([this] { return capabilityChecks() == 2 && !model->syncBusy(); }));
    // Longer than the 300 ms reply, so that a third run would have had time to start and be
    // counted.
    QTest::qWait(400);
    EXPECT_EQ(capabilityChecks(), 2);
    EXPECT_EQ(requestCount("GET", QStringLiteral("/v1/input-dictionary")), 2);
    EXPECT_FALSE(model->syncBusy());
}

// Taking the cloud settings after a conflict drops the refused change and synchronises, as one
// synchronisation: a second reload meanwhile does nothing, and a sync asked for meanwhile runs after.
TEST_F(AppModelAccount, TakingTheCloudSettingsIsOneSynchronisation)
{
    serveSync();
    start();
    storeSession();
    openStore();
    // The synchronisation started by opening the store has to be over before the conflict is set
    // up, or its requests would blur the counts taken below.
    ASSERT_TRUE(serveUntil([this] { return !model->syncBusy(); }));
    service.on("PATCH", QStringLiteral("/v1/input-preferences"),
               Reply::json(R"({"code":"INPUT_REVISION_CONFLICT"})", 412));
    // The change is accepted locally and then refused by the service with status 412; the conflict
    // may appear after this task has ended, so the next line waits for it.
    awaitTask(model->setCustomPrompt(QStringLiteral("mine")));
    ASSERT_TRUE(serveUntil([this] { return model->hasSyncConflict() && !model->syncBusy(); }));
    // Both counts are taken after the conflict has settled, so that only the reload and what
    // follows it are measured.
    const qsizetype checks = capabilityChecks();
    const qsizetype reads = requestCount("GET", QStringLiteral("/v1/input-dictionary"));

    auto reload = model->reloadCache();
    EXPECT_TRUE(model->syncBusy());
    auto second = model->reloadCache();
    auto refresh = model->refreshCapabilities();
    Q_UNUSED(second);
    Q_UNUSED(refresh);
    // The reload reads the dictionary but does not ask for the capabilities, so one further check
    // marks the end of the sync that was queued behind it. Had the second reload run too, the
    // reads would have risen by three instead of two.
    ASSERT_TRUE(serveUntil([&] { return capabilityChecks() == checks + 1 && !model->syncBusy(); }));
    EXPECT_EQ(requestCount("GET", QStringLiteral("/v1/input-dictionary")), reads + 2) << "the reload, then the sync";
    EXPECT_FALSE(model->hasSyncConflict());
    EXPECT_NE(model->cache().preferences.preferences.customPrompt, QStringLiteral("mine"));
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(AppModelAccount, SigningOutDuringASynchronisationDropsItsResult)
{
    serveSync(false);
    Reply slow = Reply::json(itemsPage());
    slow.delay = std::chrono::milliseconds(300);
    service.on("GET", QStringLiteral("/v1/input-dictionary"), slow);
    // The account kind and the session are in place before start(), so the model opens the store
    // and begins synchronising on its own, as the assertions below confirm.
    settings->setValue(AppModel::accountIsGuestKey.toString(), false);
    storeSession();
    start();
    ASSERT_EQ(model->userID(), user);
    ASSERT_TRUE(model->syncBusy());

    awaitTask(model->signOut());
    // The sign-out does not wait for the running synchronisation. Checking before it has ended
    // would pass merely because its late result had not arrived yet.
    ASSERT_TRUE(serveUntil([this] { return !model->syncBusy(); }));
    EXPECT_EQ(model->message(), std::nullopt) << "the capabilities were for the user that left";
    EXPECT_EQ(model->cache().lastSynced, std::nullopt);
}

struct CapabilityCase
{
    const char* name;
    Reply reply;
    // The message afterwards; none: the earlier one stays.
    std::optional<QString> message;
};

class AppModelCapabilities : public AppModelAccount, public ::testing::WithParamInterface<CapabilityCase>
{
};

// An earlier message is set first, so that a reply which says nothing can be told from one which
// clears the message.
TEST_P(AppModelCapabilities, TheCapabilitiesDecideTheMessage)
{
    serveSync();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), GetParam().reply);
    start();
    storeSession();
    openStore();
    model->setMessage(QStringLiteral("earlier"));

    awaitTask(model->refreshCapabilities());
    EXPECT_EQ(model->message(), GetParam().message.value_or(QStringLiteral("earlier")));
    EXPECT_FALSE(model->syncBusy());
}

// A refusal without a reason gets the general text, one with a reason gets the text belonging to
// that code, and a failed request is worded from its error code in the same way. Only the enabled
// account leaves the earlier message alone.
INSTANTIATE_TEST_SUITE_P(
    Replies, AppModelCapabilities,
    ::testing::Values(
        CapabilityCase{"enabled", Reply::json(R"({"data":{"enabled":true}})"), std::nullopt},
        CapabilityCase{"notEnabled", Reply::json(R"({"data":{"enabled":false}})"),
                       QStringLiteral("Voice input is not enabled for this account yet.")},
        CapabilityCase{"notEnabledWithItsReason",
                       Reply::json(R"({"data":{"enabled":false,"availability_reason":"INPUT_UNAVAILABLE_FOR_USER"}})"),
                       InputFailure(QStringLiteral("INPUT_UNAVAILABLE_FOR_USER")).userMessage()},
        CapabilityCase{"requestFails", Reply::json(R"({"code":"INPUT_INTERNAL"})", 500),
                       InputFailure(QStringLiteral("INPUT_INTERNAL")).userMessage()}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed capabilities request leaves the copy shown as it was, even though the sync itself worked.
TEST_F(AppModelAccount, AFailedCapabilitiesRequestKeepsTheEarlierCache)
{
    serveSync();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), Reply::json(R"({"code":"INPUT_INTERNAL"})", 500));
    start();
    storeSession();
    openStore();
    awaitTask(model->refreshCapabilities());
    // No synchronisation has completed before this one, so the earlier copy has no time of its
    // own; a value here would mean that the new copy had been taken over.
    EXPECT_EQ(model->cache().lastSynced, std::nullopt);
}

// A password reset confirmed through the model: the service's verdict decides the answer and the
// message, and the model is busy exactly while the request runs.
struct ResetCase
{
    const char* name;
    Reply reply;
    bool confirmed;
    std::optional<QString> message;
};

class AppModelPasswordReset : public AppModelAccount, public ::testing::WithParamInterface<ResetCase>
{
};

// The spy counts two changes, up and down, so a flag that flickered during the request would be
// noticed even though it ends up false.
TEST_P(AppModelPasswordReset, TheServiceDecidesAndTheModelIsBusyMeanwhile)
{
    start();
    const QString path = QStringLiteral("/v1/identity/password/reset/confirm");
    service.on("POST", path, GetParam().reply);
    QSignalSpy busy(model.get(), &AppModel::accountBusyChanged);
    const LogCapture logs;

    auto confirming = model->confirmPasswordReset(email, QStringLiteral("123456"), QStringLiteral(" new secret "));
    // Checked before the task is awaited: the model must be busy as soon as the call returns, so
    // that a second account action cannot slip in.
    EXPECT_TRUE(model->accountBusy());
    EXPECT_EQ(awaitTask(std::move(confirming)), GetParam().confirmed);

    EXPECT_EQ(busy.count(), 2) << "busy while it ran, then no longer";
    EXPECT_FALSE(model->accountBusy());
    EXPECT_EQ(model->message(), GetParam().message);
    const auto sent = requestsTo("POST", path);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), email);
    EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
    EXPECT_EQ(body.value(QStringLiteral("new_password")).toString(), QStringLiteral(" new secret "))
        << "a password is sent exactly as typed";
    for (const LogCapture::Entry& entry : logs.entries()) {
        // Searched without the surrounding spaces, so that a trimmed copy of the password would be
        // found as well.
        EXPECT_FALSE(entry.message.contains(QStringLiteral("new secret"))) << entry.message.toStdString();
        EXPECT_FALSE(entry.message.contains(email, Qt::CaseInsensitive)) << entry.message.toStdString();
    }
}

// Status 429 with RATE_LIMITED has a text of its own, while INVALID_CODE falls back to the general
// sign-in text. A success leaves no message.
INSTANTIATE_TEST_SUITE_P(
    Replies, AppModelPasswordReset,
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
    // Chooses both the path and the method called, so the two always belong together: true asks
    // for a password reset, false for a sign-in code.
    bool reset;
    Reply reply;
    bool sent;
    std::optional<QString> message;
};

class AppModelCodeRequests : public AppModelAccount, public ::testing::WithParamInterface<CodeRequestCase>
{
};

TEST_P(AppModelCodeRequests, TheAddressGoesToTheServiceAndAFailureBecomesTheMessage)
{
    start();
    const QString path = GetParam().reset ? QStringLiteral("/v1/identity/password/reset/request")
                                          : QStringLiteral("/v1/identity/email/send-code");
    service.on("POST", path, GetParam().reply);
    QSignalSpy busy(model.get(), &AppModel::accountBusyChanged);

    auto requesting = GetParam().reset ? model->requestPasswordReset(email) : model->sendCode(email);
    EXPECT_EQ(awaitTask(std::move(requesting)), GetParam().sent);

    // Unlike confirmPasswordReset(), which raises and lowers the flag itself, these requests must
    // not touch it even when they fail.
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(model->message(), GetParam().message);
    const auto sent = requestsTo("POST", path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("email")).toString(), email);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AppModelCodeRequests,
    ::testing::Values(CodeRequestCase{"codeSent", false, Reply::json(R"({"data":{}})"), true, std::nullopt},
                      CodeRequestCase{"codeTooManyAttempts", false, Reply::json(R"({"code":"RATE_LIMITED"})", 429),
                                      false, QStringLiteral("Too many attempts. Please try again shortly.")},
                      CodeRequestCase{"resetRequested", true, Reply::json(R"({"data":{}})"), true, std::nullopt},
                      CodeRequestCase{"resetRefused", true, Reply::json(R"({"code":"UNKNOWN"})", 400), false,
                                      QStringLiteral("Unable to sign in. Check your details and connection.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelAccount, APasswordResetDuringASignInIsRefusedWithoutARequest)
{
    serveSync();
    start();
    serveSignIn();
    Reply slow = Reply::json(itemsPage());
    // Holds the sign-in open in its synchronisation for 200 ms, so that the reset is attempted
    // while the model is busy.
    slow.delay = std::chrono::milliseconds(200);
    service.on("GET", QStringLiteral("/v1/input-snippets"), slow);

    auto signingIn = model->signInWithEmail(email, QStringLiteral("secret"));
    ASSERT_TRUE(model->accountBusy());
    // The answer is false, as for a refusal by the service, but here it is given before anything
    // is sent; the request count below tells the two apart.
    EXPECT_FALSE(awaitTask(model->confirmPasswordReset(email, QStringLiteral("1"), QStringLiteral("new"))));
    // A refused call must not lower a flag it did not raise, or other account actions could start
    // in the middle of the sign-in.
    EXPECT_TRUE(model->accountBusy()) << "the sign-in still holds the model";
    awaitTask(std::move(signingIn));

    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/identity/password/reset/confirm")), 0);
    EXPECT_EQ(model->userID(), user);
}

} // namespace
