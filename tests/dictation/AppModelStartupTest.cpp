#include "support/AppModelFixture.h"

#include "core/InputCoding.h"
#include "core/InputCredentials.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/PreferencesResource.h"
#include "core/UuidText.h"
#include "dictation/GlobalShortcut.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "store/InputCredentialStore.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeKeychain.h"
#include "support/FakeLoginItemService.h"
#include "support/LogCapture.h"
#include "support/NamespacedKeychain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUuid>

namespace {

QByteArray envelope(const QJsonObject& data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

QByteArray emptyPage()
{
    return envelope({{QStringLiteral("items"), QJsonArray()},
                     {QStringLiteral("has_more"), false},
                     {QStringLiteral("revision"), 1}});
}

QJsonObject preferences(qint64 revision, const QString& prompt)
{
    PreferencesResource resource;
    resource.revision = revision;
    resource.preferences.customPrompt = prompt;
    return InputCoding::makeEncoder().encodeValue(resource).toObject();
}

} // namespace

class AppModelStartup : public AppModelFixture
{
protected:
    // The start of a user whose keyring could not be read: signed out, on the account page, told why.
    void expectSignedOutForAnUnreadableKeyring()
    {
        EXPECT_EQ(model->userID(), std::nullopt);
        EXPECT_EQ(model->page(), AppModel::Page::account);
        ASSERT_TRUE(model->message().has_value());
        EXPECT_TRUE(model->message()->contains(QStringLiteral("keyring could not be read")))
            << model->message()->toStdString();
    }

    // Replaces the defaults with a file holding exactly `lines`, as an earlier run left it.
    void writeDefaults(const QByteArray& lines)
    {
        const QString path = settings->fileName();
        settings.reset();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\n" + lines);
        file.close();
        settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
    }
};

TEST_F(AppModelStartup, WithoutDefaultsStartsSignedOutOnTheAccountPageWithTheTour)
{
    loginItem->current = LoginItemService::Status::enabled;
    start();

    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_TRUE(bar().showBar());
    EXPECT_EQ(session().shortcutChoice(), ShortcutChoice::controlOption);
    EXPECT_EQ(shortcut->choice(), ShortcutChoice::controlOption);
    ASSERT_EQ(model->productJourney(), ProductJourney{});
    EXPECT_FALSE(model->productJourney()->replay);
    EXPECT_EQ(model->userID(), std::nullopt);
    EXPECT_TRUE(model->launchAtLogin());
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    // The permissions were read and the shortcut watches the keyboard.
    EXPECT_TRUE(model->inputPermissionsReady());
    EXPECT_TRUE(keys->isRunning());
    // Reading the defaults wrote none of them back.
    settings->sync();
    EXPECT_FALSE(settings->contains(QStringLiteral("showBar")));
    EXPECT_FALSE(settings->contains(QStringLiteral("shortcut")));
}

// Completing the tour is remembered: the next start opens without it. The shell hears of it once.
TEST_F(AppModelStartup, CompletingTheTourStoresItAndClearsTheJourneyOnce)
{
    start();
    ASSERT_TRUE(model->productJourney().has_value());
    int journeyChanges = 0;
    QObject::connect(model.get(), &AppModel::productJourneyChanged, [&journeyChanges] { ++journeyChanges; });
    const int before = presentations;

    model->journeys()->completeProductJourney();
    EXPECT_EQ(model->productJourney(), std::nullopt);
    EXPECT_EQ(journeyChanges, 1);
    EXPECT_EQ(presentations, before + 1);
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), true);

    model.reset();
    start();
    EXPECT_EQ(model->productJourney(), std::nullopt);
}

struct StoredDefaults
{
    const char* name;
    QByteArray lines;
    bool showBar;
    ShortcutChoice choice;
};

class AppModelStoredDefaults : public AppModelStartup, public ::testing::WithParamInterface<StoredDefaults>
{
};

TEST_P(AppModelStoredDefaults, ReadsTheBarAndTheShortcutFromTheDefaults)
{
    writeDefaults(GetParam().lines);
    start();
    EXPECT_EQ(bar().showBar(), GetParam().showBar);
    EXPECT_EQ(session().shortcutChoice(), GetParam().choice);
    EXPECT_EQ(shortcut->choice(), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, AppModelStoredDefaults,
    ::testing::Values(StoredDefaults{"fn", "shortcut=fn\n", true, ShortcutChoice::fn},
                      StoredDefaults{"rightOption", "shortcut=rightOption\n", true, ShortcutChoice::rightOption},
                      StoredDefaults{"unknownShortcut", "shortcut=leftOption\n", true, ShortcutChoice::controlOption},
                      StoredDefaults{"barHidden", "showBar=false\n", false, ShortcutChoice::controlOption},
                      StoredDefaults{"barAsText", "showBar=yes\n", true, ShortcutChoice::controlOption},
                      StoredDefaults{"barAsNumber", "showBar=0\n", true, ShortcutChoice::controlOption}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelStartup, SettersStoreTheirValueAndReachTheShortcut)
{
    start();
    const int before = presentations;
    bar().setShowBar(false);
    session().setShortcutChoice(ShortcutChoice::rightOption);
    EXPECT_GT(presentations, before);
    EXPECT_EQ(shortcut->choice(), ShortcutChoice::rightOption);

    settings->sync();
    const QSettings stored(settings->fileName(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("showBar")).toString(), QStringLiteral("false"));
    EXPECT_EQ(stored.value(QStringLiteral("shortcut")).toString(), QStringLiteral("rightOption"));
}

struct RestoreCase
{
    const char* name;
    // The "accountIsGuest" line, if any, and whether the product tour was seen.
    QByteArray lines;
    bool restored;
    bool tour;
};

class AppModelSessionRestore : public AppModelStartup, public ::testing::WithParamInterface<RestoreCase>
{
};

// A stored session is restored only for an account known not to be a guest; any other is deleted,
// even with valid tokens, and the application opens on the account page.
TEST_P(AppModelSessionRestore, RestoresOnlyAKnownAccount)
{
    writeDefaults(GetParam().lines);
    storeSession();
    start();

    if (GetParam().restored) {
        EXPECT_EQ(model->userID(), user);
        EXPECT_EQ(model->page(), AppModel::Page::translation);
        EXPECT_TRUE(sessionStored());
    } else {
        EXPECT_EQ(model->userID(), std::nullopt);
        EXPECT_EQ(model->page(), AppModel::Page::account);
        EXPECT_FALSE(sessionStored());
    }
    EXPECT_EQ(model->productJourney().has_value(), GetParam().tour);
}

INSTANTIATE_TEST_SUITE_P(Sessions, AppModelSessionRestore,
                         ::testing::Values(RestoreCase{"guestUnknown", "", false, true},
                                           RestoreCase{"guest", "accountIsGuest=true\nproduct.guide.v1=true\n", false,
                                                       false},
                                           RestoreCase{"guestAsText", "accountIsGuest=no\n", false, true},
                                           RestoreCase{"account", "accountIsGuest=false\n", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelStartup, ARestoredSessionOpensTheUsersStoreAndSynchronises)
{
    service.on("GET", QStringLiteral("/v1/input-preferences"),
               FakeService::Reply::json(envelope(preferences(3, QStringLiteral("Be brief.")))));
    service.on("GET", QStringLiteral("/v1/input-dictionary"), FakeService::Reply::json(emptyPage()));
    service.on("GET", QStringLiteral("/v1/input-snippets"), FakeService::Reply::json(emptyPage()));
    service.on("GET", QStringLiteral("/v1/input-capabilities"),
               FakeService::Reply::json(envelope({{QStringLiteral("enabled"), false}})));
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    settings->setValue(AppModel::metricsKey(user), QByteArray(R"({"words":12,"sessions":3,"secondsSaved":4.5})"));
    storeSession();
    start();

    EXPECT_EQ(model->userID(), user);
    EXPECT_EQ(model->productivity(), (InputProductivity{12, 3, 4.5}));
    EXPECT_TRUE(QDir(storeRoot.filePath(UuidText::format(user))).exists());

    ASSERT_TRUE(settle([this] { return model->message().has_value(); }));
    EXPECT_FALSE(model->syncBusy());
    EXPECT_EQ(model->cache().preferences.preferences.customPrompt, QStringLiteral("Be brief."));
    EXPECT_EQ(*model->message(), QStringLiteral("Voice input is not enabled for this account yet."));
    QStringList asked;
    for (const FakeService::Request& request : service.requests()) {
        asked.append(QString::fromLatin1(request.method) + u' ' + request.path);
        EXPECT_TRUE(request.header("Authorization").startsWith("Bearer ")) << request.path.toStdString();
    }
    EXPECT_TRUE(asked.contains(QStringLiteral("GET /v1/input-preferences"))) << asked.join(u',').toStdString();
    EXPECT_EQ(asked.last(), QStringLiteral("GET /v1/input-capabilities"));
}

// A keyring that cannot be read says nothing about the session in it: nothing is deleted, and the
// user learns why the application starts signed out.
TEST_F(AppModelStartup, AnUnreadableKeyringIsNotTakenForASignedOutUser)
{
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    storeSession();
    keychain->available = false;
    start();

    expectSignedOutForAnUnreadableKeyring();

    keychain->available = true;
    EXPECT_TRUE(sessionStored());
}

// A desktop without libsecret is a keyring that cannot be read: the session stored in the session's
// real keyring stays there for a start that can read it, and the user learns why this one is signed
// out.
TEST_F(AppModelStartup, WithoutLibsecretTheStoredSessionIsKeptAsWithAnUnreadableKeyring)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "no session bus: run inside scripts/test-session";
    }
    const QString scope = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto keyring = std::make_shared<InputCredentialStore>(
        std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(), scope), clock);
    credentialStore = keyring;
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    storeSession();

    const std::string missing = "libsecret-not-installed-" + scope.toStdString() + ".so.0";
    credentialStore = std::make_shared<InputCredentialStore>(
        std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(missing), scope), clock);
    const LogCapture log;
    start();

    expectSignedOutForAnUnreadableKeyring();
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.platform.secret"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QString::fromStdString(missing))) << warnings.front().toStdString();

    const std::optional<InputCredentials> kept = keyring->load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, user);
    keyring->clear();
}

TEST_F(AppModelStartup, ASessionThatCannotBeDeletedStillStartsSignedOutWithItsMessage)
{
    storeSession();
    keychain->failNextWrite = true;
    start();

    EXPECT_EQ(model->userID(), std::nullopt);
    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_EQ(model->message(), InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE")).userMessage());
}
