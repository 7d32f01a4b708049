// The program's live rooms come from the web room plugin, loaded only when a live session first needs
// a room: the composition root of the program (ApplicationServices) with the plugin the build places
// beside the executable, or the one an install puts in its library folder, the room page running the
// stand-in of the vendor's SDKs and the service played by FakeService.
#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "core/TranslationServiceError.h"
#include "platform/linux/OnDemandRoomBackend.h"
#include "platform/linux/OnDemandWebSocketConnector.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "service/HttpTransport.h"
#include "shell/ApplicationServices.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/FakeService.h"
#include "support/LogCapture.h"
#include "support/NamespacedKeychain.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualClock.h"
#include "translation/TranslationModel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Whether Qt WebEngine is mapped into this process.
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Whether Qt WebSockets, which only a media stream's connection needs, is mapped into this process.
bool webSocketsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebSockets");
}

FakeService::Reply liveRoomPluginTestJson(const QJsonObject& object)
{
    return FakeService::Reply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class LiveRoomPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        service.on("GET", QStringLiteral("/v1/token/agora"),
                   liveRoomPluginTestJson(
                       QJsonObject{{QStringLiteral("data"), QJsonObject{
                                                                {QStringLiteral("rtc_token"), QStringLiteral("rtc-1")},
                                                                {QStringLiteral("rtm_token"), QStringLiteral("rtm-1")},
                                                                {QStringLiteral("channel_name"), QStringLiteral("c-7")},
                                                                {QStringLiteral("uid"), 42},
                                                                {QStringLiteral("app_id"), appId},
                                                            }}}));
        service.on("POST", QStringLiteral("/v1/translation/start"),
                   liveRoomPluginTestJson(QJsonObject{
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t-1")},
                                                            {QStringLiteral("expiration_in_seconds"), 3600}}}}));
        service.on("POST", QStringLiteral("/v1/translation/stop"),
                   liveRoomPluginTestJson(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    }

    void TearDown() override
    {
        if (translations) {
            awaitTask(translations->stop(false));
        }
    }

    // The program's services over `rooms`, their other plugins (the microphone's) from
    // `pluginFolders`, with a signed-in account whose live sessions start. The account's session lives
    // in the test session's real keyring under names of this test's own, so tests running at the same
    // time never sign each other out.
    void compose(std::shared_ptr<OnDemandRoomBackend> rooms,
                 const QStringList& pluginFolders = {QStringLiteral(QUIBREL_PLUGIN_DIR)})
    {
        this->rooms = rooms;
        const auto clock = Clock::system();
        services.emplace(ApplicationServices::make(
            testServiceContext(service.url(QStringLiteral("/v1")), std::make_shared<HttpTransport>(), clock),
            std::make_shared<QSettings>(home.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
            std::move(rooms), pluginFolders, nullptr,
            std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(),
                                                 QUuid::createUuid().toString(QUuid::WithoutBraces))));
        const QUuid user = QUuid::createUuid();
        const double now = clock->now().toSecsSinceEpoch();
        const QString access = unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}});
        services->credentialStore->save(
            InputCredentials(access, QStringLiteral("refresh"), now + 86400, now + 2 * 86400, user));
        translations = services->translations;
        translations->configure(user);
        translations->setSource(QStringLiteral("en"));
        translations->setTarget(QStringLiteral("de"));
    }

    // Starts a microphone session and waits until it runs or fails.
    void begin()
    {
        translations->begin(TranslationMode::microphone);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const TranslationModel::State state = translations->state();
                return state == TranslationModel::State::running || state == TranslationModel::State::failed;
            },
            60000));
    }

    static RoomBackendPlugin::Page fakeSdk()
    {
        return RoomBackendPlugin::Page{.scripts = {QStringLiteral(":/webroom-test/fake-sdk.js")}, .assets = {}};
    }

    const QString appId = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTemporaryDir home;
    FakeService service;
    std::shared_ptr<VirtualClock> roomClock = std::make_shared<VirtualClock>();
    std::shared_ptr<OnDemandRoomBackend> rooms;
    std::optional<AppModel::Services> services;
    std::shared_ptr<TranslationModel> translations;
};

using LiveRoomPluginX11 = LiveRoomPlugin;

TEST_F(LiveRoomPluginX11, WebEngineComesWithTheFirstLiveSessionAndThePageGoesAGracePeriodAfterTheLast)
{
    if (QGuiApplication::platformName() != u"xcb") {
        GTEST_SKIP() << "the room page runs on the test session's X11 display";
    }
    EXPECT_FALSE(webEngineMapped()) << "the test program itself must not link Qt WebEngine";
    EXPECT_FALSE(webSocketsMapped()) << "the test program itself must not link Qt WebSockets";
    compose(ApplicationServices::makeRooms(roomClock, {QStringLiteral(QUIBREL_PLUGIN_DIR)},
                                           ApplicationServices::roomPluginFile(), fakeSdk()));
    EXPECT_FALSE(webEngineMapped()) << "making the program's services loaded Qt WebEngine";
    EXPECT_FALSE(webSocketsMapped()) << "making the program's services loaded Qt WebSockets";
    EXPECT_FALSE(rooms->isLoaded());

    QSignalSpy pageLoaded(rooms.get(), &OnDemandRoomBackend::pageLoaded);
    begin();
    ASSERT_EQ(translations->state(), TranslationModel::State::running)
        << translations->message().value_or(QString()).toStdString();
    EXPECT_EQ(TranslationModel::statusText(translations->state()), u"Translating");
    EXPECT_TRUE(webEngineMapped());
    EXPECT_FALSE(webSocketsMapped()) << "a live session loaded Qt WebSockets, which only media streams use";
    EXPECT_TRUE(rooms->isLoaded());
    ASSERT_EQ(pageLoaded.count(), 1);
    EXPECT_TRUE(pageLoaded.first().at(0).toBool());

    awaitTask(translations->stop(false));
    EXPECT_EQ(translations->state(), TranslationModel::State::idle);
    // The last loan's end reaches the backend as a queued call, which starts the grace period's sleep
    // on the room clock (nothing else sleeps on it).
    ASSERT_TRUE(QTest::qWaitFor([&] { return roomClock->pendingSleepers() == 1; }));
    roomClock->advance(OnDemandRoomBackend::gracePeriod - 1s);
    EXPECT_TRUE(rooms->isLoaded());
    roomClock->advance(1s);
    EXPECT_FALSE(rooms->isLoaded()) << "the page outlived the grace period";

    // The next session loads the page again.
    begin();
    ASSERT_EQ(translations->state(), TranslationModel::State::running)
        << translations->message().value_or(QString()).toStdString();
    EXPECT_TRUE(rooms->isLoaded());
    EXPECT_EQ(pageLoaded.count(), 2);
}

TEST_F(LiveRoomPluginX11, TheInstalledProgramFindsThePluginInItsLibraryFolder)
{
    if (QGuiApplication::platformName() != u"xcb") {
        GTEST_SKIP() << "the room page runs on the test session's X11 display";
    }
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QUIBREL_BUILD_DIR),
                                            QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0);
    const QString program = prefix.filePath(QStringLiteral("bin/quibrel"));
    ASSERT_TRUE(QFile::exists(program));

    const QStringList installed = ApplicationServices::pluginFolders(QFileInfo(program).path());
    compose(ApplicationServices::makeRooms(roomClock, installed, ApplicationServices::roomPluginFile(), fakeSdk()),
            installed);
    begin();
    ASSERT_EQ(translations->state(), TranslationModel::State::running)
        << translations->message().value_or(QString()).toStdString();
    // The media stream's connections, as the composition root makes them from the same folders.
    OnDemandWebSocketConnector sockets(installed, QStringLiteral(QUIBREL_WEBSOCKET_PLUGIN_FILE));
    EXPECT_NE(sockets.connection({}, 1024), nullptr);
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = maps.readAll().split('\n');
    // The room's plugin, the audio input plugin that the microphone session's permission loaded, and
    // the WebSocket plugin.
    for (const QString& plugin :
         {ApplicationServices::roomPluginFile(), QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE),
          QStringLiteral(QUIBREL_WEBSOCKET_PLUGIN_FILE)}) {
        const bool fromInstall = std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
            return line.contains(QFile::encodeName(prefix.path())) && line.endsWith(QFile::encodeName(plugin));
        });
        EXPECT_TRUE(fromInstall) << plugin.toStdString() << " was not loaded from the install tree";
    }
}

TEST_F(LiveRoomPlugin, WithoutThePluginALiveSessionFailsWithTheNetworkMessageAndALogLine)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const bool mappedBefore = webEngineMapped();
    LogCapture log;
    compose(ApplicationServices::makeRooms(roomClock, {empty.path()}, ApplicationServices::roomPluginFile()));

    begin();
    EXPECT_EQ(translations->state(), TranslationModel::State::failed);
    EXPECT_EQ(translations->message(), TranslationServiceError::network().message);
    EXPECT_FALSE(log.messages(QStringLiteral("app.quibrel.platform.rooms")).isEmpty());
    EXPECT_EQ(webEngineMapped(), mappedBefore);
}

} // namespace
