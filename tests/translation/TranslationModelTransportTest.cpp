// The media transport on a model whose file is open in a real player over a scripted engine, in
// virtual time: seeks, play and pause, track switches and the way back to the setup.
#include "translation/TranslationModel.h"

#include "support/DataHome.h"
#include "support/FakeMediaEngine.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/VirtualClock.h"
#include "support/VirtualTimeRunner.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaPlaybackError.h"
#include "translation/TranslationSessionHost.h"
#include "translation/VideoFrameSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

using State = TranslationModel::State;

// What the model held when a session started: where its stream would begin, with which track,
// for which record.
struct SessionStart
{
    // Seconds, read from the model before the preparation awaits anything, so it is where the
    // model wants the stream to begin and not where the engine ends up.
    double position = 0;
    std::optional<int> track;
    QUuid record;
};

// The text is built from the id, so two lines with different ids never compare equal. Each line
// lasts 900 from its start: "a" at 0 ends at 900 and "b" at 1000 ends at 1900, which keeps them
// apart.
TranslationLine translationModelTransportTestFinalLine(const QString& id, qint64 start)
{
    return TranslationLine{.id = id,
                           .start = start,
                           .end = start + 900,
                           .original = QStringLiteral("said ") + id,
                           .translated = QStringLiteral("gesagt ") + id,
                           .language = QStringLiteral("en"),
                           .final = true};
}

// Joins the real model and the real player with a scripted engine, flow and history that share one
// virtual clock. A start of the model reaches the flow, whose prepare hook comes back into
// prepareMedia here and drives the player. Tests then compare what the model says with what the
// player and the engine were told.
class TranslationModelTransportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = mediaFile(QStringLiteral("talk.mkv"));
        // The same 60 s that the model gets through setDuration and the player through openFile.
        // The three have to agree, since the seek past the end expects to land at 60.
        engines.script.durationMilliseconds = 60'000;
        player = std::make_shared<LocalMediaPlayer>(engines.factory(), clock,
                                                    [](QString, int, QString) -> QCoro::Task<QString> {
                                                        // The co_return below is never reached, but it makes
                                                        // the lambda a coroutine. The error therefore
                                                        // travels in the task and shows up where it is
                                                        // awaited, not at the call.
                                                        throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
                                                        co_return QString();
                                                    });
        player->videoSink()->setSurfaceVisible(true);
        // One scripted flow serves both the live and the media sessions, so flow->runs counts
        // every start whatever the mode. A test that expects no start would notice one of either
        // kind.
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = {},
            .player = player,
            .preferences = {},
            .history = history,
            .historyFolder = dataHome(),
            .liveFlow = flow,
            .mediaFlow = flow,
            .filePanels = {},
        });
        // The run arrives by reference, but prepareMedia takes both arguments by value. Its
        // coroutine frame then owns copies that last across its await.
        flow->prepare = [this](TranslationSessionHost target, const TranslationSessionRun& run) {
            return prepareMedia(target, run);
        };
        model->configure(user);
        // The media session is filled in by hand through the host instead of through a setup
        // dialog. Nothing starts here: the state is idle and flow->runs is empty until a test
        // starts a session.
        host().setMode(TranslationMode::media);
        host().setFileURL(file);
        host().setDuration(60);
        host().setAudioTracks(tracks());
        host().setSelectedAudioTrack(1);
        openFile();
    }

    void TearDown() override
    {
        // Steps a test held open end before the model goes.
        flow->hold.release();
        // Only the tests that hold a history write back set this, so it is null in the others.
        if (history->hold) {
            history->hold->release();
        }
        // Coroutines resumed by the releases get their turn while the model they work on still
        // exists.
        QCoreApplication::processEvents();
        model.reset();
    }

    // Opening for writing creates an empty file, and the QFile closes it on leaving the scope. No
    // content is needed because the engine is scripted.
    QUrl mediaFile(const QString& name)
    {
        QFile made(folder.filePath(name));
        made.open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(made.fileName());
    }

    // Opens the file in the player, as the first preparation of a session did.
    void openFile()
    {
        MediaInfo info;
        info.duration = 60;
        info.hasVideo = true;
        runInVirtualTime(player->open(file, info), *clock);
    }

    // From here the engine lands a second past each seek's target and the player waits the 2 s it
    // allows for settling, so that a seek stays in progress while virtual time passes.
    void slowSeeks()
    {
        engines.script.seekError = 1000;
        openFile();
    }

    // Ids count from 1 and the second value from 0, so mixing them up picks a wrong track. Tracks
    // 1 and 2 can be played and 3 cannot; the tests use 9 as an id that is not in the list.
    static QList<MediaAudioTrack> tracks()
    {
        return {MediaAudioTrack{1, 0, QStringLiteral("English"), true, false},
                MediaAudioTrack{2, 1, QStringLiteral("German"), true, false},
                MediaAudioTrack{3, 2, QStringLiteral("Commentary"), false, false}};
    }

    // What the media session's preparation does with a file that is already open: the selected
    // track applied at the model's position, then playback.
    QCoro::Task<void> prepareMedia(TranslationSessionHost target, TranslationSessionRun run)
    {
        // Recorded before the first await, so a start counts even if it is overtaken later.
        starts.append(SessionStart{target->position(), target->selectedAudioTrack(), target->recordID()});
        const QList<MediaAudioTrack> all = target->audioTracks();
        // The search runs over a local copy that lives in the coroutine frame, so the iterator
        // stays valid whatever happens to the model's list. The selected id has to be one of the
        // tracks: SetUp selects 1 and the tests move only to 2.
        const auto selected = std::find_if(all.cbegin(), all.cend(), [&](const MediaAudioTrack& track) {
            return track.id == target->selectedAudioTrack();
        });
        auto applying = player->selectAudioTrack(*selected, std::vector<MediaAudioTrack>(all.cbegin(), all.cend()),
                                                 target->position());
        co_await applying;
        // Applying the track can take a while, and a stop or another start may have taken the
        // model over by then. Playing regardless would leave the media running under a session
        // that has ended.
        if (ScriptedTranslationFlow::stillCurrent(target, run)) {
            player->play();
        }
    }

    // Asked for anew at each use, because the player can replace its engine when a file is loaded
    // again. The cast holds since the player's engines come from the fake factory.
    FakeMediaEngine* engine() const { return static_cast<FakeMediaEngine*>(player->engine()); }

    // Serves events and moves virtual time on to each sleeper's deadline until `condition` holds;
    // false when it does not within 10 s of real time.
    bool until(const std::function<bool()>& condition)
    {
        // Measured in real time, because virtual time runs on as fast as the loop turns and could
        // not end a wait that hangs.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.hasExpired(10'000)) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Checked again before the clock moves: the events just served may have fulfilled the
            // condition, and advancing now would carry the test past the moment it waited for.
            if (condition()) {
                break;
            }
            if (const auto next = clock->nextDeadline()) {
                // A deadline can already lie in the past; the lower bound of zero keeps the clock
                // from being asked to go backwards.
                clock->advance(std::max(*next - clock->continuous(), Clock::Duration::zero()));
            }
        }
        return true;
    }

    // Lets the media play on for a while of virtual time.
    void play(Clock::Duration span)
    {
        // Moves in steps of at most 10 ms with events served after each, so position reports and
        // timers interleave as they would in playback. A span of 2 s takes 200 steps; one of 25 ms
        // would take 10, 10 and 5.
        const Clock::Duration end = clock->continuous() + span;
        while (clock->continuous() < end) {
            clock->advance(std::min<Clock::Duration>(10ms, end - clock->continuous()));
            QCoreApplication::processEvents();
        }
    }

    void running()
    {
        model->start();
        // A failed assertion here leaves only this helper, and the calling test carries on. The
        // message that comes first is therefore the one to read.
        ASSERT_TRUE(until([this] { return model->state() == State::running; }));
        ASSERT_TRUE(player->isPlaying());
    }

    // Played for two seconds, then paused.
    void paused()
    {
        running();
        play(2s);
        // With true the stop ends in paused and keeps the session resumable; the failing-seek test
        // uses false, which ends in idle. Virtual time has to run meanwhile, or a step that sleeps
        // would not return.
        runInVirtualTime(model->stop(true), *clock);
        ASSERT_EQ(model->state(), State::paused);
    }

    QTemporaryDir folder;
    QUrl file;
    const QUuid user = QUuid::createUuid();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Built from the clock, so it has to stay declared after it.
    FakeMediaEngineFactory engines{clock};
    std::shared_ptr<LocalMediaPlayer> player;
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::shared_ptr<ScriptedTranslationHistory> history = std::make_shared<ScriptedTranslationHistory>();
    std::unique_ptr<TranslationModel> model;

    // The session side of the model, as a flow has it.
    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }
    // One entry for each media preparation, in order: starts[0] is the first start and starts[1]
    // the one after a resume, a seek or a track switch.
    QList<SessionStart> starts;
};

// The player's state as the media views show it, without the player: playingChanged and
// volumeChanged fire exactly when their values change, and the video surface is the player's.
TEST_F(TranslationModelTransportTest, PublishesThePlayersStateForTheViews)
{
    EXPECT_EQ(model->videoSurface(), player->videoSink());
    QList<bool> playing;
    // Stores the value read at each signal, so a signal without a change shows up as a repeated
    // value.
    QObject::connect(model.get(), &TranslationModel::playingChanged, model.get(), [&] { playing << model->playing(); });
    QSignalSpy volume(model.get(), &TranslationModel::volumeChanged);

    model->togglePlayback();
    ASSERT_TRUE(until([this] { return model->state() == State::running && model->playing(); }));
    model->togglePlayback();
    ASSERT_TRUE(until([this] { return model->state() == State::paused && !model->playing(); }));
    // The exact number is left open, since the player may stop and go more than once on the way.
    // What counts is the alternation checked below.
    ASSERT_GE(playing.size(), 2);
    for (qsizetype i = 0; i < playing.size(); ++i) {
        // Playback begins as off, so the even signals must say true and the odd ones false. A list
        // of true, true, false fails at index 1.
        EXPECT_EQ(playing[i], i % 2 == 0) << "signal " << i << " told no change";
    }
    EXPECT_FALSE(playing.last());

    model->setVolume(0.5);
    // The second call sets the value already held and must not signal, which is why the count
    // below is 1 and not 2.
    model->setVolume(0.5);
    EXPECT_EQ(model->volume(), 0.5);
    EXPECT_EQ(volume.count(), 1);
    model->setVolume(0);
    EXPECT_EQ(volume.count(), 2);
    // The new volume must have reached the player too, not just the model's own property.
    EXPECT_EQ(player->volume(), 0);
}

// A seek while paused lands within the media and starts nothing; the next play resumes the same
// record there, in a new start of the session.
struct SeekTarget
{
    const char* name;
    double seconds;
    // Where the seek is expected to end, in seconds: the requested time held within 0 and the
    // duration, so -5 gives 0, 12.5 stays and 75 gives 60.
    double lands;
};

class TranslationModelSeekTarget : public TranslationModelTransportTest, public testing::WithParamInterface<SeekTarget>
{
};

TEST_P(TranslationModelSeekTarget, MovesThePausedPositionAndThePlayResumesThere)
{
    paused();
    const QUuid record = model->recordID();

    model->seek(GetParam().seconds);
    ASSERT_TRUE(until([this] { return !model->seeking(); }));

    EXPECT_EQ(model->state(), State::paused);
    // The engine counts whole milliseconds, so 12.5 s must arrive as 12500. The check is exact
    // because it looks at the request; the positions read afterwards get a tolerance.
    EXPECT_EQ(engine()->seeks.last(), static_cast<std::int64_t>(GetParam().lands * 1000));
    EXPECT_NEAR(model->position(), GetParam().lands, 0.3);
    // The single run is the one that paused() started.
    EXPECT_EQ(flow->runs.size(), 1) << "a paused session stays paused";
    EXPECT_FALSE(player->isPlaying());

    model->togglePlayback();
    ASSERT_TRUE(until([this] { return model->state() == State::running; }));
    ASSERT_EQ(starts.size(), 2);
    // The second start must read the position the seek left, not the 2 s where the pause happened.
    EXPECT_NEAR(starts[1].position, GetParam().lands, 0.3);
    EXPECT_EQ(starts[1].record, record);
    EXPECT_EQ(model->recordID(), record);
}

INSTANTIATE_TEST_SUITE_P(Times, TranslationModelSeekTarget,
                         testing::Values(SeekTarget{"beforeTheStart", -5, 0}, SeekTarget{"inside", 12.5, 12.5},
                                         SeekTarget{"beyondTheEnd", 75, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationModelTransportTest, ASeekWhileRunningPausesSeeksAndStartsAgainOnTheSameRecord)
{
    running();
    play(2s);
    const QUuid record = model->recordID();
    // Collects the state at each signal, so the order of the steps can be checked and not just the
    // final state.
    QList<State> states;
    QObject::connect(model.get(), &TranslationModel::stateChanged, model.get(), [&] { states.append(model->state()); });

    model->seek(30);
    // Both conditions are needed: the state alone could be running before the seek has finished
    // its work.
    ASSERT_TRUE(until([this] { return !model->seeking() && model->state() == State::running; }));

    // A seek in a running session is a full stop and a new start. The pause in between is what
    // keeps the record, and the new start goes through preparing like any other.
    EXPECT_EQ(states, (QList<State>{State::stopping, State::paused, State::preparing, State::running}));
    ASSERT_EQ(starts.size(), 2);
    EXPECT_NEAR(starts[1].position, 30, 0.3) << "the new stream begins at the target";
    EXPECT_EQ(starts[1].record, record);
    EXPECT_EQ(model->recordID(), record);
    // Looks for the target anywhere in the list, because the new start applies the track at that
    // position and may seek once more.
    EXPECT_TRUE(engine()->seeks.contains(30'000));
    EXPECT_TRUE(player->isPlaying());
}

// Seeks that must not touch the session: the state, the flag and the player stay as they were.
enum class Situation
{
    notANumber,
    infinite,
    outsideMedia,
    noDuration,
    preparing,
    stopping,
    duringASeek,
};

struct IgnoredSeek
{
    const char* name;
    Situation situation;
};

class TranslationModelIgnoredSeek : public TranslationModelTransportTest,
                                    public testing::WithParamInterface<IgnoredSeek>
{
};

TEST_P(TranslationModelIgnoredSeek, ChangesNothing)
{
    if (GetParam().situation == Situation::duringASeek) {
        // Has to come before the session starts, since it opens the file again.
        slowSeeks();
    }
    paused();
    // A time inside the media, so that in the cases that keep it the situation alone is the reason
    // for the refusal.
    double seconds = 5;
    switch (GetParam().situation) {
    case Situation::notANumber:
        seconds = std::nan("");
        break;
    case Situation::infinite:
        seconds = std::numeric_limits<double>::infinity();
        break;
    case Situation::outsideMedia:
        host().setMode(TranslationMode::microphone);
        break;
    case Situation::noDuration:
        host().setDuration(0);
        break;
    case Situation::preparing:
        // The preparation hangs, so the model is still in preparing when the seek arrives.
        flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
        model->start();
        break;
    case Situation::stopping: {
        // The line gives the stop something to write to the history. With that write held back,
        // the model stays in stopping.
        host().setLines({translationModelTransportTestFinalLine(QStringLiteral("a"), 0)});
        history->hold = std::make_shared<HeldStep>();
        // Runs at once up to the held write. Waiting for it here would not end, because the write
        // is released only in TearDown.
        auto stopping = model->stop(true);
        Q_UNUSED(stopping);
        break;
    }
    case Situation::duringASeek:
        model->seek(30);
        ASSERT_TRUE(model->seeking());
        break;
    }
    // Taken after the situation is arranged, as arranging it already changes some of these values.
    // What follows compares only the effect of the one seek.
    const State state = model->state();
    const bool seeking = model->seeking();
    const QList<std::int64_t> seeks = engine()->seeks;
    const int runs = static_cast<int>(flow->runs.size());

    model->seek(seconds);

    EXPECT_EQ(model->state(), state);
    EXPECT_EQ(model->seeking(), seeking);
    EXPECT_EQ(engine()->seeks, seeks);
    EXPECT_EQ(flow->runs.size(), runs);
    if (GetParam().situation == Situation::duringASeek) {
        // The player plays muted while it settles; its position reports are not the playback's.
        const double before = model->position();
        // Half of the 2 s the player waits for settling, so the first seek is still in progress
        // when the positions are read.
        play(1s);
        EXPECT_GT(player->position(), 30);
        EXPECT_EQ(model->position(), before);
        ASSERT_TRUE(until([this] { return !model->seeking(); }));
        // The part of the list from the last seek known before the ignored one. If the seek to 5 s
        // had got through, it would read 30000, 5000.
        EXPECT_EQ(engine()->seeks.mid(seeks.size() - 1), QList<std::int64_t>{30'000})
            << "only the first seek reached the player";
        // Once the seek is over the model follows the player again, and takes the place it really
        // landed at.
        EXPECT_GT(model->position(), 30);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Situations, TranslationModelIgnoredSeek,
    testing::Values(IgnoredSeek{"notANumber", Situation::notANumber}, IgnoredSeek{"infinite", Situation::infinite},
                    IgnoredSeek{"outsideMedia", Situation::outsideMedia},
                    IgnoredSeek{"noDuration", Situation::noDuration}, IgnoredSeek{"preparing", Situation::preparing},
                    IgnoredSeek{"stopping", Situation::stopping}, IgnoredSeek{"duringASeek", Situation::duringASeek}),
    [](const auto& info) { return std::string(info.param.name); });

// A player seek that fails fails the session with the player's error, unless a stop took the
// session over while the player was busy.
struct FailingSeek
{
    const char* name;
    bool stoppedMeanwhile;
};

class TranslationModelFailingSeek : public TranslationModelTransportTest,
                                    public testing::WithParamInterface<FailingSeek>
{
};

TEST_P(TranslationModelFailingSeek, FailsOnlyItsOwnGeneration)
{
    // The engine stops under the player, and the one the seek reloads cannot play.
    engines.script.failsToPlay = true;
    // No session has started in this test, so the failure below comes from the seek alone.
    engine()->forceState(MediaEngine::stateEnded);

    model->seek(5);
    ASSERT_TRUE(model->seeking());
    if (GetParam().stoppedMeanwhile) {
        // Stops after the seek has raised its flag and before the player's error is back. The
        // error then belongs to a session that no longer counts and must not turn idle into
        // failed.
        auto stopping = model->stop(false);
        Q_UNUSED(stopping);
    }
    ASSERT_TRUE(until([this] { return !model->seeking(); }));
    ASSERT_TRUE(until([this] { return !model->isActive(); }));
    // Gives an error that is still on its way the chance to arrive; without this the check for no
    // message could pass too early.
    QCoreApplication::processEvents();

    if (GetParam().stoppedMeanwhile) {
        EXPECT_EQ(model->state(), State::idle);
        EXPECT_FALSE(model->message().has_value());
    } else {
        ASSERT_TRUE(until([this] { return model->state() == State::failed; }));
        // Compared with the text of a freshly made error of the same kind, so the test follows any
        // change of wording.
        EXPECT_EQ(model->message(),
                  std::optional<QString>(MediaPlaybackError(MediaPlaybackError::Kind::unsupportedVideo).description()));
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, TranslationModelFailingSeek,
                         testing::Values(FailingSeek{"unchanged", false}, FailingSeek{"stoppedMeanwhile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A seek that waits for its stop (here: the history write of the stop) while another file, account
// or mode takes the model over gives up without a word.
enum class Takeover
{
    file,
    account,
    mode,
};

struct AbandonedSeek
{
    const char* name;
    Takeover takeover;
};

class TranslationModelAbandonedSeek : public TranslationModelTransportTest,
                                      public testing::WithParamInterface<AbandonedSeek>
{
};

TEST_P(TranslationModelAbandonedSeek, ClearsTheFlagAndLeavesThePlayerAlone)
{
    running();
    play(2s);
    host().setLines({translationModelTransportTestFinalLine(QStringLiteral("a"), 0)});
    history->hold = std::make_shared<HeldStep>();
    // The session is running, so the seek has to stop it first, and the stop waits at the held
    // write. That leaves the seek halfway while the takeover happens.
    model->seek(20);
    ASSERT_EQ(model->state(), State::stopping);
    ASSERT_TRUE(model->seeking());
    // Kept from before the takeover, since engine() might later give another one. The account case
    // does not read through this pointer again.
    FakeMediaEngine* const seekingEngine = engine();
    const QList<std::int64_t> seeks = seekingEngine->seeks;
    switch (GetParam().takeover) {
    case Takeover::file:
        host().setFileURL(mediaFile(QStringLiteral("other.mkv")));
        break;
    case Takeover::account:
        model->configure(QUuid::createUuid());
        break;
    case Takeover::mode:
        host().setMode(TranslationMode::conversation);
        break;
    }

    // Lets the stop finish and the seek go on. This is the moment at which it has to notice that
    // the model is no longer its own.
    history->hold->release();
    ASSERT_TRUE(until([this] { return !model->seeking(); }));

    // Only running is ruled out, because the three takeovers need not end in the same state.
    EXPECT_NE(model->state(), State::running);
    EXPECT_EQ(flow->runs.size(), 1) << "nothing started again";
    // The media had played for 2 s and the target was 20, so 10 tells a position left alone from
    // one that was moved.
    EXPECT_LT(model->position(), 10);
    EXPECT_FALSE(model->message().has_value());
    if (GetParam().takeover != Takeover::account) {
        EXPECT_EQ(seekingEngine->seeks, seeks);
    }
}

INSTANTIATE_TEST_SUITE_P(Takeovers, TranslationModelAbandonedSeek,
                         testing::Values(AbandonedSeek{"file", Takeover::file},
                                         AbandonedSeek{"account", Takeover::account},
                                         AbandonedSeek{"mode", Takeover::mode}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationModelTransportTest, PlayAndPauseToggleTheSameRecord)
{
    running();
    const QUuid record = model->recordID();

    model->togglePlayback();
    ASSERT_TRUE(until([this] { return model->state() == State::paused; }));
    EXPECT_FALSE(player->isPlaying());

    model->togglePlayback();
    ASSERT_TRUE(until([this] { return model->state() == State::running; }));
    // Playing on after a pause is a second run of the flow, yet it continues the same record.
    EXPECT_EQ(flow->runs.size(), 2);
    EXPECT_EQ(model->recordID(), record);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(TranslationModelTransportTest, PlayAndPauseOutsideMediaDoNothing)
{
    // SetUp chose media and left a file open, so the mode alone must be what stops the toggle.
    host().setMode(TranslationMode::microphone);
    model->togglePlayback();
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_TRUE(flow->runs.isEmpty());
}

// Choices of the audio-track menu that change nothing.
enum class TrackChoice
{
    current,
    notPlayable,
    unknown,
    outsideMedia,
    preparing,
};

struct IgnoredTrack
{
    const char* name;
    TrackChoice choice;
};

class TranslationModelIgnoredTrack : public TranslationModelTransportTest,
                                     public testing::WithParamInterface<IgnoredTrack>
{
};

TEST_P(TranslationModelIgnoredTrack, KeepsTheTrackAndTheRecord)
{
    paused();
    host().setLines({translationModelTransportTestFinalLine(QStringLiteral("a"), 0)});
    // Track 2 would be accepted in a paused media session, so the cases that keep this id are
    // refused for their situation.
    int id = 2;
    switch (GetParam().choice) {
    case TrackChoice::current:
        id = 1;
        break;
    case TrackChoice::notPlayable:
        id = 3;
        break;
    case TrackChoice::unknown:
        id = 9;
        break;
    case TrackChoice::outsideMedia:
        host().setMode(TranslationMode::microphone);
        break;
    case TrackChoice::preparing:
        flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
        model->start();
        break;
    }
    const State state = model->state();
    const QUuid record = model->recordID();
    const int runs = static_cast<int>(flow->runs.size());

    model->selectAudioTrack(id);
    // A switch that went ahead would do part of its work later; serving events gives it the chance
    // to show.
    QCoreApplication::processEvents();

    EXPECT_EQ(model->state(), state);
    EXPECT_EQ(model->selectedAudioTrack(), 1);
    EXPECT_EQ(model->recordID(), record);
    // A switch begins a record without lines, so the surviving line shows that none took place.
    EXPECT_EQ(model->lines().size(), 1);
    EXPECT_EQ(flow->runs.size(), runs);
}

INSTANTIATE_TEST_SUITE_P(Choices, TranslationModelIgnoredTrack,
                         testing::Values(IgnoredTrack{"current", TrackChoice::current},
                                         IgnoredTrack{"notPlayable", TrackChoice::notPlayable},
                                         IgnoredTrack{"unknown", TrackChoice::unknown},
                                         IgnoredTrack{"outsideMedia", TrackChoice::outsideMedia},
                                         IgnoredTrack{"preparing", TrackChoice::preparing}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another track begins another record: the previous track's lines stay in the saved one, and a
// running session starts again where it was with the new track.
class TranslationModelTrackSwitch : public TranslationModelTransportTest, public testing::WithParamInterface<bool>
{
};

TEST_P(TranslationModelTrackSwitch, BeginsANewRecordAtTheSamePosition)
{
    const bool wasRunning = GetParam();
    running();
    play(3s);
    const QList<TranslationLine> english{translationModelTransportTestFinalLine(QStringLiteral("a"), 0),
                                         translationModelTransportTestFinalLine(QStringLiteral("b"), 1000)};
    host().setLines(english);
    if (!wasRunning) {
        // Pausing before the switch gives the second variant, which must change the track without
        // starting anything.
        runInVirtualTime(model->stop(true), *clock);
    }
    const QUuid oldRecord = model->recordID();

    model->selectAudioTrack(2);
    // The state alone would match at once, before the switch has done anything, so the track is
    // part of the condition.
    ASSERT_TRUE(until([&] {
        return model->selectedAudioTrack() == 2 && model->state() == (wasRunning ? State::running : State::paused);
    }));

    EXPECT_TRUE(model->lines().isEmpty());
    EXPECT_NE(model->recordID(), oldRecord);
    ASSERT_FALSE(model->records().isEmpty());
    // The saved record stands first in the list, with the lines it had under the old track.
    EXPECT_EQ(model->records().first().id, oldRecord);
    EXPECT_EQ(model->records().first().lines, english);
    ASSERT_FALSE(history->saves.isEmpty());
    EXPECT_EQ(history->saves.last().records.first().id, oldRecord) << "the old record is in the history";
    // The buffered mark goes back to the 3 s that were played, because what was sent before
    // belonged to the old track.
    EXPECT_NEAR(model->buffered(), 3, 0.3) << "nothing of the new track has been sent";
    if (wasRunning) {
        ASSERT_EQ(starts.size(), 2);
        EXPECT_EQ(starts[1].track, 2);
        EXPECT_EQ(starts[1].record, model->recordID());
        EXPECT_NEAR(starts[1].position, 3, 0.3);
        EXPECT_EQ(engine()->currentTrack, 2) << "the player hears the new track";
    } else {
        // The one start is the original; the new track waits for the next play.
        EXPECT_EQ(starts.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(States, TranslationModelTrackSwitch, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "running" : "paused"); });

TEST_F(TranslationModelTransportTest, ReopeningTheSetupEndsIdleOutOfFullScreen)
{
    running();
    // Set before the connections below, so that the list holds only what reopening the setup
    // causes.
    model->presentation()->setFullScreen(true);
    QStringList calls;
    QObject::connect(model->presentation(), &TranslationPresentation::fullScreenUpdated, model.get(),
                     [&] { calls << QStringLiteral("fullScreen"); });
    QObject::connect(model->presentation(), &TranslationPresentation::workspaceRequested, model.get(),
                     [&] { calls << QStringLiteral("showWorkspace"); });

    runInVirtualTime(model->reopenMediaSetup(), *clock);

    EXPECT_EQ(model->state(), State::idle);
    EXPECT_FALSE(model->presentation()->fullScreenPresented());
    EXPECT_TRUE(model->mediaSetupPresented());
    // The order matters: full screen has to be left before the workspace is asked for.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("fullScreen"), QStringLiteral("showWorkspace")}));
    EXPECT_EQ(model->fileURL(), file);
    EXPECT_EQ(player->url(), file) << "the file stays open";
    EXPECT_FALSE(player->isPlaying());
}

// Reopening the setup shows nothing without a file, outside media, or when another account signed
// in while the session stopped.
enum class ReopenRefusal
{
    noFile,
    outsideMedia,
    otherAccount,
};

struct IgnoredReopen
{
    const char* name;
    ReopenRefusal refusal;
};

class TranslationModelIgnoredReopen : public TranslationModelTransportTest,
                                      public testing::WithParamInterface<IgnoredReopen>
{
};

TEST_P(TranslationModelIgnoredReopen, ShowsNothing)
{
    paused();
    int calls = 0;
    QObject::connect(model->presentation(), &TranslationPresentation::fullScreenUpdated, model.get(), [&] { ++calls; });
    QObject::connect(model->presentation(), &TranslationPresentation::workspaceRequested, model.get(),
                     [&] { ++calls; });

    switch (GetParam().refusal) {
    case ReopenRefusal::noFile:
        // Without a file the refusal comes before any stop, which is why the session is still
        // paused afterwards. The same holds for the other mode below.
        host().setFileURL(std::nullopt);
        runInVirtualTime(model->reopenMediaSetup(), *clock);
        EXPECT_EQ(model->state(), State::paused);
        break;
    case ReopenRefusal::outsideMedia:
        host().setMode(TranslationMode::microphone);
        runInVirtualTime(model->reopenMediaSetup(), *clock);
        EXPECT_EQ(model->state(), State::paused);
        break;
    case ReopenRefusal::otherAccount: {
        // As in the seek tests, the line and the held write keep the stop open, so the other
        // account can sign in during it.
        host().setLines({translationModelTransportTestFinalLine(QStringLiteral("a"), 0)});
        history->hold = std::make_shared<HeldStep>();
        auto reopening = model->reopenMediaSetup();
        ASSERT_EQ(model->state(), State::stopping);
        model->configure(QUuid::createUuid());
        history->hold->release();
        // Drives the rest of the call to its end, so that the checks below look at a finished
        // refusal. The stop itself goes through, hence idle here and not paused.
        runInVirtualTime(std::move(reopening), *clock);
        EXPECT_EQ(model->state(), State::idle);
        break;
    }
    }

    EXPECT_FALSE(model->mediaSetupPresented());
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, TranslationModelIgnoredReopen,
                         testing::Values(IgnoredReopen{"noFile", ReopenRefusal::noFile},
                                         IgnoredReopen{"outsideMedia", ReopenRefusal::outsideMedia},
                                         IgnoredReopen{"otherAccount", ReopenRefusal::otherAccount}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
