/*
 * Takes a TranslationModel through live sessions and checks what comes of them: rooms, service
 * requests, lines, subtitles and telemetry. A session goes from begin through the microphone
 * question, where its mode has one, to a new room and its token and start requests, and then runs.
 * The fixture keeps the rooms, and the scripted backend their engines and clients, so that tests
 * can inspect or disturb them from outside. Most of this happens on the event loop, so a test lets
 * events run, with reaches, run, runUntil or settle, before it checks a result.
 */
#include "translation/LiveSessionFlow.h"

#include "TranslationServiceFixture.h"
#include "service/MacClientTelemetry.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeSystemAudioSource.h"
#include "support/RealtimeResults.h"
#include "support/ScriptedRoomBackend.h"
#include "support/TranslationServicePaths.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/SystemAudioCapture.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <vector>

using namespace std::chrono_literals;

namespace {

const QString deniedMessage =
    QStringLiteral("Connect a microphone or turn it on in your desktop’s sound settings to begin.");

// A final sentence as the service publishes it on the channel.
QString resultText(qint64 sentence, qint64 begin, qint64 end, const QString& original)
{
    // The translation is made from the original, so a test that passes "two" can expect "übersetzt
    // two".
    return compactText(finalSentenceResult(sentence, begin, end, original, QStringLiteral("übersetzt ") + original));
}

// A model whose live sessions run through the real flow: real rooms on a scripted real-time
// backend, against the service's token, start and stop requests on FakeService, in virtual time.
class LiveSessionFlowTest : public TranslationServiceFixture
{
protected:
    void SetUp() override
    {
        TranslationServiceFixture::SetUp();
        telemetry->setEnabled(true);
        // The channel name given here is the one that tests must use when they fire messages at a
        // client.
        const QJsonObject token{{QStringLiteral("rtc_token"), QStringLiteral("r")},
                                {QStringLiteral("rtm_token"), QStringLiteral("m")},
                                {QStringLiteral("channel_name"), QStringLiteral("room-1")},
                                {QStringLiteral("uid"), 42}};
        service.on("GET", TranslationServicePaths::token, json(QJsonObject{{QStringLiteral("data"), token}}));
        service.on(
            "POST", TranslationServicePaths::start,
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t")}}}}));
        service.on("POST", TranslationServicePaths::stop, json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));

        const LiveTranslationRoom::Dependencies dependencies{
            .backend = backend,
            .makeCapture =
                [this] {
                    auto source = std::make_unique<FakeSystemAudioSource>();
                    // The pointer is noted before ownership passes to the capture. It is good only
                    // while that capture lives, though the number of entries still tells how many
                    // captures were made.
                    sources.push_back(source.get());
                    return std::make_unique<SystemAudioCapture>(std::move(source));
                },
            .service = context(),
            .authentication = authentication,
            .defaultAppId = QStringLiteral("0123456789abcdef0123456789abcdef"),
        };
        auto flow = std::make_shared<LiveSessionFlow>(
            [this, dependencies] {
                // Keeping each room here lets a test count the rooms and look at one after the
                // flow has let go of it.
                rooms.push_back(std::make_shared<LiveTranslationRoom>(dependencies));
                return rooms.back();
            },
            permission);
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = telemetry,
            .player = {},
            .preferences = {},
            .history = {},
            .historyFolder = {},
            .liveFlow = flow,
            .mediaFlow = {},
            .filePanels = {},
        });
        QObject::connect(model->presentation(), &TranslationPresentation::overlayUpdated, model.get(),
                         [this] { ++overlayChanges; });
        model->configure(user);
        model->setTarget(QStringLiteral("de"));
        // Configuring the model and setting its target may update the overlay too; counting from
        // here leaves only what the test itself brings about.
        overlayChanges = 0;
    }

    void TearDown() override
    {
        // The model goes first because its flow and callbacks refer to this fixture and its rooms.
        model.reset();
        rooms.clear();
    }

    bool reaches(TranslationModel::State state)
    {
        return runUntil([this, state] { return model->state() == state; });
    }

    // Serves the events already queued, for what must not happen; virtual time stands still.
    static void settle()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // When nothing is expected to happen there is no condition to wait for, so this serves
        // events for a fixed 100 ms of real time.
        while (!elapsed.hasExpired(100)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    QStringList telemetryKinds() const
    {
        // The kinds keep the order of the events, and comparing them with a list of one entry also
        // proves that no second event was recorded.
        QStringList kinds;
        for (const MacClientTelemetry::Event& event : telemetry->events()) {
            kinds << event.kind;
        }
        return kinds;
    }

    QJsonObject lastStartBody() const
    {
        // A resumed session sends a start request of its own, hence the last one. Without any
        // request the body is empty, and comparisons with expected values fail instead of
        // crashing.
        const auto sent = requestsTo(TranslationServicePaths::start);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }

    std::shared_ptr<FakeMicrophonePermission> permission = std::make_shared<FakeMicrophonePermission>();
    // Engines and clients are listed in the order the rooms ask for them, so after a resume client
    // 0 belongs to the first room and client 1 to the second.
    std::shared_ptr<ScriptedRoomBackend> backend = std::make_shared<ScriptedRoomBackend>();
    std::vector<std::shared_ptr<LiveTranslationRoom>> rooms;
    std::vector<FakeSystemAudioSource*> sources;
    std::shared_ptr<MacClientTelemetry> telemetry =
        std::make_shared<MacClientTelemetry>(MacClientTelemetry::Dependencies{
            .credentials = store,
            .context = context(),
            .session = {},
            .launchEnvironment = [] { return MacClientTelemetry::LaunchEnvironment{}; },
            .automaticallyFlush = false,
        });
    std::unique_ptr<TranslationModel> model;

    // The session side of the model, as a flow has it.
    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }
    int overlayChanges = 0;
};

// What a session of each live mode asks for, what its room publishes and whether the subtitles open.
struct ModeCase
{
    const char* name;
    TranslationMode mode;
    bool asksForMicrophone;
    // The value expected under "mode" in the body of the start request.
    const char* serviceMode;
    bool opensSubtitles;
};

class LiveSessionFlowMode : public LiveSessionFlowTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(LiveSessionFlowMode, AsksForTheMicrophoneBeforeTheRoomOnlyWhenItRecordsOne)
{
    const ModeCase& mode = GetParam();
    // The question now stays open until the test answers it. This is set for every mode, so a mode
    // that should not ask but does would get stuck before running.
    permission->asksUser = true;
    model->setSource(QStringLiteral("fr"));
    model->setSpeechSpeed(1.25);

    model->begin(mode.mode);

    if (mode.asksForMicrophone) {
        // The question is already open when begin returns, without any events having been served.
        ASSERT_TRUE(permission->questionOpen());
        settle();
        EXPECT_TRUE(rooms.empty()) << "no room while the question is open";
        EXPECT_EQ(model->state(), TranslationModel::State::preparing);
        permission->answer();
    }
    ASSERT_TRUE(reaches(TranslationModel::State::running));

    EXPECT_EQ(permission->requests, mode.asksForMicrophone ? 1 : 0);
    ASSERT_EQ(rooms.size(), 1U);
    EXPECT_EQ(host().live(), rooms.front());
    EXPECT_TRUE(model->startedAt().has_value());
    // Source, target and speed were set on the model before begin, so finding them here shows that
    // they travel through the flow and the room to the service.
    const QJsonObject body = lastStartBody();
    EXPECT_EQ(body.value(u"mode"), QLatin1String(mode.serviceMode));
    EXPECT_EQ(body.value(u"source_lang"), QStringLiteral("fr"));
    EXPECT_EQ(body.value(u"target_lang"), QStringLiteral("de"));
    EXPECT_EQ(body.value(u"tts_speed"), 1.25);
    // Only application audio takes its sound from a capture; the two microphone modes must not
    // make one.
    EXPECT_EQ(sources.size(), mode.mode == TranslationMode::systemAudio ? 1U : 0U);

    EXPECT_EQ(model->presentation()->overlayVisible(), mode.opensSubtitles);
    // Opening the subtitles counts as exactly one update, and a mode that keeps them closed must
    // cause none.
    EXPECT_EQ(overlayChanges, mode.opensSubtitles ? 1 : 0);
    EXPECT_EQ(model->automaticOverlayShown(), mode.opensSubtitles);
}

INSTANTIATE_TEST_SUITE_P(
    LiveModes, LiveSessionFlowMode,
    ::testing::Values(ModeCase{"microphone", TranslationMode::microphone, true, "asr", false},
                      ModeCase{"conversation", TranslationMode::conversation, true, "conversation_asr", false},
                      ModeCase{"systemAudio", TranslationMode::systemAudio, false, "device_audio_asr", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeniedCase
{
    const char* name;
    TranslationMode mode;
    // The question fails rather than answering no; the desktop would have said yes.
    bool unanswerable;
};

// A microphone the desktop keeps closed, or a question about it that cannot be answered, ends the
// session before any room exists.
class LiveSessionFlowDenied : public LiveSessionFlowTest, public ::testing::WithParamInterface<DeniedCase>
{
};

TEST_P(LiveSessionFlowDenied, FailsWithThePermissionMessageAndMakesNoRoom)
{
    // In the unanswerable cases the desktop would have allowed the microphone, so the failure can
    // only come from the question itself and not from a refusal.
    permission->authorized = GetParam().unanswerable;
    permission->unanswerable = GetParam().unanswerable;

    model->begin(GetParam().mode);

    ASSERT_TRUE(reaches(TranslationModel::State::failed));
    EXPECT_EQ(model->message(), deniedMessage);
    EXPECT_EQ(telemetryKinds(), QStringList{QStringLiteral("permission")});
    EXPECT_TRUE(rooms.empty());
    // The token is the first thing a room needs from the service, so no request for it confirms
    // that the session ended before that stage.
    EXPECT_TRUE(requestsTo(TranslationServicePaths::token).isEmpty());
    EXPECT_EQ(host().live(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MicrophoneModes, LiveSessionFlowDenied,
                         ::testing::Values(DeniedCase{"microphone", TranslationMode::microphone, false},
                                           DeniedCase{"conversation", TranslationMode::conversation, false},
                                           DeniedCase{"microphoneUnanswerable", TranslationMode::microphone, true},
                                           DeniedCase{"conversationUnanswerable", TranslationMode::conversation, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveSessionFlowTest, AnAnswerAfterAStopChangesNothing)
{
    permission->asksUser = true;
    model->begin(TranslationMode::microphone);
    ASSERT_TRUE(permission->questionOpen());

    // The argument decides where the session ends up: true leaves it paused, ready to go on, while
    // false, used in the interrupted starts below, leads to idle.
    run(model->stop(true));
    ASSERT_EQ(model->state(), TranslationModel::State::paused);

    // This answer grants the microphone. Had the stop not ended the waiting session, a room would
    // now be made and the state would leave paused.
    permission->answer();
    settle();

    EXPECT_EQ(model->state(), TranslationModel::State::paused);
    EXPECT_TRUE(rooms.empty());
    EXPECT_FALSE(model->message().has_value());
    EXPECT_TRUE(telemetry->events().isEmpty());

    // A denial that comes too late is as silent.
    permission->authorized = false;
    // Resuming asks for the microphone again, which gives the test a second open question to
    // answer too late.
    model->start();
    ASSERT_TRUE(permission->questionOpen());
    run(model->stop(true));
    permission->answer();
    settle();
    EXPECT_EQ(model->state(), TranslationModel::State::paused);
    EXPECT_FALSE(model->message().has_value());
    EXPECT_TRUE(telemetry->events().isEmpty());
}

// A stop that comes while the room is still coming up: the room ends, the flow's own end of it
// after its start leaves nothing behind, and the state is the stop's.
struct InterruptedStart
{
    const char* name;
    // Holds the room's start at this point until the stop came.
    bool holdAtJoin;
};

// Runs the same stop against two stages of the start: waiting for the channel join, and waiting
// for the service's reply to the start request.
class LiveSessionFlowInterrupted : public LiveSessionFlowTest, public ::testing::WithParamInterface<InterruptedStart>
{
};

TEST_P(LiveSessionFlowInterrupted, StopsTheRoomAgainAndLeavesTheStateAlone)
{
    if (GetParam().holdAtJoin) {
        // The engine joins but never confirms it, so the room cannot get past this point by
        // itself.
        backend->script.confirmsJoin = false;
    } else {
        FakeService::Reply slow =
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t")}}}});
        // The reply comes 300 ms late, well within the 600 ms for which the test serves events
        // after the stop.
        slow.delay = 300ms;
        service.on("POST", TranslationServicePaths::start, slow);
    }
    model->begin(TranslationMode::microphone);
    // Each case waits until the start has reached its holding point. A stop sent earlier might
    // come before there is a room to end.
    if (GetParam().holdAtJoin) {
        ASSERT_TRUE(runUntil([this] { return !backend->engines.empty() && backend->engines.front()->joined; }));
    } else {
        ASSERT_TRUE(runUntil([this] { return !requestsTo(TranslationServicePaths::start).isEmpty(); }));
    }
    // Confirms that the start is still under way, as the stop would otherwise meet a running
    // session and test something else.
    ASSERT_EQ(model->state(), TranslationModel::State::preparing);

    run(model->stop(false));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    // Long enough for a held start reply to come and the flow to end its room.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!elapsed.hasExpired(600)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_FALSE(model->message().has_value());
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_EQ(host().live(), nullptr);
    ASSERT_EQ(rooms.size(), 1U);
    // An empty channel shows that the room has let go of its session.
    EXPECT_TRUE(rooms.front()->channel().isEmpty());
    ASSERT_EQ(backend->engines.size(), 1U);
    EXPECT_TRUE(backend->engines.front()->destroyed);
    // Both the stop and the flow end this room, yet the channel must be left only once.
    EXPECT_EQ(backend->engines.front()->callsNamed(QStringLiteral("leaveChannel")).size(), 1);
    EXPECT_TRUE(backend->clients.front()->loggedOut);
    EXPECT_FALSE(requestsTo(TranslationServicePaths::stop).isEmpty()) << "the service heard of the end";
}

INSTANTIATE_TEST_SUITE_P(WhileStarting, LiveSessionFlowInterrupted,
                         ::testing::Values(InterruptedStart{"waitingForTheJoin", true},
                                           InterruptedStart{"waitingForTheServiceTask", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The service counts time and sentences from the start of each room, while a record runs across
// several. The model therefore shifts the times of a later room by what has already elapsed and
// puts the generation in front of the sentence number to keep line ids apart.
TEST_F(LiveSessionFlowTest, AResumedRecordContinuesItsTimeAxis)
{
    model->begin(TranslationMode::microphone);
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    const QUuid firstGeneration = model->generation();
    backend->clients.at(0)->fireMessage(QStringLiteral("room-1"), resultText(1, 500, 1500, QStringLiteral("one")));
    // Makes the first session 42.5 seconds long without waiting. The times of the sentence above
    // come from the message itself and do not depend on this clock.
    clock->advance(42500ms);
    run(model->stop(true));
    ASSERT_DOUBLE_EQ(model->elapsed(), 42.5);

    model->start();
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    // A resume makes a new room instead of reviving the old one, so the next message must go to
    // the second client.
    ASSERT_EQ(rooms.size(), 2U);
    backend->clients.at(1)->fireMessage(QStringLiteral("room-1"), resultText(1, 100, 900, QStringLiteral("two")));

    const QList<TranslationLine> lines = model->lines();
    ASSERT_EQ(lines.size(), 2);
    // Both rooms number their sentence 1; only the generation, in capitals and without braces,
    // tells the two lines apart.
    EXPECT_EQ(lines[0].id, firstGeneration.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(":1"));
    EXPECT_EQ(lines[0].start, 500);
    EXPECT_EQ(lines[0].original, QStringLiteral("one"));
    EXPECT_EQ(lines[1].id, model->generation().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(":1"));
    // 42500 ms from the first session plus the 100 ms of the message gives 42600, and the end at
    // 900 becomes 43400 in the same way.
    EXPECT_EQ(lines[1].start, 42600);
    EXPECT_EQ(lines[1].end, 43400);
    EXPECT_EQ(lines[1].original, QStringLiteral("two"));
    EXPECT_EQ(lines[1].translated, QStringLiteral("übersetzt two"));
}

// The count of overlay updates tells the story: 1 when the subtitles open by themselves, 2 when
// they are closed by hand, still 2 after a pause and a failure, and 3 when a new record opens
// them.
TEST_F(LiveSessionFlowTest, SubtitlesOpenByThemselvesOncePerApplicationAudioRecord)
{
    model->begin(TranslationMode::systemAudio);
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    ASSERT_TRUE(model->presentation()->overlayVisible());
    EXPECT_EQ(overlayChanges, 1);

    // Closed by hand, they stay closed while the same record runs on after a pause or a failure.
    model->presentation()->toggleOverlay();
    ASSERT_FALSE(model->presentation()->overlayVisible());
    // Kept for comparison: the record must stay the same through the pause and the failure, or the
    // closed subtitles below would prove nothing.
    const QUuid record = model->recordID();
    run(model->stop(true));
    model->start();
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    ASSERT_EQ(model->recordID(), record);
    EXPECT_FALSE(model->presentation()->overlayVisible());

    // The newest engine is the one of the resumed session; the first belongs to a room that has
    // already ended.
    backend->engines.back()->fireError(110);
    ASSERT_TRUE(reaches(TranslationModel::State::failed));
    model->start();
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    ASSERT_EQ(model->recordID(), record);
    EXPECT_FALSE(model->presentation()->overlayVisible());
    EXPECT_EQ(overlayChanges, 2) << "only the hand that closed them";

    // A new record opens them again.
    run(model->stop(true));
    // A different target language makes the next start begin a new record instead of continuing
    // the old one.
    model->setTarget(QStringLiteral("ja"));
    model->start();
    ASSERT_TRUE(reaches(TranslationModel::State::running));
    ASSERT_NE(model->recordID(), record);
    EXPECT_TRUE(model->presentation()->overlayVisible());
    EXPECT_EQ(overlayChanges, 3);
}

// How a room ends a session that has begun: a failure it reports, or a start that fails.
struct RoomFailure
{
    const char* name;
    // True when the session fails before it runs, false when a running room reports the failure.
    bool duringStart;
};

class LiveSessionFlowRoomFailure : public LiveSessionFlowTest, public ::testing::WithParamInterface<RoomFailure>
{
};

TEST_P(LiveSessionFlowRoomFailure, FailsTheSessionAndEndsTheRoom)
{
    if (GetParam().duringStart) {
        // Replaces the good token reply from the set-up with one that carries no tokens, so the
        // room cannot start. It has to be in place before begin.
        service.on("GET", TranslationServicePaths::token, json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    }
    model->begin(TranslationMode::conversation);
    if (!GetParam().duringStart) {
        ASSERT_TRUE(reaches(TranslationModel::State::running));
        backend->engines.front()->fireConnectionState(RtcEngine::connectionStateFailed);
    }

    ASSERT_TRUE(reaches(TranslationModel::State::failed));
    // Both kinds of failure reach the user as the same network message and are recorded once, as a
    // network event.
    EXPECT_EQ(model->message(), networkMessage);
    EXPECT_EQ(telemetryKinds(), QStringList{QStringLiteral("network")});
    // The route in the event follows from the mode that was running, here the conversation.
    EXPECT_EQ(telemetry->events().first().route, QStringLiteral("/translation/conversation"));
    EXPECT_EQ(host().live(), nullptr);
    // A start refused at the token never reached a running room, so only the other case has an
    // engine and a service task whose end can be checked.
    if (!GetParam().duringStart) {
        EXPECT_TRUE(backend->engines.front()->destroyed);
        // Exactly one stop request, so the failure ends the task on the service and does not do so
        // twice.
        EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, LiveSessionFlowRoomFailure,
                         ::testing::Values(RoomFailure{"reportedWhileRunning", false},
                                           RoomFailure{"startRefused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
