/*
 * Drives MediaSessionFlow through a real TranslationModel and LocalMediaPlayer, with the engine,
 * stream, file panel and history scripted. The fixture wires them to one virtual clock; running()
 * then takes a session from a chosen file through reading its information to a started stream.
 * Tests move time with until() and advance(), and call stream callbacks or release held steps to
 * put events in a chosen order. The model's state and message, and the reads and streams members,
 * show what the flow did. Whatever shapes a read or a stream must be set before the start that
 * uses it.
 */
#include "translation/MediaSessionFlow.h"

#include "TranslationServiceFixture.h"
#include "support/AwaitTask.h"
#include "support/DataHome.h"
#include "support/FakeMediaEngine.h"
#include "support/MediaFixtures.h"
#include "support/RealtimeResults.h"
#include "support/ScriptedFilePanels.h"
#include "support/ScriptedMediaStream.h"
#include "support/ScriptedTranslationFlow.h"
#include "translation/AudioExtractor.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaPlaybackError.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"
#include "translation/VideoFrameSink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using State = TranslationModel::State;

// A service message that carries an event name and no sentence, such as "task-finished".
QJsonObject event(const QString& name)
{
    return QJsonObject{{QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), name}}}};
}

// A final sentence of the media between `begin` and `end` milliseconds.
QJsonObject sentence(qint64 id, qint64 begin, qint64 end)
{
    // The texts are fixed because the tests look only at how many lines arrive and where they
    // start.
    return finalSentenceResult(id, begin, end, QStringLiteral("Hello"), QStringLiteral("Hallo"));
}

// A 10 s file with a picture (stream 0) and one English AAC track (stream 1).
MediaInfo film(double duration = 10)
{
    // Good enough to pass preparation: a finite duration above zero, a default index that names
    // the one track, and sound that can be extracted. The preparation cases further down spoil
    // these values.
    MediaInfo info;
    info.duration = duration;
    info.hasVideo = true;
    info.videoSize = QSize(1280, 720);
    info.defaultAudioStreamIndex = 1;
    MediaAudioStream audio;
    audio.index = 1;
    audio.codecName = QStringLiteral("aac");
    audio.language = QStringLiteral("eng");
    audio.channels = 2;
    audio.sampleRate = 48000;
    audio.extractable = true;
    info.audioStreams.push_back(audio);
    return info;
}

// The model with the media session flow, the player on a scripted engine, a scripted reader and
// scripted streams, all on virtual time.
class MediaSessionFlowTest : public TranslationServiceFixture
{
protected:
    void SetUp() override
    {
        TranslationServiceFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        history->clock = clock;
        // As the media view does once it shows: the player waits for a surface before it plays video.
        player->videoSink()->setSurfaceVisible(true);
        // Model, player, flow and history get the same clock, so one step of virtual time moves
        // them all together.
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = {},
            .player = player,
            .preferences = {},
            .history = history,
            .historyFolder = dataHome(),
            .liveFlow = {},
            .mediaFlow = flow,
            .filePanels = panels,
        });
        // The account comes before the target language. The tests that switch accounts also set
        // the target again after configure, before they start a session.
        model->configure(user);
        model->setTarget(QStringLiteral("de"));
    }

    // An empty file in the test's folder: the reader is scripted, the file only has to exist.
    QUrl file(const QString& name = QStringLiteral("talk.mp4"))
    {
        // Opening for writing creates the file, or empties one that is there. The canonical path
        // is returned because the model keeps a file under its real path, so tests can compare the
        // two directly even if the temporary folder is reached through a link.
        const QString path = folder.filePath(name);
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }

    // A session of a chosen file that reaches running.
    void running()
    {
        // A failed ASSERT returns from this function only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The wait is for the end of preparing, not for
        // running, so a session that fails shows its message at once instead of using up the wait.
        host().setMode(TranslationMode::media);
        host().acceptMediaFile(file());
        model->start();
        ASSERT_TRUE(until([&] { return model->state() != State::preparing; }));
        ASSERT_EQ(model->state(), State::running) << model->message().value_or(QString()).toStdString();
    }

    bool until(const std::function<bool()>& condition) { return runUntil(condition); }

    // Lets virtual time pass with the event loop running.
    void advance(Clock::Duration span)
    {
        // The end is fixed first, then time moves in steps of at most 50 ms with events handled
        // after each, so that timers and coroutines react close to when they are due. A span of
        // 120 ms goes as 50, 50 and 20 ms. With a span of zero the loop is skipped and only the
        // last round of events runs.
        const Clock::Duration end = clock->continuous() + span;
        while (clock->continuous() < end) {
            clock->advance(std::min<Clock::Duration>(50ms, end - clock->continuous()));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }

    // Needs at least one stream. The reference stays good after a later start, because the list
    // keeps the earlier streams alive, but it then no longer names the current one.
    ScriptedMediaStream& lastStream() { return *streams.back(); }

    QTemporaryDir folder;
    FakeMediaEngineFactory engines{clock};
    // The conversion callback throws, so a test in which the player tried to convert a file would
    // meet an error instead of a converted copy.
    std::shared_ptr<LocalMediaPlayer> player = std::make_shared<LocalMediaPlayer>(
        engines.factory(), clock,
        [](const QString&, int, const QString&) -> QCoro::Task<QString> { throw std::runtime_error("no conversion"); });
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::shared_ptr<ScriptedTranslationHistory> history = std::make_shared<ScriptedTranslationHistory>();
    // Copied at each read, so a test changes it before the start.
    MediaInfo info = film();
    int reads = 0;
    // In the order they were made: one entry for each stream the flow asked for, which also makes
    // its size a count of stream starts.
    QList<std::shared_ptr<ScriptedMediaStream>> streams;
    // Every stream made fails its start with it.
    std::exception_ptr streamError;
    // Every stream made answers its start only once this is released, with this duration.
    std::shared_ptr<HeldStep> streamStartHold;
    double streamDuration = 10;
    // The lambdas hold the fixture and look at its members when they are called. A changed error,
    // hold or duration therefore applies to streams made later, not to those already in the list.
    std::shared_ptr<MediaSessionFlow> flow = std::make_shared<MediaSessionFlow>(MediaSessionFlow::Dependencies{
        .clock = clock,
        .panels = panels,
        .readMediaInfo = [this](QString) -> QCoro::Task<MediaInfo> {
            ++reads;
            // The const reference makes the return a copy, so the member stays whole for the next
            // read.
            const MediaInfo& read = info;
            co_return read;
        },
        .makeStream =
            [this] {
                streams.append(std::make_shared<ScriptedMediaStream>());
                streams.back()->error = streamError;
                streams.back()->startHold = streamStartHold;
                streams.back()->duration = streamDuration;
                return std::shared_ptr<MediaTranslationStream>(streams.back());
            },
    });
    // Declared last and so destroyed first, while the flow, the player and the history it uses are
    // still there.
    std::unique_ptr<TranslationModel> model;

    // The session side of the model, as a flow has it.
    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }
};

// The open panel: its answer acts only for the account and the mode it was opened for; a cancel
// closes a media workspace that has no file yet and leaves one with a file as it is.
enum class Meanwhile
{
    nothing,
    otherAccount,
    otherMode,
};

// One panel opened with or without a file, something that happens while it waits, and its answer.
// accepted says whether the chosen file becomes the model's. After a change of account or mode
// neither answer acts: the file is not taken, and a cancel does not close the workspace.
struct PanelCase
{
    const char* name;
    bool fileBefore;
    Meanwhile meanwhile;
    bool answersWithFile;
    bool accepted;
    bool workspacePresented;
};

class MediaSessionPanelTest : public MediaSessionFlowTest, public ::testing::WithParamInterface<PanelCase>
{
};

TEST_P(MediaSessionPanelTest, AnswersActOnlyForTheirAccountAndMode)
{
    const PanelCase& c = GetParam();
    std::optional<QUrl> before;
    // The panel is reached in two ways: with a file already taken it is asked for through
    // chooseMediaFile, without one begin opens it by itself.
    if (c.fileBefore) {
        host().setMode(TranslationMode::media);
        before = file(QStringLiteral("before.mkv"));
        host().acceptMediaFile(*before);
        model->chooseMediaFile();
    } else {
        model->begin(TranslationMode::media);
    }
    ASSERT_EQ(panels->shown.size(), 1);
    ASSERT_TRUE(panels->isWaiting());
    EXPECT_EQ(panels->shown[0].open->nameFilters, MediaSessionFlow::openRequest().nameFilters);
    EXPECT_TRUE(model->workspacePresented());

    switch (c.meanwhile) {
    case Meanwhile::nothing:
        break;
    case Meanwhile::otherAccount:
        // The new account gets media mode and an open workspace of its own, so that a late answer
        // would have something to change. It has no file, hence the expected one is cleared too.
        model->configure(QUuid::createUuid());
        host().setMode(TranslationMode::media);
        host().setWorkspacePresented(true);
        before.reset();
        break;
    case Meanwhile::otherMode:
        host().setMode(TranslationMode::microphone);
        break;
    }
    const QUrl chosen = file(QStringLiteral("chosen.mp4"));
    panels->choose(c.answersWithFile ? std::optional<QUrl>(chosen) : std::nullopt);

    // A refused answer must leave the earlier file, or none, rather than clear or replace it.
    EXPECT_EQ(model->fileURL(), c.accepted ? std::optional<QUrl>(chosen) : before);
    EXPECT_EQ(model->workspacePresented(), c.workspacePresented);
    // The setup shows in the cases that end with a file: one just chosen, or one that was there
    // before the cancel.
    EXPECT_EQ(model->mediaSetupPresented(), c.accepted || c.fileBefore);
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_EQ(reads, 0) << "a file is read only when a session starts";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MediaSessionPanelTest,
    ::testing::Values(PanelCase{"chosen", false, Meanwhile::nothing, true, true, true},
                      PanelCase{"cancelledWithoutFile", false, Meanwhile::nothing, false, false, false},
                      PanelCase{"cancelledWithFile", true, Meanwhile::nothing, false, false, true},
                      PanelCase{"chosenAfterAnotherAccount", false, Meanwhile::otherAccount, true, false, true},
                      PanelCase{"cancelledAfterAnotherAccount", false, Meanwhile::otherAccount, false, false, true},
                      PanelCase{"chosenAfterTheModeChanged", false, Meanwhile::otherMode, true, false, true},
                      PanelCase{"cancelledAfterTheModeChanged", false, Meanwhile::otherMode, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaSessionFlowTest, TheOpenPanelOffersMediaFilesThenEveryFile)
{
    const QStringList filters = MediaSessionFlow::openRequest().nameFilters;
    // Both entries are indexed below, so a shorter list has to stop the test here.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Video and audio files (")));
    for (const char* extension : {"*.mp4", "*.mkv", "*.mov", "*.mp3", "*.m4a", "*.wav", "*.flac"}) {
        EXPECT_TRUE(filters[0].contains(QString::fromLatin1(extension))) << extension;
    }
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
}

// Only a regular file is taken, under its real path: a FIFO or a device would hang the reader and the
// player. What was chosen before stays.
enum class Entry
{
    regular,
    link,
    fifo,
    directory,
    device,
    missing,
};

struct Acceptance
{
    const char* name;
    Entry entry;
    bool accepted;
};

class MediaSessionAcceptanceTest : public MediaSessionFlowTest, public ::testing::WithParamInterface<Acceptance>
{
};

TEST_P(MediaSessionAcceptanceTest, TakesOnlyRegularFiles)
{
    host().setMode(TranslationMode::media);
    // Taken first so that a refusal has a file and a record to leave untouched.
    const QUrl earlier = file(QStringLiteral("earlier.mp4"));
    host().acceptMediaFile(earlier);
    const QUuid earlierRecord = model->recordID();

    // Absolute but not yet resolved: the entry does not exist at this point, and canonicalFilePath
    // gives an empty string for a missing file. The real path is worked out after the offer, once
    // the file is there.
    const QString target = QFileInfo(folder.filePath(QStringLiteral("film.mkv"))).absoluteFilePath();
    QString offered = target;
    switch (GetParam().entry) {
    case Entry::regular:
        file(QStringLiteral("film.mkv"));
        break;
    case Entry::link:
        file(QStringLiteral("film.mkv"));
        // The model is offered the link's name but must store the path of the file behind it.
        offered = folder.filePath(QStringLiteral("link to film.mkv"));
        ASSERT_TRUE(QFile::link(target, offered));
        break;
    case Entry::fifo:
        // Nobody writes to this FIFO, so opening it for reading in the usual way would block. The
        // kind of entry has to be found out without opening it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        break;
    case Entry::directory:
        ASSERT_TRUE(QDir().mkdir(target));
        break;
    case Entry::device:
        // Exists and can be read, so a check for mere existence or readability would take it.
        offered = QStringLiteral("/dev/null");
        break;
    case Entry::missing:
        break;
    }

    host().acceptMediaFile(QUrl::fromLocalFile(offered));

    if (GetParam().accepted) {
        EXPECT_EQ(model->fileURL(), QUrl::fromLocalFile(QFileInfo(target).canonicalFilePath()));
        // Each file taken starts a record of its own; a refusal keeps the current one.
        EXPECT_NE(model->recordID(), earlierRecord);
        EXPECT_EQ(model->message(), std::nullopt);
    } else {
        EXPECT_EQ(model->fileURL(), earlier);
        EXPECT_EQ(model->recordID(), earlierRecord);
        EXPECT_EQ(model->message(), QStringLiteral("Unable to open this media file."));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MediaSessionAcceptanceTest,
    ::testing::Values(Acceptance{"regular", Entry::regular, true}, Acceptance{"link", Entry::link, true},
                      Acceptance{"fifo", Entry::fifo, false}, Acceptance{"directory", Entry::directory, false},
                      Acceptance{"device", Entry::device, false}, Acceptance{"missing", Entry::missing, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaSessionFlowTest, AcceptingAFileResetsTheMediaFieldsAndLeavesFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(running());
    ASSERT_TRUE(until([&] { return model->position() > 1; }));
    // true asks for a pause rather than an end. stop is a coroutine, so its task is kept while
    // until() moves time and the session comes to rest.
    auto pausing = model->stop(true);
    ASSERT_TRUE(until([&] { return model->state() == State::paused; }));
    model->presentation()->setFullScreen(true);
    int fullScreenCalls = 0;
    // Connected only after full screen was entered, so the counter sees the way out alone and must
    // be exactly 1.
    QObject::connect(model->presentation(), &TranslationPresentation::fullScreenUpdated, model.get(),
                     [&] { ++fullScreenCalls; });

    const QUrl next = file(QStringLiteral("next.webm"));
    host().acceptMediaFile(next);

    EXPECT_EQ(model->fileURL(), next);
    EXPECT_EQ(model->scopeURL(), next);
    EXPECT_FALSE(model->presentation()->fullScreenPresented());
    EXPECT_EQ(fullScreenCalls, 1);
    EXPECT_EQ(player->url(), std::nullopt) << "the player closed the earlier file";
    EXPECT_TRUE(model->audioTracks().isEmpty());
    EXPECT_EQ(model->selectedAudioTrack(), std::nullopt);
    // From here on the fields must be back at the values that hold before a file has been read:
    // 16:9, no picture, times of zero and no lines.
    EXPECT_DOUBLE_EQ(model->mediaAspectRatio(), 16.0 / 9.0);
    EXPECT_FALSE(model->mediaHasVideo());
    EXPECT_EQ(model->position(), 0);
    EXPECT_EQ(model->duration(), 0);
    EXPECT_EQ(model->buffered(), 0);
    EXPECT_TRUE(model->lines().isEmpty());
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_TRUE(model->mediaSetupPresented());
}

TEST_F(MediaSessionFlowTest, AFileIsPreparedThenStreamedFromThePlaybackPosition)
{
    ASSERT_NO_FATAL_FAILURE(running());

    EXPECT_EQ(reads, 1);
    ASSERT_EQ(model->audioTracks().size(), 1);
    EXPECT_EQ(model->audioTracks()[0].id, 1);
    EXPECT_EQ(model->selectedAudioTrack(), 1);
    EXPECT_EQ(model->duration(), 10);
    EXPECT_TRUE(model->mediaHasVideo());
    EXPECT_DOUBLE_EQ(model->mediaAspectRatio(), 1280.0 / 720.0);
    EXPECT_FALSE(model->mediaSetupPresented());
    EXPECT_TRUE(player->isPlaying() || engines.last()->plays > 0);

    ASSERT_EQ(streams.size(), 1);
    // The arguments the stream was started with. Languages, track and position come from the
    // model, and the record's id doubles as the media id.
    const ScriptedMediaStream::Start& start = *lastStream().started;
    EXPECT_EQ(start.userID, user);
    EXPECT_EQ(start.url, model->fileURL());
    EXPECT_EQ(start.mediaID, model->recordID());
    EXPECT_EQ(start.source, QStringLiteral("en"));
    EXPECT_EQ(start.target, QStringLiteral("de"));
    EXPECT_EQ(start.at, 0);
    EXPECT_EQ(start.audioTrackID, 1);

    // The stream paces against the playback and reports what it sent.
    ASSERT_TRUE(until([&] { return model->position() > 2; }));
    // The stream asks for the position through a callback, which must give the model's current
    // value and not one kept from the start.
    EXPECT_DOUBLE_EQ(lastStream().position(), model->position());
    lastStream().onBuffered(7.5);
    EXPECT_EQ(model->buffered(), 7.5);
    // The second argument is the offset of the stream in milliseconds. The sentence begins at 1000
    // within the stream, so its line starts at 1000 + 3000 = 4000.
    lastStream().deliver(sentence(1, 1000, 2000), 3000);
    ASSERT_EQ(model->lines().size(), 1);
    EXPECT_EQ(model->lines()[0].start, 4000) << "results are moved by the stream's start";
}

// What the media information says, and what the session makes of it before anything plays.
struct Preparation
{
    // The fields replace those of film(), each row spoiling the duration or the sound. message is
    // what the user must read once the session has failed.
    const char* name;
    double duration;
    int defaultAudioStream;
    bool hasAudio;
    bool extractable;
    const char* message;
};

class MediaSessionPreparationTest : public MediaSessionFlowTest, public ::testing::WithParamInterface<Preparation>
{
};

TEST_P(MediaSessionPreparationTest, FailsTheSessionBeforeStreaming)
{
    const Preparation& c = GetParam();
    info.duration = c.duration;
    info.defaultAudioStreamIndex = c.defaultAudioStream;
    // Edited before the list may be cleared: the other way round, this would index an empty list.
    info.audioStreams[0].extractable = c.extractable;
    if (!c.hasAudio) {
        info.audioStreams.clear();
    }
    host().setMode(TranslationMode::media);
    host().acceptMediaFile(file());
    model->start();
    ASSERT_TRUE(until([&] { return model->state() == State::failed; }));

    EXPECT_EQ(model->message(), QString::fromUtf8(c.message));
    // No stream was even made, so the checks come before makeStream and not between making and
    // starting one.
    EXPECT_TRUE(streams.isEmpty()) << "nothing was streamed";
    EXPECT_EQ(model->fileURL(), QUrl::fromLocalFile(QFileInfo(folder.filePath("talk.mp4")).canonicalFilePath()));
}

// A duration that cannot be used says the file cannot be opened; trouble with the sound names the
// audio track. NaN and infinity have rows of their own because a plain test for "zero or less"
// lets both through.
INSTANTIATE_TEST_SUITE_P(
    Files, MediaSessionPreparationTest,
    ::testing::Values(Preparation{"noDuration", 0, 1, true, true, "Unable to open this media file."},
                      Preparation{"durationNotANumber", std::numeric_limits<double>::quiet_NaN(), 1, true, true,
                                  "Unable to open this media file."},
                      Preparation{"endlessDuration", std::numeric_limits<double>::infinity(), 1, true, true,
                                  "Unable to open this media file."},
                      Preparation{"noAudioStreams", 10, -1, false, true, "Could not select the audio track."},
                      Preparation{"noDefaultAudioStream", 10, -1, true, true, "Could not select the audio track."},
                      Preparation{"undecodableAudio", 10, 1, true, false, "Could not select the audio track."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaSessionFlowTest, AStartAfterAPauseKeepsTheFileAndGoesOnFromThePosition)
{
    ASSERT_NO_FATAL_FAILURE(running());
    ASSERT_TRUE(until([&] { return model->position() > 3; }));
    auto pausing = model->stop(true);
    ASSERT_TRUE(until([&] { return model->state() == State::paused; }));
    const double pausedAt = model->position();
    const QList<MediaAudioTrack> tracks = model->audioTracks();
    const double ratio = model->mediaAspectRatio();
    // Differs from the film's own ratio of 1280/720, about 1.78. A second start that worked out
    // the media fields again would overwrite it.
    host().setMediaAspectRatio(1.25);
    EXPECT_EQ(lastStream().stops, 1);

    model->start();
    ASSERT_TRUE(until([&] { return model->state() == State::running; }));

    EXPECT_EQ(reads, 1) << "the media information is read once per file";
    EXPECT_EQ(model->audioTracks(), tracks);
    EXPECT_EQ(model->mediaAspectRatio(), 1.25);
    EXPECT_NE(ratio, 1.25);
    // Each start makes a new stream; the paused one is stopped and not taken up again. The new one
    // must begin where the playback stood, not at 0.
    ASSERT_EQ(streams.size(), 2);
    EXPECT_NEAR(lastStream().started->at, pausedAt, 0.05);
    EXPECT_EQ(lastStream().started->mediaID, model->recordID());
    EXPECT_EQ(engines.engines.size(), 1u) << "the player kept its engine";
}

TEST_F(MediaSessionFlowTest, AStartAfterAStopThatAbandonedTheOpeningOpensTheFileAgain)
{
    // Engines that never come to rest hold every opening up to the player's limit.
    engines.script.stopDelay = std::nullopt;
    // The first session still runs, since there is no earlier engine to wait for. Only the opening
    // of the second file meets one that never rests.
    ASSERT_NO_FATAL_FAILURE(running());
    auto pausing = model->stop(true);
    ASSERT_TRUE(until([&] { return model->state() == State::paused; }));
    const QUrl next = file(QStringLiteral("next.mkv"));
    host().acceptMediaFile(next);
    model->start();
    // The second file's information has been read, so the session is now past reading and on its
    // way to opening the player.
    ASSERT_TRUE(until([&] { return reads == 2; }));
    advance(500ms);
    ASSERT_EQ(model->state(), State::preparing);
    ASSERT_EQ(engines.engines.size(), 1u) << "the opening waits for the earlier engine";
    // Given up while the file is still being opened: the information has been read, but the player
    // never got the file ready.
    auto stopping = model->stop(true);
    ASSERT_TRUE(until([&] { return model->state() == State::paused; }));

    model->start();
    ASSERT_TRUE(until([&] { return model->state() != State::preparing; }));
    EXPECT_EQ(model->state(), State::running) << model->message().value_or(QString()).toStdString();
    // Once for the first file, once for the next, and once more for the next, whose abandoned
    // opening must not count as prepared.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(player->url(), next);
}

// A stream's start answered after its session was stopped changes nothing of the model: the run
// is checked before anything is set.
TEST_F(MediaSessionFlowTest, AStartAnsweredAfterTheStopLeavesTheDurationAlone)
{
    // Set before the start, because each new stream takes the hold and the duration when it is
    // made.
    streamStartHold = std::make_shared<HeldStep>();
    // Unlike the film's 10 s, so an answer that got through would show as a duration of 42.
    streamDuration = 42;
    host().setMode(TranslationMode::media);
    host().acceptMediaFile(file());
    model->start();
    ASSERT_TRUE(until([&] { return streamStartHold->isWaiting(); }));
    ASSERT_EQ(model->duration(), 10);

    // The stop has to begin before the start is released. The answer then reaches a session that
    // has already been given up.
    auto stopping = model->stop(false);
    streamStartHold->release();
    awaitTask(std::move(stopping));
    // Gives anything still queued time to run, so that a late change of the duration would be
    // caught.
    advance(100ms);
    EXPECT_EQ(model->duration(), 10);
    EXPECT_NE(model->state(), State::running);
}

TEST_F(MediaSessionFlowTest, AStreamThatFailsToStartFailsTheSession)
{
    // Set before the session starts, since makeStream hands it to the stream it makes.
    streamError = std::make_exception_ptr(TranslationServiceError::network());
    host().setMode(TranslationMode::media);
    const QUrl chosen = file();
    host().acceptMediaFile(chosen);
    model->start();
    ASSERT_TRUE(until([&] { return model->state() == State::failed; }));

    EXPECT_EQ(model->message(), networkMessage);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->url(), chosen) << "a failure leaves the file open for the next start";
    EXPECT_EQ(model->fileURL(), chosen);
}

TEST_F(MediaSessionFlowTest, APlaybackWhoseTranslationNeverEndsFailsThirtySecondsLater)
{
    ASSERT_NO_FATAL_FAILURE(running());
    ASSERT_TRUE(until([&] { return model->mediaCompletion().playbackEnded; }));
    // The limit is counted from the end of the playback, not from the start of the session.
    const Clock::Duration ended = clock->continuous();
    EXPECT_EQ(model->state(), State::running);

    advance(29s);
    EXPECT_EQ(model->state(), State::running) << "the service has 30 s to finish";
    ASSERT_TRUE(until([&] { return model->state() == State::failed; }));
    // Both bounds matter: the failure may not come before the 30 s are over, and must not wait for
    // another round after them.
    EXPECT_GE(clock->continuous() - ended, 30s);
    EXPECT_LT(clock->continuous() - ended, 31s);
    EXPECT_EQ(model->message(), networkMessage);
}

// The end of the playback and "task-finished" in either order end the session normally.
struct Ending
{
    const char* name;
    // Seconds of playback before "task-finished" arrives (beyond 10: after the end of the playback).
    double taskFinishedAt;
};

class MediaSessionEndingTest : public MediaSessionFlowTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(MediaSessionEndingTest, EndsIdleAtTheDurationWithTheRecordCommitted)
{
    ASSERT_NO_FATAL_FAILURE(running());
    const Clock::Duration started = clock->continuous();
    // One finished sentence, so that the record has something to save and its line count can be
    // checked at the end.
    lastStream().deliver(sentence(1, 500, 1500));
    const QUuid record = model->recordID();

    const double at = GetParam().taskFinishedAt;
    // With 15, the end of the playback is awaited first and another 15 - 10 = 5 s pass. With 6,
    // the time is counted from the moment the session runs, while the film still plays.
    if (at > 10) {
        // Virtual time moves in small steps here: the next deadline is the end of the 30 s wait.
        ASSERT_TRUE(until([&] { return model->mediaCompletion().playbackEnded; }));
        advance(clockSeconds(at - 10));
    } else {
        ASSERT_TRUE(until([&] { return clock->continuous() - started >= clockSeconds(at); }));
    }
    const bool playbackEndedBefore = model->mediaCompletion().playbackEnded;
    // Makes sure the case really has the order its name claims before the event is delivered.
    EXPECT_EQ(playbackEndedBefore, GetParam().taskFinishedAt > 10);
    lastStream().deliver(event(QStringLiteral("task-finished")));
    QCoreApplication::processEvents();
    // When the event comes first it must not end the session alone: a second later the film is at
    // about 7 of 10 s and still running.
    if (!playbackEndedBefore) {
        advance(1s);
        EXPECT_EQ(model->state(), State::running) << "the playback goes on to its end";
    }

    ASSERT_TRUE(until([&] { return model->state() == State::idle; }));
    // The slower order takes about 10 + 5 = 15 s. A session that sat out the limit would need
    // about 40.
    EXPECT_LT(clock->continuous() - started, 16s) << "nobody waited for the 30 s limit";
    EXPECT_EQ(model->position(), model->duration());
    EXPECT_EQ(model->message(), std::nullopt);
    ASSERT_FALSE(model->records().isEmpty());
    EXPECT_EQ(model->records().front().id, record);
    EXPECT_EQ(model->records().front().lines.size(), 1);
    ASSERT_FALSE(history->saves.isEmpty());
    EXPECT_EQ(history->saves.last().records.front().id, record);
    // The normal end stops the stream too, and does so once although two events lead up to it.
    EXPECT_EQ(lastStream().stops, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, MediaSessionEndingTest,
                         ::testing::Values(Ending{"taskFinishedFiveSecondsAfterTheEnd", 15},
                                           Ending{"taskFinishedDuringPlayback", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaSessionFlowTest, CallbacksOfAnEarlierStreamChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(running());
    // Keeps the first stream at hand after the restart has put a second one at the end of the
    // list.
    const std::shared_ptr<ScriptedMediaStream> earlier = streams.back();
    auto pausing = model->stop(true);
    ASSERT_TRUE(until([&] { return model->state() == State::paused; }));
    model->start();
    ASSERT_TRUE(until([&] { return model->state() == State::running; }));
    ASSERT_EQ(streams.size(), 2);
    // Noted before the stale callbacks run, so the check does not depend on what the new stream
    // has reported by then.
    const double buffered = model->buffered();

    // A failure, a buffered position and a result, all from the stream of the finished run. Each
    // has to be told apart by its run, since the file and the record are still the same.
    earlier->onFailure(std::make_exception_ptr(TranslationServiceError::network()));
    earlier->onBuffered(9);
    earlier->deliver(sentence(1, 0, 1000));
    // A failure is handled over several steps, so the state is checked only after it would have
    // had time to show.
    advance(1s);

    EXPECT_EQ(model->state(), State::running);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(model->buffered(), buffered);
    EXPECT_TRUE(model->lines().isEmpty());

    // The current stream's failure ends the session.
    lastStream().onFailure(std::make_exception_ptr(TranslationServiceError::network()));
    ASSERT_TRUE(until([&] { return model->state() == State::failed; }));
    EXPECT_EQ(model->message(), networkMessage);
}

// A stop whose stream ends only after another account signed in and started its own session: the
// stop has nothing left to do, and the new session runs on with its results.
TEST_F(MediaSessionFlowTest, AStopOvertakenWhileItsStreamStopsLeavesTheNewAccountsSessionAlone)
{
    ASSERT_NO_FATAL_FAILURE(running());
    const auto held = std::make_shared<HeldStep>();
    lastStream().stopHold = held;
    auto stopping = model->stop(false);
    // No time passes between the call and this check: stop runs straight on until the stream's own
    // stop waits at the held step.
    ASSERT_TRUE(held->isWaiting());
    ASSERT_EQ(model->state(), State::stopping);

    // The switch happens while the first account's stop is still waiting. The target is set again
    // and a second session started before the stop may go on.
    model->configure(QUuid::createUuid());
    model->setTarget(QStringLiteral("de"));
    ASSERT_NO_FATAL_FAILURE(running());
    ASSERT_EQ(streams.size(), 2);
    // Identifies the current run. A late stop that ended or renewed it would change this value
    // even if the state looked right afterwards.
    const QUuid generation = model->generation();

    held->release();
    awaitTask(std::move(stopping));
    advance(100ms);

    EXPECT_EQ(model->state(), State::running);
    EXPECT_EQ(model->generation(), generation);
    // The stop must not clear the stream of the session that replaced its own; the sentence below
    // shows that results still arrive.
    EXPECT_EQ(host().stream(), streams.back());
    lastStream().deliver(sentence(1, 0, 1000));
    EXPECT_EQ(model->lines().size(), 1);
}

// A failure pauses the session; when another account signs in while that pause waits for its stream
// to stop, the new account's model is not marked failed.
TEST_F(MediaSessionFlowTest, AFailurePausedAcrossAnAccountChangeLeavesTheNewAccountAlone)
{
    ASSERT_NO_FATAL_FAILURE(running());
    const auto held = std::make_shared<HeldStep>();
    lastStream().stopHold = held;
    lastStream().onFailure(std::make_exception_ptr(TranslationServiceError::network()));
    // The failure first turns into a pause, and this pause is what waits for the stream. Only now
    // is there a half-finished failure for the account change to overtake.
    ASSERT_TRUE(until([&] { return held->isWaiting(); }));
    ASSERT_EQ(model->state(), State::stopping);

    model->configure(QUuid::createUuid());
    held->release();
    advance(1s);

    // Once released, the old failure would next mark the session as failed. The new account must
    // find an idle model instead.
    EXPECT_EQ(model->state(), State::idle);
    model->setTarget(QStringLiteral("de"));
    ASSERT_NO_FATAL_FAILURE(running());
    EXPECT_EQ(model->state(), State::running) << "a new session starts afresh";
}

// Display width over height: the display matrix turns the picture, the sample aspect ratio widens
// its pixels.
struct Aspect
{
    // The size is the stored one, before any turning, and the rotation is in degrees. An empty
    // ratio means that the size gives none.
    const char* name;
    int width;
    int height;
    double rotation;
    double sampleAspectRatio;
    std::optional<double> ratio;
};

class MediaAspectRatioTest : public ::testing::TestWithParam<Aspect>
{
};

TEST_P(MediaAspectRatioTest, FollowsRotationAndSampleAspect)
{
    const Aspect& c = GetParam();
    const std::optional<double> ratio =
        MediaSessionFlow::displayAspectRatio(QSize(c.width, c.height), c.rotation, c.sampleAspectRatio);
    // Must hold before the values are compared, because both are dereferenced below.
    ASSERT_EQ(ratio.has_value(), c.ratio.has_value());
    if (ratio) {
        EXPECT_NEAR(*ratio, *c.ratio, 1e-9);
    }
}

// Turning 1920 x 1080 by 90 degrees either way gives 1080 / 1920 = 0.5625. With pixels of 64:45, a
// width of 720 counts as 1024, so 1024 / 576 = 16:9, and 9:16 when turned. A square at 45 degrees
// stays 1, and a height of zero has no ratio.
INSTANTIATE_TEST_SUITE_P(Pictures, MediaAspectRatioTest,
                         ::testing::Values(Aspect{"landscape", 1920, 1080, 0, 1, 1920.0 / 1080},
                                           Aspect{"portrait", 1920, 1080, 90, 1, 0.5625},
                                           Aspect{"portraitTurnedTheOtherWay", 1920, 1080, -90, 1, 0.5625},
                                           Aspect{"upsideDown", 1920, 1080, 180, 1, 1920.0 / 1080},
                                           Aspect{"widePixels", 720, 576, 0, 64.0 / 45, 720 * 64.0 / 45 / 576},
                                           Aspect{"widePixelsTurned", 720, 576, 90, 64.0 / 45, 576 / (720 * 64.0 / 45)},
                                           Aspect{"halfTurn", 100, 100, 45, 1, 1.0},
                                           Aspect{"noHeight", 1920, 0, 0, 1, std::nullopt},
                                           Aspect{"emptyTurned", 0, 0, 90, 1, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through a real file and the real reading of its information, where the other session tests
// use film(). It ties the rotation found in a file to the ratio the model ends up with.
TEST_F(MediaSessionFlowTest, ARotatedFileGivesThePortraitAspectRatio)
{
    const QString path = folder.filePath(QStringLiteral("portrait.mp4"));
    const QString plain = folder.filePath(QStringLiteral("plain.mp4"));
    // One second of a test picture with a tone. The sound is needed as well, because a session
    // without an audio track fails in preparation.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:v", "libx264", "-preset", "ultrafast",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", plain}));
    // The muxer writes the display matrix from this tag when it copies the stream.
    ASSERT_TRUE(runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", path}));
    const MediaInfo read = awaitTask(AudioExtractor::getMediaInfo(path));
    // The stored picture keeps its size; the turn is only noted beside it, so the ratio cannot be
    // taken from the size alone.
    EXPECT_EQ(read.videoSize, QSize(1920, 1080));
    // Only the size of the turn matters here: 90 and -90 degrees give the same ratio.
    EXPECT_DOUBLE_EQ(std::fabs(read.rotation), 90);

    // Replaces the fixture's flow. The reader is left empty, so the information comes from the
    // file itself and not from the info member.
    flow = std::make_shared<MediaSessionFlow>(MediaSessionFlow::Dependencies{
        .clock = clock,
        .panels = panels,
        .readMediaInfo = {},
        .makeStream =
            [this] {
                streams.append(std::make_shared<ScriptedMediaStream>());
                return std::shared_ptr<MediaTranslationStream>(streams.back());
            },
    });
    // The model made in SetUp holds the earlier flow, so a new one is needed, with account and
    // target set again.
    model = std::make_unique<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = player,
        .preferences = {},
        .history = {},
        .historyFolder = {},
        .liveFlow = {},
        .mediaFlow = flow,
        .filePanels = {},
    });
    model->configure(user);
    model->setTarget(QStringLiteral("de"));
    host().setMode(TranslationMode::media);
    host().acceptMediaFile(QUrl::fromLocalFile(path));
    model->start();
    ASSERT_TRUE(until([&] { return model->state() != State::preparing; }));

    EXPECT_EQ(model->state(), State::running) << model->message().value_or(QString()).toStdString();
    EXPECT_TRUE(model->mediaHasVideo());
    // 1080 / 1920, the upright ratio, and not the 1.78 of the stored picture.
    EXPECT_NEAR(model->mediaAspectRatio(), 0.5625, 1e-9);
}

// A flow made without a clock is refused at once rather than run on the system clock.
TEST(MediaSessionFlowClock, AFlowWithoutAClockIsRefused)
{
    EXPECT_THROW(MediaSessionFlow(MediaSessionFlow::Dependencies{}), std::invalid_argument);
}

} // namespace
