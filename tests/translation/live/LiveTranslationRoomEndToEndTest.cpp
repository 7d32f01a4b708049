// A live translation room on the real room page: the token the service hands out decides the channel
// the SDK joins and the messaging client logs in and subscribes to, result messages the messaging
// service delivers reach the room's owner, stop tells the service and leaves; application audio of
// the sound server reaches the custom track at the rate the service listens at.
#include "LiveRoomRig.h"

#include "platform/linux/PulseSystemAudioSource.h"
#include "support/LogCapture.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/SystemAudioCapture.h"

namespace {

using namespace live;

class LiveTranslationRoomEndToEnd : public LiveRoomRig
{
protected:
    void SetUp() override
    {
        LiveRoomRig::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        room = std::make_unique<LiveTranslationRoom>(LiveTranslationRoom::Dependencies{
            .backend = backend,
            .makeCapture =
                [] { return std::make_unique<SystemAudioCapture>(std::make_unique<PulseSystemAudioSource>()); },
            .service = context(),
            .authentication = authentication,
            .defaultAppId = defaultAppId,
        });
        room->onMessage = [this](const QJsonObject& message) { messages.append(message); };
        room->onFailure = [this](std::exception_ptr) { ++failures; };
    }

    void TearDown() override
    {
        if (room) {
            finish(room->stop());
            room.reset();
        }
    }

    QCoro::Task<void> starting(TranslationMode mode)
    {
        return room->start(user, mode, QStringLiteral("en"), QStringLiteral("de"), 1.0, false, false);
    }

    std::unique_ptr<LiveTranslationRoom> room;
    QList<QJsonObject> messages;
    int failures = 0;
};

TEST_F(LiveTranslationRoomEndToEnd, MicrophoneRoomJoinsTheTokensChannelHandsOnResultsAndLeavesAtStop)
{
    LogCapture logs;
    finish(starting(TranslationMode::microphone));
    ASSERT_TRUE(room->joined() && room->loggedIn() && room->subscribed());

    // The SDK got the channel, uid and tokens the service handed out, as call arguments.
    EXPECT_EQ(waitForCall(QStringLiteral("join")),
              array(R"(["join", "0123456789abcdef0123456789abcdef", "room-e2e-7", "rtc-secret-4711", 42])"));
    EXPECT_EQ(waitForCall(QStringLiteral("publish")), array(R"(["publish", ["microphone"]])"));
    EXPECT_EQ(waitForCall(QStringLiteral("RTM")), array(R"(["RTM", "0123456789abcdef0123456789abcdef", "42"])"));
    EXPECT_EQ(waitForCall(QStringLiteral("login")), array(R"(["login", {"token": "rtm-secret-0815"}])"));
    EXPECT_EQ(waitForCall(QStringLiteral("subscribe")), array(R"(["subscribe", "room-e2e-7", null])"));
    ASSERT_EQ(requestsTo(TranslationServicePaths::start).size(), 1);
    EXPECT_EQ(
        QJsonDocument::fromJson(requestsTo(TranslationServicePaths::start).first().body).object().value(u"channel_id"),
        channel);

    // A result on the room's channel reaches the owner; one on another channel does not.
    emitMessage(QStringLiteral("elsewhere"), QStringLiteral(R"({"seq": 0})"));
    emitMessage(channel, QStringLiteral(R"({"seq": 1, "text": "Hallo"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(messages, QList<QJsonObject>{QJsonDocument::fromJson(R"({"seq": 1, "text": "Hallo"})").object()});

    finish(room->stop());
    ASSERT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    const QJsonObject stopBody{{QStringLiteral("channel_id"), channel}};
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo(TranslationServicePaths::stop).first().body).object(), stopBody);
    EXPECT_EQ(waitForCall(QStringLiteral("leave")), array(R"(["leave"])"));
    EXPECT_EQ(waitForCall(QStringLiteral("logout")), array(R"(["logout"])"));
    EXPECT_EQ(failures, 0);

    // The page never left its own address, and no token reached a log line.
    EXPECT_EQ(backend->page()->url(), WebRoomBackend::homeUrl());
    QStringList logged;
    for (const LogCapture::Entry& entry : logs.entries()) {
        logged.append(entry.message);
    }
    expectNoTokenIn(logged);
}

TEST_F(LiveTranslationRoomEndToEnd, ApplicationAudioReachesTheCustomTrackAtSixteenThousandSamplesASecond)
{
    if (!PlayingTone::available()) {
        GTEST_SKIP() << "no sound server or paplay in this session";
    }
    PlayingTone tone;
    ASSERT_TRUE(tone.start(30));
    finish(starting(TranslationMode::systemAudio));
    ASSERT_GE(room->track(), 0);
    EXPECT_EQ(waitForCall(QStringLiteral("publish")), array(R"(["publish", ["custom"]])"));
    EXPECT_TRUE(callsNamed(QStringLiteral("createMicrophoneAudioTrack")).isEmpty());

    const std::optional<double> rate = customTrackRate(16000, 800);
    ASSERT_TRUE(rate) << "the tone never reached the custom track";
    RecordProperty("samplesPerSecond", std::to_string(*rate));
    EXPECT_NEAR(*rate, 16000, 800);

    finish(room->stop());
    EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    EXPECT_EQ(waitForCall(QStringLiteral("track.close")), array(R"(["track.close", "custom"])"));
    EXPECT_EQ(failures, 0);
}

} // namespace
