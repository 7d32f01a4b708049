#include "translation/TranslationModel.h"

#include "BuiltWebSockets.h"
#include "FakeTaskServer.h"
#include "TranslationServiceFixture.h"
#include "service/MacClientTelemetry.h"
#include "support/AwaitTask.h"
#include "support/DataHome.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedRoomBackend.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/SwitchedStartPermission.h"
#include "support/TranslationServicePaths.h"
#include "support/WritableProperties.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/MediaTranslationStream.h"
#include "translation/SystemAudioCapture.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationSessionHost.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A "result-generated" message for one sentence; a member left out when its argument is none.
QJsonObject result(std::optional<qint64> sentence, std::optional<qint64> begin, std::optional<qint64> end,
                   const QString& original, const QString& translated, bool final = true,
                   const QString& language = QStringLiteral("en"))
{
    QJsonObject transcription{{QStringLiteral("text"), original}};
    QJsonObject translation{{QStringLiteral("text"), translated}, {QStringLiteral("lang"), language}};
    if (sentence) {
        translation.insert(QStringLiteral("sentence_id"), *sentence);
    }
    if (begin) {
        translation.insert(QStringLiteral("begin_time"), *begin);
    }
    if (end) {
        translation.insert(QStringLiteral("end_time"), *end);
    }
    translation.insert(QStringLiteral("sentence_end"), final);
    return QJsonObject{
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), QStringLiteral("result-generated")}}},
        {QStringLiteral("payload"),
         QJsonObject{
             {QStringLiteral("output"), QJsonObject{{QStringLiteral("transcription"), transcription},
                                                    {QStringLiteral("translations"), QJsonArray{translation}}}}}},
    };
}

QJsonObject headerOnly(const QString& event, std::optional<QString> errorCode = std::nullopt)
{
    QJsonObject header{{QStringLiteral("event"), event}};
    if (errorCode) {
        header.insert(QStringLiteral("error_code"), *errorCode);
    }
    return QJsonObject{{QStringLiteral("header"), header}};
}

class TranslationModelTest : public TranslationServiceFixture
{
protected:
    void SetUp() override
    {
        TranslationServiceFixture::SetUp();
        telemetry->setEnabled(true);
        history->clock = clock;
        model = makeModel();
    }

    std::unique_ptr<TranslationModel> makeModel()
    {
        return std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = telemetry,
            .player = {},
            .preferences = {},
            .history = history,
            .historyFolder = dataHome(),
            .liveFlow = flow,
            .mediaFlow = flow,
            .filePanels = {},
        });
    }

    // Serves events, moving virtual time on to each sleeper's deadline, until `condition` holds.
    bool until(const std::function<bool()>& condition) { return runUntil(condition); }

    // Serves events while virtual time stands still, until `condition` holds; false after 15 s.
    static bool serve(const std::function<bool()>& condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.hasExpired(15000)) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Serves the events already queued, for what must not happen; virtual time stands still.
    static void settle()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        serve([&] { return elapsed.hasExpired(100); });
    }

    // Opens a session that reaches running: from the translation screen, or for media with a file.
    void running(TranslationMode mode = TranslationMode::microphone)
    {
        model->configure(user);
        if (mode == TranslationMode::media) {
            host().setMode(mode);
            host().setFileURL(QUrl::fromLocalFile(QStringLiteral("/films/talk.mp4")));
            model->start();
        } else {
            model->begin(mode);
        }
        ASSERT_EQ(model->state(), TranslationModel::State::running);
    }

    void deliver(const QJsonObject& message, qint64 offset = 0)
    {
        host().handleRealtimeMessage(message, model->generation(), QStringLiteral("P"), offset);
    }

    QStringList lineIds() const
    {
        QStringList ids;
        for (const TranslationLine& each : model->lines()) {
            ids << each.id;
        }
        return ids;
    }

    // Sessions connect through a real room on a scripted backend, against the service's token, start
    // and stop requests (the stop answered after `stopTakes`); results on the room's channel reach the
    // model as the live flow passes them.
    std::shared_ptr<ScriptedRoomBackend> scriptRoom(std::chrono::milliseconds stopTakes)
    {
        const QJsonObject token{{QStringLiteral("rtc_token"), QStringLiteral("r")},
                                {QStringLiteral("rtm_token"), QStringLiteral("m")},
                                {QStringLiteral("channel_name"), QStringLiteral("room-1")},
                                {QStringLiteral("uid"), 42}};
        service.on("GET", TranslationServicePaths::token, json(QJsonObject{{QStringLiteral("data"), token}}));
        service.on(
            "POST", TranslationServicePaths::start,
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t")}}}}));
        FakeService::Reply stopped = json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}});
        stopped.delay = stopTakes;
        service.on("POST", TranslationServicePaths::stop, stopped);
        auto backend = std::make_shared<ScriptedRoomBackend>();
        flow->prepare = [this, backend](TranslationSessionHost target,
                                        const TranslationSessionRun& run) -> QCoro::Task<void> {
            auto room = std::make_shared<LiveTranslationRoom>(LiveTranslationRoom::Dependencies{
                .backend = backend,
                .makeCapture = [] { return std::unique_ptr<SystemAudioCapture>(); },
                .service = context(),
                .authentication = authentication,
                .defaultAppId = QStringLiteral("0123456789abcdef0123456789abcdef"),
            });
            const QUuid generation = run.generation;
            room->onMessage = [target, generation](const QJsonObject& message) {
                if (target) {
                    target.handleRealtimeMessage(message, generation,
                                                 generation.toString(QUuid::WithoutBraces).toUpper(), 0);
                }
            };
            target.setLive(room);
            auto starting = room->start(run.userID, TranslationMode::microphone, target->source(), target->target(),
                                        1.0, false, false, run.cancel);
            co_await starting;
        };
        return backend;
    }

    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::shared_ptr<ScriptedTranslationHistory> history = std::make_shared<ScriptedTranslationHistory>();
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
};

// Refusals at start: the account comes first, then the languages; a start permission that says no
// refuses without a word.
struct TranslationModelTestRefusal
{
    const char* name;
    bool signedIn;
    const char* target;
    bool permitted;
    std::optional<QString> message;
};

class TranslationModelRefusal : public TranslationModelTest,
                                public ::testing::WithParamInterface<TranslationModelTestRefusal>
{
};

TEST_P(TranslationModelRefusal, LeavesTheModelIdle)
{
    model->configure(GetParam().signedIn ? std::optional<QUuid>(user) : std::nullopt);
    model->setTarget(QString::fromLatin1(GetParam().target));
    SwitchedStartPermission permission;
    permission.allowed = GetParam().permitted;
    model->setStartPermission(&permission);

    model->begin(TranslationMode::microphone);

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(model->message(), GetParam().message);
    EXPECT_TRUE(flow->runs.isEmpty());
    EXPECT_EQ(model->workspacePresented(), GetParam().permitted) << "the mode opens before start refuses";
    model->setStartPermission(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TranslationModelRefusal,
    ::testing::Values(TranslationModelTestRefusal{"sameLanguages", true, "en", true,
                                                  QStringLiteral("Choose two different languages.")},
                      TranslationModelTestRefusal{"signedOutFirst", false, "en", true,
                                                  QStringLiteral("Sign in to start translating.")},
                      TranslationModelTestRefusal{"notPermitted", true, "de", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A paused session resumes its record when nothing that defines it changed; a changed target
// commits the paused record and opens a new one.
struct Resumption
{
    const char* name;
    const char* targetBeforeResuming;
    bool resumes;
};

class TranslationModelResumption : public TranslationModelTest, public ::testing::WithParamInterface<Resumption>
{
};

TEST_P(TranslationModelResumption, KeepsOrReplacesTheOpenRecord)
{
    running();
    deliver(result(1, 0, 900, QStringLiteral("hello"), QStringLiteral("hallo")));
    clock->advance(5s);
    run(model->stop(true));
    ASSERT_EQ(model->state(), TranslationModel::State::paused);
    const QUuid record = model->recordID();
    const QList<TranslationLine> lines = model->lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(model->elapsed(), 5.0);
    ASSERT_EQ(model->records().size(), 1) << "the pause committed the record";

    model->setTarget(QString::fromLatin1(GetParam().targetBeforeResuming));
    model->start();

    ASSERT_EQ(model->state(), TranslationModel::State::running);
    EXPECT_EQ(flow->runs.size(), 2);
    if (GetParam().resumes) {
        EXPECT_EQ(model->recordID(), record);
        EXPECT_EQ(model->lines(), lines);
        EXPECT_DOUBLE_EQ(model->elapsed(), 5.0);
    } else {
        EXPECT_NE(model->recordID(), record);
        EXPECT_TRUE(model->lines().isEmpty());
        EXPECT_DOUBLE_EQ(model->elapsed(), 0.0);
        ASSERT_EQ(model->records().size(), 1);
        EXPECT_EQ(model->records().first().id, record);
        EXPECT_EQ(model->records().first().target, QStringLiteral("zh"));
    }
}

INSTANTIATE_TEST_SUITE_P(Pauses, TranslationModelResumption,
                         ::testing::Values(Resumption{"unchanged", "zh", true},
                                           Resumption{"changedTarget", "de", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationModelTest, AFinalStopShowsTheFinishedRecordAndRefusesStartUntilBegin)
{
    // A saved record of an earlier session.
    history->reading.records = {TranslationRecord{}};
    model->configure(user);
    ASSERT_TRUE(until([this] { return model->records().size() == 1; }));
    model->begin(TranslationMode::microphone);
    deliver(result(1, 0, 900, QStringLiteral("hello"), QStringLiteral("hallo")));
    deliver(result(2, 1000, 1800, QStringLiteral("unfinished"), QString(), false));
    const QUuid record = model->recordID();

    run(model->stop(false));

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_TRUE(model->sessionFinished());
    EXPECT_FALSE(model->workspacePresented());
    ASSERT_EQ(model->records().size(), 2);
    EXPECT_EQ(model->records().first().id, record);
    EXPECT_EQ(model->records().first().lines.size(), 1) << "only final lines are kept";
    EXPECT_EQ(model->viewedRecord(), model->records().first());
    ASSERT_FALSE(history->saves.isEmpty());
    EXPECT_EQ(history->saves.last().records, model->records()) << "saved before stop returned";

    model->start();
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(flow->runs.size(), 1);

    model->begin(TranslationMode::microphone);
    EXPECT_EQ(model->state(), TranslationModel::State::running);
    EXPECT_NE(model->recordID(), record);
    EXPECT_FALSE(model->viewedRecord().has_value());
}

TEST_F(TranslationModelTest, AFailureOfAReplacedGenerationChangesNothing)
{
    running();
    const QUuid replaced = model->generation();
    run(model->stop(true));
    const QList<TranslationRecord> records = model->records();

    model->fail(std::make_exception_ptr(TranslationServiceError::network()), replaced);
    settle();

    EXPECT_EQ(model->state(), TranslationModel::State::paused);
    EXPECT_FALSE(model->message().has_value());
    EXPECT_TRUE(telemetry->events().isEmpty());
    EXPECT_EQ(model->records(), records);
}

TEST_F(TranslationModelTest, AFailureWhileRunningCommitsAndLaterResumesTheRecord)
{
    running(TranslationMode::conversation);
    deliver(result(1, 0, 900, QStringLiteral("hello"), QStringLiteral("hallo")));
    const QUuid record = model->recordID();
    const TranslationServiceError error(QStringLiteral("The room closed."),
                                        TranslationServiceError::TelemetryKind::business);

    model->fail(std::make_exception_ptr(error), model->generation());

    EXPECT_EQ(model->message(), QStringLiteral("The room closed."));
    ASSERT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(telemetry->events().first().route, QStringLiteral("/translation/conversation"));
    ASSERT_TRUE(until([this] { return model->state() == TranslationModel::State::failed; }));
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records().first().id, record);
    EXPECT_EQ(model->records().first().lines.size(), 1);

    model->start();
    EXPECT_EQ(model->state(), TranslationModel::State::running);
    EXPECT_EQ(model->recordID(), record);
    EXPECT_EQ(model->lines().size(), 1);
    EXPECT_FALSE(model->message().has_value());
}

TEST_F(TranslationModelTest, ASessionFlowThatThrowsFailsItsOwnGenerationOnly)
{
    model->configure(user);
    flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
    model->begin(TranslationMode::microphone);
    ASSERT_EQ(model->state(), TranslationModel::State::preparing);

    // A stop while the flow connects: its late end changes nothing.
    run(model->stop(true));
    flow->hold.release();
    EXPECT_EQ(model->state(), TranslationModel::State::paused);

    flow->outcome = ScriptedTranslationFlow::Outcome::fails;
    flow->error = std::make_exception_ptr(TranslationServiceError(
        QStringLiteral("Connect a microphone or turn it on in your desktop’s sound settings to begin."),
        TranslationServiceError::TelemetryKind::permission));
    model->start();
    ASSERT_TRUE(until([this] { return model->state() == TranslationModel::State::failed; }));
    EXPECT_EQ(model->message(),
              QStringLiteral("Connect a microphone or turn it on in your desktop’s sound settings to begin."));
    EXPECT_EQ(telemetry->events().size(), 1);
}

// The floating window is a mini player exactly for a media file with a picture in the media mode; the
// signal follows every change of the answer, whichever of the three made it, and no other.
TEST_F(TranslationModelTest, UsesMiniPlayerOnlyForAMediaFileWithAPicture)
{
    QSignalSpy changes(model.get(), &TranslationModel::usesMiniPlayerChanged);
    const auto film = std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/tmp/film.mp4")));
    EXPECT_FALSE(model->usesMiniPlayer());
    host().setMediaHasVideo(true);
    host().setFileURL(film);
    EXPECT_FALSE(model->usesMiniPlayer()) << "not in the media mode";
    EXPECT_EQ(changes.size(), 0);

    host().setMode(TranslationMode::media);
    EXPECT_TRUE(model->usesMiniPlayer());
    EXPECT_EQ(changes.size(), 1);
    host().setMediaHasVideo(false);
    EXPECT_FALSE(model->usesMiniPlayer()) << "audio only";
    host().setMediaHasVideo(true);
    host().setFileURL(std::nullopt);
    EXPECT_FALSE(model->usesMiniPlayer()) << "no file";
    EXPECT_EQ(changes.size(), 4);
    host().setFileURL(film);
    host().setMode(TranslationMode::systemAudio);
    EXPECT_FALSE(model->usesMiniPlayer());
    EXPECT_EQ(changes.size(), 6);
    host().setMode(TranslationMode::conversation);
    EXPECT_EQ(changes.size(), 6);

    // The overlay hook, which the shell sizes its panel in, already reads the new answer.
    host().setMode(TranslationMode::media);
    host().setMediaHasVideo(false);
    std::optional<bool> seen;
    QObject::connect(model->presentation(), &TranslationPresentation::overlayUpdated, model.get(),
                     [&] { seen = model->usesMiniPlayer(); });
    host().setMediaHasVideo(true);
    EXPECT_EQ(seen, true);
}

// The session time is announced at every whole second of a running stretch and never while nothing
// runs; a pause keeps the time it reached.
TEST_F(TranslationModelTest, TheSessionTimeIsAnnouncedEverySecondOfRunning)
{
    running();
    QSignalSpy ticks(model.get(), &TranslationModel::sessionTimeChanged);
    clock->advance(999ms);
    settle();
    EXPECT_EQ(ticks.count(), 0);
    clock->advance(1ms);
    ASSERT_TRUE(serve([&] { return ticks.count() == 1; }));
    EXPECT_DOUBLE_EQ(model->sessionTime(), 1.0);
    clock->advance(2500ms);
    ASSERT_TRUE(serve([&] { return ticks.count() == 3; }));

    run(model->stop(true));
    ASSERT_EQ(model->state(), TranslationModel::State::paused);
    const double reached = model->sessionTime();
    EXPECT_GE(reached, 3.5);
    const int announced = int(ticks.count());
    clock->advance(10s);
    settle();
    EXPECT_EQ(ticks.count(), announced) << "nothing runs, nothing is announced";
    EXPECT_DOUBLE_EQ(model->sessionTime(), reached);
}

// What the start permission answers is published: startAllowedChanged fires exactly when the answer
// changes, as whoever set the permission tells the model to look again.
TEST_F(TranslationModelTest, StartAllowedFollowsTheSetPermission)
{
    QSignalSpy changed(model.get(), &TranslationModel::startAllowedChanged);
    EXPECT_TRUE(model->startAllowed()) << "no permission set lets sessions start";
    SwitchedStartPermission permission;
    model->setStartPermission(&permission);
    model->reconsiderStart();
    EXPECT_EQ(changed.count(), 0) << "the answer is the same";

    permission.allowed = false;
    EXPECT_FALSE(model->startAllowed());
    model->reconsiderStart();
    model->reconsiderStart();
    EXPECT_EQ(changed.count(), 1);

    permission.allowed = true;
    model->reconsiderStart();
    EXPECT_EQ(changed.count(), 2);
    model->setStartPermission(nullptr);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(model->startAllowed());
    permission.allowed = false;
    model->reconsiderStart();
    EXPECT_TRUE(model->startAllowed()) << "a permission taken back is no longer asked";
}

// Views write only the languages, the voice options and the volume; everything else they show is
// read-only and tells its changes.
TEST_F(TranslationModelTest, ViewsWriteOnlyTheLanguagesVoiceOptionsAndVolume)
{
    QStringList writable = writableProperties(TranslationModel::staticMetaObject);
    writable.sort();
    EXPECT_EQ(writable, (QStringList{QStringLiteral("source"), QStringLiteral("speak"), QStringLiteral("speechSpeed"),
                                     QStringLiteral("strongNoiseReduction"), QStringLiteral("target"),
                                     QStringLiteral("volume")}));
}

// How result messages become lines: ids, times, and which line a newer result replaces.
struct Merge
{
    const char* name;
    TranslationMode mode;
    QList<QJsonObject> messages;
    qint64 offset;
    QList<TranslationLine> expected;
};

class TranslationModelMerge : public TranslationModelTest, public ::testing::WithParamInterface<Merge>
{
};

TEST_P(TranslationModelMerge, BuildsTheTranscript)
{
    running(GetParam().mode);
    int changes = 0;
    QObject::connect(model.get(), &TranslationModel::linesChanged, [&] { ++changes; });
    for (const QJsonObject& message : GetParam().messages) {
        deliver(message, GetParam().offset);
    }
    EXPECT_EQ(model->lines(), GetParam().expected);
    EXPECT_LE(changes, int(GetParam().messages.size()));
}

TranslationLine built(const QString& id, qint64 start, qint64 end, const QString& original, const QString& translated,
                      bool final, const QString& language = QStringLiteral("en"))
{
    return TranslationLine{id, start, end, original, translated, language, final};
}

INSTANTIATE_TEST_SUITE_P(
    Results, TranslationModelMerge,
    ::testing::Values(
        Merge{"idFromTheStartWithoutSentenceId",
              TranslationMode::microphone,
              {result(std::nullopt, 500, 900, QStringLiteral("hi"), QStringLiteral("hallo"))},
              1000,
              {built(QStringLiteral("P:1500"), 1500, 1900, QStringLiteral("hi"), QStringLiteral("hallo"), true)}},
        Merge{"negativeStartClamped",
              TranslationMode::microphone,
              {result(7, -300, 0, QStringLiteral("hi"), QStringLiteral("hallo"))},
              0,
              {built(QStringLiteral("P:7"), 0, 0, QStringLiteral("hi"), QStringLiteral("hallo"), true)}},
        Merge{"finalNotReplacedByUnfinished",
              TranslationMode::microphone,
              {result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")),
               result(1, 0, 950, QStringLiteral("hi there"), QStringLiteral("hallo du"), false)},
              0,
              {built(QStringLiteral("P:1"), 0, 900, QStringLiteral("hi"), QStringLiteral("hallo"), true)}},
        Merge{"updateKeepsTextsItLacks",
              TranslationMode::microphone,
              {result(1, 0, 900, QStringLiteral("hi"), QString(), false),
               result(1, 0, 950, QString(), QStringLiteral("hallo"))},
              0,
              {built(QStringLiteral("P:1"), 0, 950, QStringLiteral("hi"), QStringLiteral("hallo"), true)}},
        Merge{"mediaSameStartAndLanguageReplaces",
              TranslationMode::media,
              {result(1, 2000, 2900, QStringLiteral("hi"), QStringLiteral("hallo")),
               result(9, 2000, 2800, QStringLiteral("hey"), QStringLiteral("hey du"))},
              0,
              {built(QStringLiteral("P:9"), 2000, 2800, QStringLiteral("hey"), QStringLiteral("hey du"), true)}},
        Merge{"liveSameStartGoesBeside",
              TranslationMode::microphone,
              {result(1, 2000, 2900, QStringLiteral("hi"), QStringLiteral("hallo")),
               result(9, 2000, 2800, QStringLiteral("hey"), QStringLiteral("hey du")),
               result(3, 100, 800, QStringLiteral("first"), QStringLiteral("erst"))},
              0,
              {built(QStringLiteral("P:3"), 100, 800, QStringLiteral("first"), QStringLiteral("erst"), true),
               built(QStringLiteral("P:1"), 2000, 2900, QStringLiteral("hi"), QStringLiteral("hallo"), true),
               built(QStringLiteral("P:9"), 2000, 2800, QStringLiteral("hey"), QStringLiteral("hey du"), true)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationModelTest, MessagesOfAnotherGenerationOrAnIdleModelChangeNothing)
{
    running();
    host().handleRealtimeMessage(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")), QUuid::createUuid(),
                                 QStringLiteral("P"), 0);
    EXPECT_TRUE(model->lines().isEmpty());
    run(model->stop(true));
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));
    EXPECT_TRUE(model->lines().isEmpty());
    EXPECT_EQ(clock->nextDeadline(), std::nullopt) << "no commit is pending";
}

TEST_F(TranslationModelTest, ResultsInQuickSuccessionCommitOnceASecondAfterTheLast)
{
    running();
    const Clock::Duration begun = clock->continuous();
    for (int i = 0; i < 5; ++i) {
        deliver(result(i, i * 200, i * 200 + 150, QStringLiteral("word"), QStringLiteral("Wort")));
        clock->advance(200ms);
        EXPECT_TRUE(model->records().isEmpty());
    }
    // The last result came at 0.8 s: nothing is committed until 1.8 s.
    clock->advance(799ms);
    EXPECT_TRUE(model->records().isEmpty());
    clock->advance(1ms);
    ASSERT_TRUE(until([this] { return history->saves.size() == 1; }));
    EXPECT_EQ(clock->continuous() - begun, 1800ms);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records().first().lines.size(), 5);

    // A message without any text still puts the commit off by a second.
    deliver(result(9, 5000, 5100, QString(), QString()));
    clock->advance(999ms);
    EXPECT_EQ(history->saves.size(), 1);
    clock->advance(1ms);
    ASSERT_TRUE(until([this] { return history->saves.size() == 2; }));
}

class TranslationModelFailureEvent
    : public TranslationModelTest,
      public ::testing::WithParamInterface<std::pair<const char*, std::optional<QString>>>
{
};

TEST_P(TranslationModelFailureEvent, FailsWithTheConnectionMessage)
{
    running();
    deliver(headerOnly(QString::fromLatin1(GetParam().first), GetParam().second));
    ASSERT_TRUE(until([this] { return model->state() == TranslationModel::State::failed; }));
    EXPECT_EQ(model->message(), networkMessage);
    ASSERT_EQ(telemetry->events().size(), 1);
    EXPECT_EQ(telemetry->events().first().kind, QStringLiteral("network"));
}

INSTANTIATE_TEST_SUITE_P(Events, TranslationModelFailureEvent,
                         ::testing::Values(std::pair{"task-failed", std::optional<QString>(QStringLiteral("E42"))},
                                           std::pair{"task-failed", std::optional<QString>()},
                                           std::pair{"authentication-failed",
                                                     std::optional<QString>(QStringLiteral("expired"))},
                                           std::pair{"message-failed", std::optional<QString>()}),
                         [](const auto& info) {
                             std::string name = info.param.first;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (info.param.second ? "_withCode" : "_withoutCode");
                         });

TEST_F(TranslationModelTest, TaskFinishedStopsALiveSession)
{
    running();
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));
    deliver(headerOnly(QStringLiteral("task-finished")));
    ASSERT_TRUE(until([this] { return model->sessionFinished(); }));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    ASSERT_TRUE(model->viewedRecord().has_value());
    EXPECT_EQ(model->viewedRecord()->lines.size(), 1);
}

TEST_F(TranslationModelTest, TaskFinishedInMediaOnlyMarksTheTranslationEnded)
{
    running(TranslationMode::media);

    deliver(headerOnly(QStringLiteral("task-finished")));
    settle();
    EXPECT_EQ(model->state(), TranslationModel::State::running) << "playback goes on";
    EXPECT_TRUE(model->mediaCompletion().translationEnded);
    EXPECT_EQ(flow->playbackEnds, 0);

    host().setMediaCompletion(MediaCompletion{true, false});
    deliver(headerOnly(QStringLiteral("task-finished")));
    EXPECT_EQ(flow->playbackEnds, 1) << "after the end of the playback the session finishes";

    // A media record is named after its file.
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));
    model->commitRecord();
    EXPECT_EQ(model->records().first().title, QStringLiteral("talk.mp4"));
}

// A stop waits for the history holding its record; an account change meanwhile takes the model
// over, and the stop that resumes afterwards leaves the new account's model alone.
TEST_F(TranslationModelTest, AStopOvertakenByAnAccountChangeEndsWithoutEffect)
{
    running();
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));
    history->hold = std::make_shared<HeldStep>();
    bool stopped = false;
    auto stopping = [](TranslationModel& model, bool& stopped) -> QCoro::Task<void> {
        auto stop = model.stop(false);
        co_await stop;
        stopped = true;
    };
    auto waiting = stopping(*model, stopped);
    ASSERT_TRUE(serve([this] { return history->hold->isWaiting(); }));
    EXPECT_EQ(model->state(), TranslationModel::State::stopping);
    EXPECT_FALSE(stopped) << "the history is not written yet";

    model->configure(QUuid::createUuid());
    history->hold->release();
    ASSERT_TRUE(stopped);

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_FALSE(model->sessionFinished());
    EXPECT_FALSE(model->viewedRecord().has_value());
    EXPECT_TRUE(model->records().isEmpty());
    ASSERT_FALSE(history->saves.isEmpty());
    for (const ScriptedTranslationHistory::Save& save : history->saves) {
        EXPECT_EQ(save.url, TranslationHistory::location(user, dataHome()))
            << "the record stays with the account it was collected for";
    }

    // The new account starts as a fresh one.
    history->hold.reset();
    model->begin(TranslationMode::microphone);
    EXPECT_EQ(model->state(), TranslationModel::State::running);
}

TEST_F(TranslationModelTest, ClosingAMediaWorkspaceLeavesFullScreenAndTheFile)
{
    running(TranslationMode::media);
    QStringList calls;
    QObject::connect(model->presentation(), &TranslationPresentation::fullScreenUpdated, model.get(),
                     [&] { calls << QStringLiteral("fullScreen"); });
    QObject::connect(model->presentation(), &TranslationPresentation::overlayUpdated, model.get(),
                     [&] { calls << QStringLiteral("overlay"); });
    model->presentation()->setFullScreen(true);
    host().setWorkspacePresented(true);
    host().setAudioTracks({MediaAudioTrack{}});
    host().setSelectedAudioTrack(0);
    calls.clear();

    run(model->closeWorkspace());

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("overlay"), QStringLiteral("fullScreen")}));
    EXPECT_FALSE(model->presentation()->fullScreenPresented());
    EXPECT_FALSE(model->fileURL().has_value());
    EXPECT_TRUE(model->audioTracks().isEmpty());
    EXPECT_FALSE(model->selectedAudioTrack().has_value());
    EXPECT_FALSE(model->workspacePresented());
    EXPECT_FALSE(model->sessionFinished()) << "a media session can start again";
}

TEST_F(TranslationModelTest, AnUnreadableHistoryIsNeverOverwritten)
{
    history->reading.unreadable = true;
    model->configure(user);
    EXPECT_EQ(model->message(), QStringLiteral("Unable to read saved translations. Your existing file has been kept."));
    EXPECT_TRUE(model->persistenceBlocked());
    model->begin(TranslationMode::microphone);
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));
    run(model->stop(false));
    EXPECT_EQ(model->records().size(), 1);
    EXPECT_TRUE(history->saves.isEmpty());

    history->reading = {{TranslationRecord{}}, false};
    model->configure(user);
    EXPECT_FALSE(model->persistenceBlocked());
    EXPECT_EQ(model->records(), history->reading.records);
}

// End to end: the session flow hands the model real rooms and streams.

TEST_F(TranslationModelTest, StopOfALiveSessionReturnsOnceTheServiceHeardOfIt)
{
    const auto backend = scriptRoom(200ms);
    model->configure(user);
    model->begin(TranslationMode::microphone);
    ASSERT_TRUE(until([this] { return model->state() == TranslationModel::State::running; }));
    ASSERT_EQ(backend->clients.size(), 1U);

    // A result that arrives on the room's channel becomes a line.
    backend->clients.at(0)->fireMessage(
        QStringLiteral("room-1"),
        QString::fromUtf8(QJsonDocument(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")))
                              .toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(until([this] { return model->lines().size() == 1; }));

    run(model->stop(false));
    EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1) << "stop returned after the service was told";
    EXPECT_TRUE(backend->engines.at(0)->destroyed);
    EXPECT_EQ(host().live(), nullptr);
    ASSERT_TRUE(model->viewedRecord().has_value());
    EXPECT_EQ(model->viewedRecord()->lines.size(), 1);
}

// A live stop waits for the service to hear of it; what the room passes on meanwhile still belongs to
// the session.
class TranslationModelLiveStop : public TranslationModelTest
{
protected:
    // A running live session whose stop has begun and waits for the service; gives that stop.
    QCoro::Task<void> stopping()
    {
        scriptRoom(300ms);
        model->configure(user);
        model->begin(TranslationMode::microphone);
        EXPECT_TRUE(until([this] { return model->state() == TranslationModel::State::running; }));
        generation = model->generation();
        auto stop = model->stop(false);
        EXPECT_EQ(model->state(), TranslationModel::State::stopping);
        return stop;
    }

    QUuid generation;
};

TEST_F(TranslationModelLiveStop, AResultArrivingDuringTheStopIsMerged)
{
    auto stop = stopping();
    host().handleRealtimeMessage(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")), generation,
                                 generation.toString(QUuid::WithoutBraces).toUpper(), 0);
    EXPECT_EQ(model->lines().size(), 1);

    awaitTask(std::move(stop));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    ASSERT_TRUE(model->viewedRecord().has_value());
    EXPECT_EQ(model->viewedRecord()->lines.size(), 1);
}

TEST_F(TranslationModelLiveStop, AFailureDuringTheStopIsIgnored)
{
    auto stop = stopping();
    model->fail(std::make_exception_ptr(TranslationServiceError::network()), generation);

    awaitTask(std::move(stop));
    settle();
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_FALSE(model->message().has_value());
    EXPECT_TRUE(telemetry->events().isEmpty());
}

TEST_F(TranslationModelTest, AnotherAccountMidSessionStopsTheRoomAndKeepsTheRecordForTheFirst)
{
    const auto backend = scriptRoom(0ms);
    model->configure(user);
    model->begin(TranslationMode::microphone);
    ASSERT_TRUE(until([this] { return model->state() == TranslationModel::State::running; }));
    deliver(result(1, 0, 900, QStringLiteral("hi"), QStringLiteral("hallo")));

    const QUuid other = QUuid::createUuid();
    model->configure(other);

    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(host().live(), nullptr);
    ASSERT_TRUE(until(
        [&] { return !requestsTo(TranslationServicePaths::stop).isEmpty() && backend->engines.at(0)->destroyed; }));
    ASSERT_TRUE(until([this] { return !history->saves.isEmpty(); }));
    EXPECT_EQ(history->saves.first().url, TranslationHistory::location(user, dataHome()));
    EXPECT_EQ(history->saves.first().records.first().lines.size(), 1);
    EXPECT_TRUE(model->records().isEmpty());
}

TEST_F(TranslationModelTest, StopOfAMediaSessionClosesTheStreamAsGoingAway)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("talk.m4a"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"),
                           QStringLiteral("20"), QStringLiteral("-c:a"), QStringLiteral("aac"), file}));
    FakeTaskServer server;
    flow->prepare = [this, &server](TranslationSessionHost target,
                                    const TranslationSessionRun& run) -> QCoro::Task<void> {
        HttpTransport::Options options;
        options.extraCertificateAuthorities = TestCertificates::shared().authority;
        auto stream = std::make_shared<MediaTranslationStream>(MediaTranslationStream::Dependencies{
            testServiceContext(server.base(), std::make_shared<HttpTransport>(options), clock), authentication,
            builtWebSockets()});
        target.setStream(stream);
        auto starting = stream->start(run.userID, *target->fileURL(), QUuid::createUuid(), target->source(),
                                      target->target(), 0, std::nullopt, run.cancel);
        co_await starting;
    };
    model->configure(user);
    host().setMode(TranslationMode::media);
    host().setFileURL(QUrl::fromLocalFile(file));
    model->start();
    // Virtual time stands still: the handshake's time limit must not pass while the real one runs.
    ASSERT_TRUE(serve([this] { return model->state() != TranslationModel::State::preparing; }));
    ASSERT_EQ(model->state(), TranslationModel::State::running) << model->message().value_or(QString()).toStdString();
    ASSERT_TRUE(serve([&] { return server.binaries() >= 1; }));

    awaitTask(model->stop(false));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(host().stream(), nullptr);
    ASSERT_TRUE(serve([&] { return server.disconnected; }));
    EXPECT_EQ(server.closeCode, QWebSocketProtocol::CloseCodeGoingAway);
    EXPECT_FALSE(model->sessionFinished()) << "a media session stays open for another start";
}

// A model made without a clock is refused at once rather than run on the system clock.
TEST(TranslationModelClock, AModelWithoutAClockIsRefused)
{
    EXPECT_THROW(TranslationModel(TranslationModel::Services{}), std::invalid_argument);
}

} // namespace
