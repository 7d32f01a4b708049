/*
 * Drives a LiveTranslationRoom through start, a running session and stop, with a scripted service,
 * engine, messaging client and audio source in place of real ones. A start goes through fixed
 * steps: the token reply, the engine and messaging client, join and login, the channel
 * subscription, then the request that starts the task, whose reply limits how long the session
 * lasts. The shared fixture scripts good replies for these steps, and a test spoils or delays one
 * of them before it calls start. What the room reports lands in lists on the fixture, while
 * requests and engine calls are read back from the fakes. Waiting is measured on the test clock,
 * so timeouts and session ends are checked to the millisecond.
 */
#include "translation/LiveTranslationRoom.h"

#include "TranslationServiceFixture.h"
#include "support/FakeSystemAudioSource.h"
#include "support/LogCapture.h"
#include "support/PostedEvents.h"
#include "support/ScriptedRoomBackend.h"
#include "support/TranslationServicePaths.h"
#include "translation/SystemAudioCapture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

const QString defaultAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
// The two tokens differ so that a swap between engine and messaging login shows up. The start
// failure test also searches the log for both texts.
const QString rtcToken = QStringLiteral("rtc-secret-4711");
const QString rtmToken = QStringLiteral("rtm-secret-0815");
const QString sessionEndedMessage = QStringLiteral("This session has ended. Start a new session to continue.");
const QString captureStoppedMessage = QStringLiteral("System audio capture stopped. Start again to continue.");

// A complete, valid token reply that bad cases are derived from by changing one key. It leaves out
// the optional app_id and rtm_uid, so a room started with it uses defaultAppId and the uid as
// text, "42".
QJsonObject tokenData()
{
    return QJsonObject{
        {QStringLiteral("rtc_token"), rtcToken},
        {QStringLiteral("rtm_token"), rtmToken},
        {QStringLiteral("channel_name"), QStringLiteral("room-1")},
        {QStringLiteral("uid"), 42},
    };
}

// duration_cast cuts toward zero, so a remainder below one millisecond would not show in a
// comparison made through this helper.
std::int64_t ms(Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// Base of every suite here. It owns the room under test and the scripted backend, and records what
// the room's callbacks deliver. The room is already built when a test body begins but not started,
// so scripts changed at the top of a test still take effect.
class LiveTranslationRoomTest : public TranslationServiceFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the replies scripted below and makeRoom rely on what it
        // provides.
        TranslationServiceFixture::SetUp();
        scriptToken(tokenData());
        // With 3600 seconds granted the session ends by itself after 3540, so a test that moves
        // the clock further than that must expect a failure report.
        scriptGrant(3600);
        service.on("POST", TranslationServicePaths::stop, json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
        room = makeRoom();
    }

    // The room goes while the backend and the lists its callbacks write to through the captured
    // fixture pointer still exist.
    void TearDown() override { room.reset(); }

    void scriptToken(const QJsonObject& data)
    {
        // Tests call this again after SetUp has scripted the default reply, and count on the later
        // one being served.
        service.on("GET", TranslationServicePaths::token, json(QJsonObject{{QStringLiteral("data"), data}}));
    }
    // Takes a raw JSON value so that a case can send text or a number. Undefined leaves the key
    // out altogether, which is how a reply without a grant is made.
    void scriptGrant(const QJsonValue& seconds)
    {
        QJsonObject data{{QStringLiteral("task_id"), QStringLiteral("task-1")}};
        if (!seconds.isUndefined()) {
            data.insert(QStringLiteral("expiration_in_seconds"), seconds);
        }
        service.on("POST", TranslationServicePaths::start, json(QJsonObject{{QStringLiteral("data"), data}}));
    }

    // Builds a room on the shared backend and wires its callbacks to the fixture's lists. SetUp
    // calls it once. A test that needs a second room calls it again, and both rooms then write to
    // the same lists and add to the same engines and clients.
    std::unique_ptr<LiveTranslationRoom> makeRoom()
    {
        auto made = std::make_unique<LiveTranslationRoom>(LiveTranslationRoom::Dependencies{
            .backend = backend,
            .makeCapture =
                [this] {
                    auto source = std::make_unique<FakeSystemAudioSource>();
                    // The plain pointer has to be taken before the next line moves the source into
                    // the capture. Neither vector owns anything: the capture owns the source and
                    // is itself handed to the room, so these pointers are good only as long as the
                    // room keeps its capture.
                    sources.push_back(source.get());
                    auto capture = std::make_unique<SystemAudioCapture>(std::move(source));
                    captures.push_back(capture.get());
                    return capture;
                },
            .service = context(),
            .authentication = authentication,
            .defaultAppId = defaultAppId,
        });
        made->onMessage = [this](const QJsonObject& message) { messages.append(message); };
        made->onFailure = [this](std::exception_ptr error) {
            // The three lists grow together, so index 0 in each describes the same report. The
            // thread is noted here, inside the callback, because it can't be told afterwards.
            failures.append(outcomeOf(error));
            failureKinds.append(errorKind(error));
            failureOnMainThread.append(QThread::currentThread() == qApp->thread());
        };
        return made;
    }

    // Rethrows the error because an exception_ptr can't be inspected in any other way. An error
    // that is no TranslationServiceError gives nullopt, which equals none of the kinds the tests
    // expect. The pointer must not be null, as rethrowing a null one is undefined.
    static std::optional<TranslationServiceError::TelemetryKind> errorKind(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const TranslationServiceError& failure) {
            return failure.telemetryKind;
        } catch (...) {
            return std::nullopt;
        }
    }

    // Starts a room with fixed languages and speed, the same "en", "de" and 1.5 that the mode test
    // looks for in the request. The returned task is already under way: several tests keep it,
    // wait for it to reach a certain step, act, and only then collect its outcome.
    QCoro::Task<void> starting(LiveTranslationRoom& target, TranslationMode mode = TranslationMode::microphone,
                               bool speaks = true, bool strong = false, CancellationToken cancel = {})
    {
        return target.start(user, mode, QStringLiteral("en"), QStringLiteral("de"), 1.5, speaks, strong,
                            std::move(cancel));
    }

    // The body of the latest "translation/start".
    QJsonObject startBody() const
    {
        const auto sent = requestsTo(TranslationServicePaths::start);
        // With no request sent this gives an empty object, so comparisons on its keys fail
        // normally instead of last() being called on an empty list.
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }

    // The index counts engines in the order they were made on the shared backend. Index 1 is
    // therefore the second start, whether it came from the same room or from another one.
    ScriptedRtcEngine& engine(std::size_t index = 0) { return *backend->engines.at(index); }
    ScriptedRtmClient& client(std::size_t index = 0) { return *backend->clients.at(index); }

    // Shared with the rooms, so a change to its script after makeRoom still reaches them.
    std::shared_ptr<ScriptedRoomBackend> backend = std::make_shared<ScriptedRoomBackend>();
    std::vector<FakeSystemAudioSource*> sources;
    std::vector<SystemAudioCapture*> captures;
    QList<QJsonObject> messages;
    QStringList failures;
    QList<std::optional<TranslationServiceError::TelemetryKind>> failureKinds;
    QList<bool> failureOnMainThread;
    // Declared after the lists and the backend, so it would also be destroyed before them if
    // TearDown had not reset it already.
    std::unique_ptr<LiveTranslationRoom> room;
};

// What a session asks of the service and the engine, by mode.
struct LiveTranslationRoomTestModeCase
{
    const char* name;
    TranslationMode mode;
    bool speaks;
    bool strongNoiseReduction;
    // Expected both as enable_tts in the request and as the engine's audio subscription. It isn't
    // the same as speaks: for application audio speaks is true and this is false.
    bool enableTts;
    const char* modeName;
    // The exact text the scripted engine records for the call, compared as a string.
    const char* noiseSuppression;
};

class LiveTranslationRoomMode : public LiveTranslationRoomTest,
                                public ::testing::WithParamInterface<LiveTranslationRoomTestModeCase>
{
};

// Runs one good start per mode and checks the three sides of it: the request body, the engine
// calls with the join options, and the messaging client.
TEST_P(LiveTranslationRoomMode, StartsTheTaskAndPublishesWhatTheModeHears)
{
    const LiveTranslationRoomTestModeCase& mode = GetParam();
    const bool applicationAudio = mode.mode == TranslationMode::systemAudio;

    run(starting(*room, mode.mode, mode.speaks, mode.strongNoiseReduction));

    const QJsonObject body = startBody();
    EXPECT_EQ(body.value(u"channel_id"), QStringLiteral("room-1"));
    EXPECT_EQ(body.value(u"source_lang"), QStringLiteral("en"));
    EXPECT_EQ(body.value(u"target_lang"), QStringLiteral("de"));
    EXPECT_EQ(body.value(u"use_vad"), false);
    EXPECT_EQ(body.value(u"enable_tts"), mode.enableTts);
    EXPECT_EQ(body.value(u"tts_speed"), 1.5);
    EXPECT_EQ(body.value(u"is_conversation_mode"), mode.mode == TranslationMode::conversation);
    EXPECT_EQ(body.value(u"mode"), QLatin1String(mode.modeName));
    EXPECT_TRUE(body.value(u"app_version").isString());
    EXPECT_TRUE(body.value(u"ios_version").toString().startsWith(u"macOS "));
    // The ten keys checked above are the whole body, so a key added to the request fails here
    // until it gets a check of its own.
    EXPECT_EQ(body.size(), 10);

    // The whole list is compared, so order matters and an extra call fails. The custom track has
    // to come before the join, because its id is part of the join options.
    QStringList expectedCalls{QStringLiteral("enableAudio"), QStringLiteral("disableVideo"),
                              QStringLiteral("setChannelProfile 1"), QStringLiteral("setClientRole 1"),
                              QLatin1String(mode.noiseSuppression)};
    if (applicationAudio) {
        expectedCalls << QStringLiteral("enableLocalAudio false") << QStringLiteral("createCustomAudioTrack 0");
    }
    expectedCalls << QStringLiteral("joinChannel room-1 42");
    EXPECT_EQ(engine().calls, expectedCalls);

    ASSERT_TRUE(engine().joined);
    EXPECT_EQ(engine().joined->token, rtcToken);
    const RtcEngine::ChannelMediaOptions& options = engine().joined->options;
    EXPECT_EQ(options.clientRoleType, 1);
    EXPECT_FALSE(options.publishCameraTrack);
    EXPECT_FALSE(options.autoSubscribeVideo);
    // Where the service doesn't speak there is no remote audio to hear, so the engine must not
    // subscribe to it.
    EXPECT_EQ(options.autoSubscribeAudio, mode.enableTts);
    EXPECT_EQ(options.publishMicrophoneTrack, !applicationAudio);
    EXPECT_EQ(options.publishCustomAudioTrack, applicationAudio);
    if (applicationAudio) {
        // The id the scripted engine gives to the custom track. The room passes it on in the join
        // options and keeps it for the frames it pushes and for destroying the track later.
        EXPECT_EQ(options.publishCustomAudioTrackId, 7);
        EXPECT_FALSE(engine().trackConfig.enableLocalPlayback);
        EXPECT_EQ(room->track(), 7);
        ASSERT_EQ(sources.size(), 1U);
        EXPECT_TRUE(sources[0]->capturing());
    } else {
        EXPECT_TRUE(sources.empty());
    }

    // The messaging login uses rtm_token, whereas the engine joined with rtc_token above.
    EXPECT_EQ(client().loginToken, rtmToken);
    EXPECT_EQ(client().subscriptions, QStringList{QStringLiteral("room-1")});
    EXPECT_TRUE(room->joined() && room->loggedIn() && room->subscribed());
    EXPECT_TRUE(failures.isEmpty());
}

// The last argument turns each case's name into the suffix of its test name, so names must be
// unique within a suite and made of letters, digits or underscores. The other suites do the same.
INSTANTIATE_TEST_SUITE_P(
    Modes, LiveTranslationRoomMode,
    ::testing::Values(LiveTranslationRoomTestModeCase{"MicrophoneSpoken", TranslationMode::microphone, true, false,
                                                      true, "asr", "setAINSMode true 0"},
                      LiveTranslationRoomTestModeCase{"MicrophoneStrongSilent", TranslationMode::microphone, false,
                                                      true, false, "asr", "setAINSMode true 1"},
                      LiveTranslationRoomTestModeCase{"Conversation", TranslationMode::conversation, true, false, true,
                                                      "conversation_asr", "setAINSMode true 0"},
                      // Speaking is on, yet the service must not talk over the program being translated.
                      LiveTranslationRoomTestModeCase{"ApplicationAudioSpoken", TranslationMode::systemAudio, true,
                                                      true, false, "device_audio_asr", "setAINSMode false 1"}),
    [](const ::testing::TestParamInfo<LiveTranslationRoomTestModeCase>& info) { return info.param.name; });

struct TokenCase
{
    const char* name;
    QJsonObject data;
    // Empty when start succeeds.
    QString outcome;
    // This and messagingUser are compared only when the start succeeds, so failing cases leave
    // both empty.
    QString appId;
    QString messagingUser;
};

class LiveTranslationRoomToken : public LiveTranslationRoomTest, public ::testing::WithParamInterface<TokenCase>
{
};

// Scripts one token reply and checks either that start fails with nothing set up, or which ids
// reach the engine and the messaging client.
TEST_P(LiveTranslationRoomToken, ReadsTheRoomTokenReply)
{
    const TokenCase& token = GetParam();
    scriptToken(token.data);

    EXPECT_EQ(outcomeOf(starting(*room)), token.outcome);

    if (!token.outcome.isEmpty()) {
        // Nothing was made, joined or started.
        EXPECT_TRUE(backend->engines.empty());
        EXPECT_TRUE(backend->clients.empty());
        EXPECT_TRUE(requestsTo(TranslationServicePaths::start).isEmpty());
        // After a failed start there is no engine or client, so the lookups below must not run.
        return;
    }
    EXPECT_EQ(engine().appId, token.appId);
    EXPECT_EQ(client().appId, token.appId);
    EXPECT_EQ(client().userId, token.messagingUser);
}

// Changes one key of the valid reply, or removes it when the value is undefined, so that a failing
// case has a single cause.
QJsonObject tokenWith(const QString& key, const QJsonValue& value)
{
    QJsonObject data = tokenData();
    if (value.isUndefined()) {
        data.remove(key);
    } else {
        data.insert(key, value);
    }
    return data;
}

QJsonObject tokenWithIds(const QJsonValue& appId, const QJsonValue& messagingUser)
{
    // Both ids are raw JSON values, which lets a case send numbers where the room expects text.
    QJsonObject data = tokenData();
    data.insert(QStringLiteral("app_id"), appId);
    data.insert(QStringLiteral("rtm_uid"), messagingUser);
    return data;
}

// The one message for an unusable token reply, a refused or unanswered start step and a lost
// connection. The suites below compare against it word for word.
const QString network = QStringLiteral("Unable to connect. Check your connection and try again.");

// Required fields are strict: uid must be a whole, non-negative JSON number, so "42", -1, 42.5 and
// a missing uid all fail, as does a token that is no text. The optional ids are lenient: app_id 5
// and rtm_uid 9 are no text, so the start goes on with defaultAppId and the uid 42 written as
// "42".
INSTANTIATE_TEST_SUITE_P(
    Replies, LiveTranslationRoomToken,
    ::testing::Values(
        TokenCase{"UidAsString", tokenWith(QStringLiteral("uid"), QStringLiteral("42")), network, {}, {}},
        TokenCase{"NegativeUid", tokenWith(QStringLiteral("uid"), -1), network, {}, {}},
        TokenCase{"FractionalUid", tokenWith(QStringLiteral("uid"), 42.5), network, {}, {}},
        TokenCase{"NoUid", tokenWith(QStringLiteral("uid"), QJsonValue::Undefined), network, {}, {}},
        TokenCase{"NoRtcToken", tokenWith(QStringLiteral("rtc_token"), QJsonValue::Undefined), network, {}, {}},
        TokenCase{"RtmTokenNotText", tokenWith(QStringLiteral("rtm_token"), 5), network, {}, {}},
        TokenCase{"NoChannel", tokenWith(QStringLiteral("channel_name"), QJsonValue::Undefined), network, {}, {}},
        TokenCase{"IdsFromTheDefaultAndTheUid", tokenData(), {}, defaultAppId, QStringLiteral("42")},
        TokenCase{"IdsNamedByTheService",
                  tokenWithIds(QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("listener-9")),
                  {},
                  QStringLiteral("fedcba9876543210fedcba9876543210"),
                  QStringLiteral("listener-9")},
        TokenCase{"IdsThatAreNoText", tokenWithIds(5, 9), {}, defaultAppId, QStringLiteral("42")}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

struct StartFailureCase
{
    const char* name;
    TranslationMode mode;
    // Run by the test after the room is built and before it starts. It changes a single setting of
    // the backend's script, so all other steps still succeed.
    std::function<void(ScriptedRoomBackend::Script&)> script;
    QString outcome;
    // Virtual time from the call of start to its failure.
    std::int64_t elapsedMilliseconds;
};

class LiveTranslationRoomStartFailure : public LiveTranslationRoomTest,
                                        public ::testing::WithParamInterface<StartFailureCase>
{
};

// Breaks one step and checks the message, the time it took, and that the task was never asked for.
TEST_P(LiveTranslationRoomStartFailure, FailsAtTheRightStepWithoutStartingTheTask)
{
    const StartFailureCase& failure = GetParam();
    failure.script(backend->script);
    // Has to exist before the start, since the log lines of interest are written while it runs.
    LogCapture logs;
    const Clock::Duration before = clock->continuous();

    EXPECT_EQ(outcomeOf(starting(*room, failure.mode)), failure.outcome);

    EXPECT_EQ(ms(clock->continuous() - before), failure.elapsedMilliseconds);
    EXPECT_TRUE(requestsTo(TranslationServicePaths::start).isEmpty());
    // By the time these steps fail the room has both tokens in hand, so neither may turn up in
    // what it logs.
    for (const LogCapture::Entry& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(rtcToken) || entry.message.contains(rtmToken))
            << entry.message.toStdString();
    }
}

// The short times follow from the same polling. A refused login is noticed at the first poll,
// after 100 ms. A refused subscription takes one poll for join and login and one for itself, 200
// ms. A refused join, a missing track or a client that can't be made fails before any sleep, at 0
// ms.
INSTANTIATE_TEST_SUITE_P(Steps, LiveTranslationRoomStartFailure,
                         ::testing::Values(
                             // Polled every 100 ms: the 200th sleep ends the wait.
                             StartFailureCase{"JoinNeverConfirmed", TranslationMode::microphone,
                                              [](auto& script) { script.confirmsJoin = false; }, network, 20'000},
                             StartFailureCase{"LoginNeverAnswered", TranslationMode::microphone,
                                              [](auto& script) { script.answersLogin = false; }, network, 20'000},
                             // The join and login take one poll, then the subscription gets its own 200.
                             StartFailureCase{"SubscriptionNeverAnswered", TranslationMode::microphone,
                                              [](auto& script) { script.answersSubscribe = false; }, network, 20'100},
                             StartFailureCase{"LoginRefused", TranslationMode::microphone,
                                              [](auto& script) { script.loginSucceeds = false; }, network, 100},
                             StartFailureCase{"SubscriptionRefused", TranslationMode::microphone,
                                              [](auto& script) { script.subscribeSucceeds = false; }, network, 200},
                             StartFailureCase{"JoinRefused", TranslationMode::microphone,
                                              [](auto& script) { script.joinResult = -17; }, network, 0},
                             StartFailureCase{"NoCustomTrack", TranslationMode::systemAudio,
                                              [](auto& script) { script.customTrackId = -3; }, network, 0},
                             StartFailureCase{"MessagingClientNotMade", TranslationMode::microphone,
                                              [](auto& script) {
                                                  // Unlike the other cases, the text of this error
                                                  // reaches the caller unchanged instead of being
                                                  // replaced by the connection message.
                                                  script.clientCreationError = std::make_exception_ptr(
                                                      std::runtime_error("messaging: invalid project"));
                                              },
                                              QStringLiteral("messaging: invalid project"), 0}),
                         [](const ::testing::TestParamInfo<StartFailureCase>& info) { return info.param.name; });

// The first room of a run loads the backend: that runs while the token is asked for, and the engine is
// made only once the backend is ready.
TEST_F(LiveTranslationRoomTest, TheBackendIsReadiedWhileTheTokenIsAskedForAndTheEngineMadeOnlyThen)
{
    bool tokenAskedMeanwhile = false;
    bool engineMadeMeanwhile = false;
    // Stands in for loading the backend. A coroutine lambda reads its captures through the closure
    // object, so the closure has to outlive the coroutine. The copy stored in the backend does,
    // and the flags it refers to last until the test ends.
    auto readiness = [&]() -> QCoro::Task<void> {
        // If the room asked for the token only after the backend was ready, this loop would never
        // end and neither would the start.
        while (requestsTo(TranslationServicePaths::token).isEmpty()) {
            auto waiting = clock->sleepFor(std::chrono::milliseconds(10));
            co_await std::move(waiting);
        }
        tokenAskedMeanwhile = true;
        // Read at the last moment before the backend counts as ready, so an engine made at any
        // time during the loading is noticed.
        engineMadeMeanwhile = !backend->engines.empty();
    };
    backend->readiness = readiness;

    run(starting(*room));

    EXPECT_EQ(backend->prepares, 1);
    EXPECT_TRUE(tokenAskedMeanwhile);
    EXPECT_FALSE(engineMadeMeanwhile);
    ASSERT_EQ(backend->engines.size(), 1u);
    EXPECT_TRUE(engine().joined);
}

TEST_F(LiveTranslationRoomTest, AStopWhileWaitingForTheJoinEndsTheStartWithinOnePoll)
{
    backend->script.confirmsJoin = false;
    QCoro::Task<void> start = starting(*room);
    // A pending sleeper means the start has reached its polling loop. Stopping earlier would test
    // a different step.
    ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pendingSleepers() > 0; }, 5000));
    clock->advance(1s);
    const Clock::Duration stoppedAt = clock->continuous();

    // Both tasks are now in flight. The start must end as cancelled by itself, within one poll
    // interval, and only then is the stop run to its end.
    QCoro::Task<void> stopping = room->stop();

    EXPECT_EQ(outcomeOf(std::move(start)), QStringLiteral("cancelled"));
    EXPECT_LE(clock->continuous() - stoppedAt, LiveTranslationRoom::confirmationPoll);
    run(std::move(stopping));
    EXPECT_TRUE(engine().destroyed);
    EXPECT_TRUE(requestsTo(TranslationServicePaths::start).isEmpty());
}

// Once the request is out, the service may have started the task even though the start is given up
// before the reply. The room therefore has to send a stop for the channel, or the task could go on
// without a listener.
TEST_F(LiveTranslationRoomTest, ACancelledStartTellsTheServiceToStopTheTaskItStarted)
{
    Reply slowStart = json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}});
    slowStart.delay = 300ms;
    service.on("POST", TranslationServicePaths::start, slowStart);
    CancellationSource cancel;
    QCoro::Task<void> start = starting(*room, TranslationMode::microphone, true, false, cancel.token());
    // Cancelling only after the request has arrived, with the reply held back for 300 ms, puts the
    // cancellation between the two.
    ASSERT_TRUE(runUntil([this] { return !requestsTo(TranslationServicePaths::start).isEmpty(); }));

    cancel.cancel();

    EXPECT_EQ(outcomeOf(std::move(start)), QStringLiteral("cancelled"));
    const auto stops = requestsTo(TranslationServicePaths::stop);
    // Checked as soon as the start's outcome is in, so the stop request has to go out before the
    // start finishes, not at some later time.
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(stops[0].body).object(),
              (QJsonObject{{QStringLiteral("channel_id"), QStringLiteral("room-1")}}));
}

struct GrantCase
{
    const char* name;
    QJsonValue expiration;
    // Counted from the end of a successful start.
    std::int64_t endsAfterSeconds;
};

class LiveTranslationRoomGrant : public LiveTranslationRoomTest, public ::testing::WithParamInterface<GrantCase>
{
};

TEST_P(LiveTranslationRoomGrant, EndsTheSessionBeforeTheGrantRunsOut)
{
    const GrantCase& grant = GetParam();
    scriptGrant(grant.expiration);
    run(starting(*room));
    // Read after the start, because the confirmation polls have already moved the clock by then.
    const Clock::Duration started = clock->continuous();

    // Goes to one millisecond before the expected end, where nothing may have happened, and then
    // exactly onto it. A timer that is early or late by a single millisecond fails.
    clock->advance(std::chrono::seconds(grant.endsAfterSeconds) - 1ms);
    EXPECT_TRUE(failures.isEmpty());
    clock->advance(1ms);

    EXPECT_EQ(failures, QStringList{sessionEndedMessage});
    EXPECT_EQ(failureKinds.value(0), TranslationServiceError::TelemetryKind::business);
    EXPECT_EQ(clock->continuous() - started, std::chrono::seconds(grant.endsAfterSeconds));
}

// The session ends 60 seconds before the grant does, but never sooner than 30 seconds after the
// start: 91 gives 31, 90 gives 30, and 45 would give -15 and is raised to 30. A grant that is
// missing or no number counts as 3600, hence 3540. The largest case is capped at 100 years of 365
// days, and its product needs the LL because 3,153,600,000 doesn't fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Grants, LiveTranslationRoomGrant,
                         ::testing::Values(GrantCase{"NoGrant", QJsonValue::Undefined, 3540},
                                           GrantCase{"GrantAsText", QStringLiteral("7200"), 3540},
                                           GrantCase{"Grant7200", 7200, 7140}, GrantCase{"Grant91", 91, 31},
                                           GrantCase{"Grant90", 90, 30}, GrantCase{"Grant45", 45, 30},
                                           GrantCase{"GrantZero", 0, 30},
                                           // A century and more is the whole session; the timer must not overflow.
                                           GrantCase{"GrantBeyondTheClock", 9.0e15, 100LL * 365 * 24 * 3600 - 60}),
                         [](const ::testing::TestParamInfo<GrantCase>& info) { return info.param.name; });

// A frame is 320 samples of two bytes, 640 bytes, which is 20 ms at 16000 Hz. The 1280 bytes
// arrive as 1000 and 280: the first piece gives one frame and leaves 360 bytes over, and the
// second fills these up to exactly 640 for the next frame.
TEST_F(LiveTranslationRoomTest, ApplicationAudioIsPushedIn20MillisecondFrames)
{
    run(starting(*room, TranslationMode::systemAudio));
    const std::int64_t startedAt = ms(clock->uptime());
    ASSERT_EQ(captures.size(), 1U);
    // Copied out because it is called again after stop, when the capture may be gone.
    const auto feed = captures[0]->onPCM;
    ASSERT_TRUE(feed);
    QByteArray pcm(1280, Qt::Uninitialized);
    for (int i = 0; i < pcm.size(); ++i) {
        // The pattern repeats every 256 bytes and 640 is no multiple of that, so the two frames
        // differ, and a shifted or repeated frame would be noticed.
        pcm[i] = static_cast<char>(i * 7);
    }

    // On a thread of its own, as the capture calls it.
    std::thread([&] { feed(pcm.first(1000)); }).join();
    ASSERT_EQ(engine().frames().size(), 1);
    // A long pause between the pieces. A frame stamped by the clock would show about 5000 ms here
    // instead of 20.
    clock->advance(5s);
    std::thread([&] { feed(pcm.sliced(1000, 280)); }).join();

    const QList<ScriptedRtcEngine::Frame> frames = engine().frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].data, pcm.first(640));
    EXPECT_EQ(frames[1].data, pcm.sliced(640, 640));
    for (const ScriptedRtcEngine::Frame& frame : frames) {
        EXPECT_EQ(frame.samplesPerChannel, 320);
        EXPECT_EQ(frame.sampleRate, 16000);
        EXPECT_EQ(frame.channels, 1);
        EXPECT_EQ(frame.trackId, 7);
    }
    // Timed by the samples sent, not by the clock.
    EXPECT_EQ(frames[0].timestamp, startedAt);
    // One frame of 320 samples later, which is 20 ms at 16000 samples per second.
    EXPECT_EQ(frames[1].timestamp, startedAt + 20);

    run(room->stop());
    // A full frame's worth, so it would be pushed at once if the room still took audio after stop.
    feed(QByteArray(640, '\0'));
    EXPECT_EQ(engine().frames().size(), 2);
}

TEST_F(LiveTranslationRoomTest, ACaptureThatStopsOnItsOwnEndsTheSessionAsRecoverable)
{
    run(starting(*room, TranslationMode::systemAudio));

    std::thread([this] { sources[0]->stopOnItsOwn(); }).join();

    // The capture reports from its own thread and the room passes that on to the main thread, so
    // the report arrives only once the event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{captureStoppedMessage});
    EXPECT_EQ(failureKinds.value(0), TranslationServiceError::TelemetryKind::recoverable_runtime);
    EXPECT_EQ(failureOnMainThread, QList<bool>{true});
}

TEST_F(LiveTranslationRoomTest, ACaptureFailureAfterStopIsDropped)
{
    run(starting(*room, TranslationMode::systemAudio));
    // Copied before stop, as captures[0] may point to nothing afterwards. Calling it late stands
    // for a capture thread that fails just as the session ends.
    const auto reportFailure = captures[0]->onFailure;
    ASSERT_TRUE(reportFailure);

    run(room->stop());
    std::thread([&] { reportFailure(std::make_exception_ptr(std::runtime_error("server gone"))); }).join();

    // Lets any report posted to the main thread arrive first. Without this the list would be empty
    // even if the room had passed the failure on.
    ASSERT_TRUE(servePostedEvents());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveTranslationRoomTest, StopTellsTheServiceBeforeLeavingAndEndsEverythingOnce)
{
    run(starting(*room, TranslationMode::systemAudio));
    Reply slowStop = json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}});
    // Keeps the stop request open so that the state in the middle of stopping can be looked at.
    slowStop.delay = 200ms;
    service.on("POST", TranslationServicePaths::stop, slowStop);
    // Drops the calls made by start, so the list below begins with the first call of stop.
    engine().calls.clear();

    QCoro::Task<void> stopping = room->stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !requestsTo(TranslationServicePaths::stop).isEmpty(); }, 5000));
    // The service hears of the end while the engine is silenced but still in the channel.
    EXPECT_EQ(engine().calls,
              (QStringList{QStringLiteral("muteLocalAudioStream true"), QStringLiteral("enableLocalAudio false"),
                           QStringLiteral("muteAllRemoteAudioStreams true")}));
    EXPECT_FALSE(sources[0]->capturing());
    run(std::move(stopping));

    // Skips the three silencing calls checked above. The track is released after leaving the
    // channel and before the engine that it belongs to is destroyed.
    EXPECT_EQ(engine().calls.mid(3),
              (QStringList{QStringLiteral("leaveChannel"), QStringLiteral("destroyCustomAudioTrack 7"),
                           QStringLiteral("destroy")}));
    EXPECT_TRUE(client().loggedOut);
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo(TranslationServicePaths::stop).first().body).object(),
              (QJsonObject{{QStringLiteral("channel_id"), QStringLiteral("room-1")}}));
    EXPECT_TRUE(room->channel().isEmpty());
    EXPECT_EQ(room->track(), -1);
    EXPECT_FALSE(room->joined() || room->loggedIn() || room->subscribed());

    // A second stop finds nothing to end, and the end timer is gone with the session.
    run(room->stop());
    EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    EXPECT_EQ(engine().callsNamed(QStringLiteral("destroy")).size(), 1);
    // Two hours is well past the 3540 seconds after which the default grant would have ended the
    // session, so a timer left running would have reported by now.
    clock->advance(2h);
    EXPECT_TRUE(failures.isEmpty());
}

// Both rooms share one backend, so the old room's second stop must act only on what it holds
// itself, which is nothing after the first. The single stop request counted below is from that
// first stop.
TEST_F(LiveTranslationRoomTest, AnOldRoomsStopSparesTheEngineOfANewerRoom)
{
    run(starting(*room));
    run(room->stop());
    std::unique_ptr<LiveTranslationRoom> newer = makeRoom();
    run(starting(*newer));

    run(room->stop());

    EXPECT_TRUE(engine(0).destroyed);
    EXPECT_FALSE(engine(1).destroyed);
    EXPECT_TRUE(engine(1).callsNamed(QStringLiteral("leaveChannel")).isEmpty());
    EXPECT_FALSE(client(1).loggedOut);
    EXPECT_TRUE(newer->joined() && newer->subscribed());
    EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    run(newer->stop());
}

TEST_F(LiveTranslationRoomTest, ReportsOfAnEndedSessionChangeNothingInTheNextOne)
{
    run(starting(*room));
    run(room->stop());
    // The new session must not get its join confirmed by itself, otherwise joined() would be true
    // anyway and a stale report could not be told from a real one.
    backend->script.confirmsJoin = false;
    QCoro::Task<void> restart = starting(*room);
    // Waits until the new start is polling, when the second engine exists and a report accepted by
    // mistake would have a session to disturb.
    ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pendingSleepers() > 0; }, 5000));

    // The old engine and client report on the same channel name as the new session.
    engine(0).fireJoined(QStringLiteral("room-1"));
    engine(0).fireError(110);
    engine(0).fireConnectionState(RtcEngine::connectionStateFailed);
    client(0).fireLinkState(RtmClient::linkStateFailed);
    client(0).fireMessage(QStringLiteral("room-1"), QStringLiteral(R"({"text":"stale"})"));

    EXPECT_FALSE(room->joined());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // The same report from the current engine is accepted, which shows that the room tells
    // sessions apart by their source and not by the channel name. It also lets the held start
    // finish.
    engine(1).fireJoined(QStringLiteral("room-1"));
    run(std::move(restart));
    EXPECT_TRUE(room->joined());
}

struct MessageCase
{
    const char* name;
    QString channel;
    // Empty for a payload that is no text. Such a case must have delivered set to false, since the
    // test reads the text of delivered ones.
    std::optional<QString> text;
    bool delivered;
};

class LiveTranslationRoomMessage : public LiveTranslationRoomTest, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(LiveTranslationRoomMessage, HandsOnOnlyJsonObjectsOfItsOwnChannel)
{
    const MessageCase& message = GetParam();
    run(starting(*room));

    client().fireMessage(message.channel, message.text);

    if (message.delivered) {
        EXPECT_EQ(messages, QList<QJsonObject>{QJsonDocument::fromJson(message.text->toUtf8()).object()});
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
    // A message that can't be used is dropped quietly and must not end the session.
    EXPECT_TRUE(failures.isEmpty());
}

// Valid JSON alone isn't enough: an array or a bare string parses but is no object. The text
// {type: final} doesn't parse at all, as its key and value lack quotes.
INSTANTIATE_TEST_SUITE_P(
    Messages, LiveTranslationRoomMessage,
    ::testing::Values(
        MessageCase{"ResultObject", QStringLiteral("room-1"), QStringLiteral(R"({"type":"final","text":"Hallo"})"),
                    true},
        MessageCase{"AnotherChannel", QStringLiteral("room-2"), QStringLiteral(R"({"type":"final"})"), false},
        MessageCase{"JsonArray", QStringLiteral("room-1"), QStringLiteral(R"([{"type":"final"}])"), false},
        MessageCase{"JsonString", QStringLiteral("room-1"), QStringLiteral(R"("final")"), false},
        MessageCase{"NoJson", QStringLiteral("room-1"), QStringLiteral("{type: final}"), false},
        MessageCase{"BinaryPayload", QStringLiteral("room-1"), std::nullopt, false}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

struct TransportEventCase
{
    const char* name;
    // Gets both fakes, so that engine and messaging events can share one table. Each case uses
    // only one of them.
    std::function<void(ScriptedRtcEngine&, ScriptedRtmClient&)> fire;
    bool endsTheSession;
};

class LiveTranslationRoomTransport : public LiveTranslationRoomTest,
                                     public ::testing::WithParamInterface<TransportEventCase>
{
};

// Fires one event into a running session. The list is read straight afterwards without waiting, so
// the room has to report within the call, and exactly once.
TEST_P(LiveTranslationRoomTransport, ReportsOnlyTheStatesAfterWhichTheSessionCannotGoOn)
{
    const TransportEventCase& event = GetParam();
    run(starting(*room));

    event.fire(engine(), client());

    EXPECT_EQ(failures, event.endsTheSession ? QStringList{network} : QStringList());
}

// States from which the transport may still recover are left alone. The numbers belong to two
// separate scales: connection state 4 is a reconnect and the session goes on, while link state 4
// is a suspended link and ends it.
INSTANTIATE_TEST_SUITE_P(
    Events, LiveTranslationRoomTransport,
    ::testing::Values(
        TransportEventCase{"EngineError", [](auto& engine, auto&) { engine.fireError(17); }, true},
        TransportEventCase{"Disconnected", [](auto& engine, auto&) { engine.fireConnectionState(1, 3); }, true},
        TransportEventCase{"ConnectionFailed", [](auto& engine, auto&) { engine.fireConnectionState(5, 8); }, true},
        TransportEventCase{"Reconnecting", [](auto& engine, auto&) { engine.fireConnectionState(4, 2); }, false},
        TransportEventCase{"Connecting", [](auto& engine, auto&) { engine.fireConnectionState(2, 0); }, false},
        TransportEventCase{"LinkSuspended", [](auto&, auto& client) { client.fireLinkState(4); }, true},
        TransportEventCase{"LinkFailed", [](auto&, auto& client) { client.fireLinkState(5); }, true},
        TransportEventCase{"LinkConnected", [](auto&, auto& client) { client.fireLinkState(3); }, false}),
    [](const ::testing::TestParamInfo<TransportEventCase>& info) { return info.param.name; });

} // namespace
