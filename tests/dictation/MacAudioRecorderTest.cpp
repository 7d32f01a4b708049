/*
 * Exercises the recorder from start to stop, discard or failure against a fake microphone, a
 * virtual clock and real files. tick() feeds sound and moves the clock by one meter period;
 * start(), stop() and discard() return tasks that awaitTask() runs to their end, and stop() yields
 * a file path or nothing. Failures and the length limit come back through the two callbacks that
 * SetUp connects, and may need events to be served first. The tests share the default captures
 * folder, so SetUp has to clear it.
 */
#include "dictation/MacAudioRecorder.h"

#include "core/CancellationError.h"
#include "core/InputFailure.h"
#include "dictation/CaptureEncoder.h"
#include "support/AwaitTask.h"
#include "support/EmptyUserHomes.h"
#include "support/FakeMicrophone.h"
#include "support/MediaProbe.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// One AAC frame at the file's rate: the most a decoded length may differ from what was recorded.
constexpr double aacFrameSeconds = double(CaptureEncoder::frameSize) / CaptureEncoder::sampleRate;

// Gives the permission bits together with setuid, setgid and sticky, but without the file type. A
// path that cannot be read gives 0, which is none of the modes expected here, so a missing file
// fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Hidden files are listed too, so that a temporary file left behind is noticed; folders are not.
// The order by name lets two listings be compared directly.
QStringList captureFiles()
{
    return QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The pointer must not be null, since std::rethrow_exception needs an exception to throw. An
// InputFailure without a code gives an empty string.
std::string codeOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const InputFailure& failure) {
        return failure.effectiveCode().value_or(QString()).toStdString();
    } catch (...) {
        return "not an InputFailure";
    }
}

class MacAudioRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();
        auto fake = std::make_unique<FakeMicrophone>();
        // The recorder takes ownership of the fake, so this raw pointer is valid only as long as
        // that recorder lives.
        microphone = fake.get();
        recorder = std::make_unique<MacAudioRecorder>(clock, std::move(fake), std::nullopt);
        recorder->onLimit = [this] { ++limits; };
        recorder->onFailure = [this](std::exception_ptr error) { failures.push_back(std::move(error)); };
    }

    // Whole frames only: 48000 Hz gives 1600 and 44100 Hz gives 1470, but 16000 Hz gives 533
    // instead of 533.3, so the sound fed there falls slightly behind the clock. The microphone
    // must have a format when this is called.
    std::int64_t framesPerTick() const { return microphone->format->sampleRate / 30; }

    // Feeds one tick's worth of tone (or of silence) and moves time on by one meter period.
    void tick(int count, double amplitude = 0.5)
    {
        for (int i = 0; i < count; ++i) {
            microphone->feed(FakeMicrophone::tone(*microphone->format, framesPerTick(), amplitude, 440, fed));
            fed += framesPerTick();
            // Time moves after the sound is in, so that the meter tick it wakes finds the new
            // frames.
            clock->advance(MacAudioRecorder::meterPeriod);
        }
    }

    std::optional<QString> stopRecording() { return awaitTask(recorder->stop()); }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakeMicrophone* microphone = nullptr;
    std::unique_ptr<MacAudioRecorder> recorder;
    // Frames fed since SetUp. Divided by the sample rate they give the recorded length, which can
    // differ from the time on the clock.
    std::int64_t fed = 0;
    int limits = 0;
    std::vector<std::exception_ptr> failures;
};

struct DeviceFormat
{
    int sampleRate;
    int channelCount;
};

class MacAudioRecorderFormats : public MacAudioRecorderTest, public ::testing::WithParamInterface<DeviceFormat>
{
};

TEST_P(MacAudioRecorderFormats, WritesWhatWasRecordedAsAacInAPrivateM4a)
{
    microphone->format = Microphone::Format{GetParam().sampleRate, GetParam().channelCount};
    awaitTask(recorder->start());
    ASSERT_TRUE(recorder->isRecording());
    tick(90); // 3 s
    EXPECT_NEAR(recorder->elapsed(), 3.0, 0.001);

    const std::optional<QString> file = stopRecording();
    ASSERT_TRUE(file);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(microphone->running);
    const QString captures = MacAudioRecorder::capturesDirectory(std::nullopt);
    EXPECT_EQ(QFileInfo(*file).absolutePath(), captures);
    // The pattern is anchored at both ends: the prefix, a UUID in capital hex digits without
    // braces, and the suffix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^capture-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                  "[0-9A-F]{12}\\.m4a$"))
                    .match(QFileInfo(*file).fileName())
                    .hasMatch())
        << file->toStdString();
    EXPECT_EQ(modeOf(*file), 0600u);
    EXPECT_EQ(modeOf(captures), 0700u);

    // The file is 24000 Hz mono for each device format, so other rates and the stereo input must
    // have been converted on the way.
    const auto stream = probeAudioStream(*file);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("aac"));
    EXPECT_EQ(stream.value(QStringLiteral("profile")), QStringLiteral("LC"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("24000"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")), QStringLiteral("1"));
    // A short recording need not hit the nominal bit rate exactly, so 75 to 135 percent of it is
    // accepted.
    const double bitRate = stream.value(QStringLiteral("bit_rate")).toDouble();
    EXPECT_GT(bitRate, 0.75 * CaptureEncoder::bitRate);
    EXPECT_LT(bitRate, 1.35 * CaptureEncoder::bitRate);
    // Measured in frames and not in time: at 16000 Hz, 90 ticks feed 47970 frames, or 2.998 s,
    // while the clock says 3 s.
    const double recorded = double(fed) / GetParam().sampleRate;
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toDouble(), recorded, aacFrameSeconds);
    EXPECT_TRUE(decodesCleanly(*file));

    // Handed over: the recorder keeps no file.
    EXPECT_EQ(stopRecording(), std::nullopt);
    EXPECT_TRUE(QFile::exists(*file));
}

// Against the file's 24000 Hz, the devices cover a rate twice as high, an uneven ratio in stereo,
// a lower rate and one that already matches.
INSTANTIATE_TEST_SUITE_P(Devices, MacAudioRecorderFormats,
                         ::testing::Values(DeviceFormat{48000, 1}, DeviceFormat{44100, 2}, DeviceFormat{16000, 1},
                                           DeviceFormat{24000, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.sampleRate) + "Hz" +
                                    std::to_string(info.param.channelCount) + "ch";
                         });

TEST_F(MacAudioRecorderTest, StartDeletesEarlierCapturesAndNothingElse)
{
    const QString captures = MacAudioRecorder::capturesDirectory(std::nullopt);
    // A capture's name begins with capture- and ends in .m4a, in lower case, with anything or even
    // nothing in between. Each kept name breaks this somewhere: by its case, by a further suffix
    // or by a different beginning.
    const QStringList kept = {QStringLiteral("capture-old.M4A"), QStringLiteral("capture-old.m4a.part"),
                              QStringLiteral("notes.txt"), QStringLiteral("other.m4a"),
                              QStringLiteral("recapture-old.m4a")};
    const QStringList deleted = {QStringLiteral("capture-1.m4a"), QStringLiteral("capture-.m4a"),
                                 QStringLiteral("capture-x.y.m4a")};
    // Opening a file for writing makes no folders, so the one that SetUp removed must be back
    // before start() is called.
    for (const QString& name : kept + deleted) {
        QFile file(captures + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(captures).mkdir(QStringLiteral("capture-folder")));

    awaitTask(recorder->start());
    // No sound was fed, and the stop still hands over a file.
    const std::optional<QString> file = stopRecording();
    ASSERT_TRUE(file);

    QStringList expected = kept;
    expected << QFileInfo(*file).fileName();
    // The new name holds a fresh UUID, so its place in the sorted listing is not known beforehand.
    expected.sort();
    EXPECT_EQ(captureFiles(), expected);
    EXPECT_TRUE(QFileInfo(captures + QStringLiteral("/capture-folder")).isDir());

    // The next start takes the previous recording away as well.
    awaitTask(recorder->start());
    EXPECT_FALSE(QFile::exists(*file));
    awaitTask(recorder->discard());
}

TEST_F(MacAudioRecorderTest, PurgeAtStartUpDeletesLeftoverCaptures)
{
    const QString captures = MacAudioRecorder::capturesDirectory(std::nullopt);
    for (const QString& name : {QStringLiteral("capture-A.m4a"), QStringLiteral("keep.txt")}) {
        QFile file(captures + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Called on the class, so the purge needs no recorder and no start.
    MacAudioRecorder::purgeCaptures(std::nullopt);
    EXPECT_EQ(captureFiles(), QStringList{QStringLiteral("keep.txt")});
}

// A recorder handed the application's store root records into its "Captures" folder and nowhere
// else: the store's default root gets nothing, and the purge of that root finds the leftover.
TEST_F(MacAudioRecorderTest, ARecorderHandedAStoreRootRecordsThereAndNowhereElse)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    std::optional<QString> file;
    {
        // The user's homes, empty while the recorder records and prepares its folder: they stay so.
        const EmptyUserHomes homes;
        ASSERT_TRUE(homes.isValid());
        // Replacing the recorder destroys the fake microphone made in SetUp, so `microphone`, and
        // with it tick(), must not be used in the rest of this test.
        recorder = std::make_unique<MacAudioRecorder>(clock, std::make_unique<FakeMicrophone>(), root.path());
        awaitTask(recorder->start());
        file = stopRecording();
        EXPECT_TRUE(homes.files().isEmpty()) << homes.files().join(u' ').toStdString();
    }
    ASSERT_TRUE(file);

    EXPECT_EQ(QFileInfo(*file).absolutePath(), root.filePath(QStringLiteral("Captures")));
    EXPECT_EQ(MacAudioRecorder::capturesDirectory(root.path()), root.filePath(QStringLiteral("Captures")));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("Captures"))), 0700u);
    EXPECT_TRUE(captureFiles().isEmpty()) << "a recording went to the default store root";

    MacAudioRecorder::purgeCaptures(root.path());
    EXPECT_FALSE(QFile::exists(*file));
}

TEST_F(MacAudioRecorderTest, StartingWhileRecordingChangesNothing)
{
    awaitTask(recorder->start());
    tick(3);
    const QStringList before = captureFiles();
    awaitTask(recorder->start());
    EXPECT_EQ(microphone->starts, 1);
    EXPECT_EQ(captureFiles(), before);
    // Three ticks of 1/30 s make 0.1 s; a second start that began afresh would read 0.
    EXPECT_NEAR(recorder->elapsed(), 0.1, 0.001) << "not reset";
    awaitTask(recorder->discard());
    EXPECT_TRUE(captureFiles().isEmpty());
}

TEST_F(MacAudioRecorderTest, WithoutAnInputDeviceNothingIsRecorded)
{
    microphone->format.reset();
    try {
        // An exception thrown inside the task comes out of awaitTask(), so the FAIL below is
        // reached only if the start succeeded.
        awaitTask(recorder->start());
        FAIL() << "started without a device";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_AUDIO_UNAVAILABLE"));
        EXPECT_FALSE(failure.message);
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(captureFiles().isEmpty());
    EXPECT_EQ(stopRecording(), std::nullopt);
    // A sleeper on the virtual clock would be a meter loop still waiting for its next tick.
    EXPECT_EQ(clock->pendingSleepers(), 0) << "no meter runs";

    // A device that turns up later records as usual.
    microphone->format = Microphone::Format{48000, 1};
    awaitTask(recorder->start());
    EXPECT_TRUE(recorder->isRecording());
    awaitTask(recorder->discard());
}

TEST_F(MacAudioRecorderTest, ADeviceLostWhileRecordingEndsThroughOnFailureWithoutAFile)
{
    awaitTask(recorder->start());
    tick(30);
    // The file exists while recording goes on, so the empty listing further down shows that the
    // failure removed it.
    ASSERT_EQ(captureFiles().size(), 1);
    microphone->fail();
    // The failure may arrive through the event loop, so events are served for up to 10 s of real
    // time while the virtual clock stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 10000));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(codeOf(failures.front()), "INPUT_AUDIO_UNAVAILABLE");
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(captureFiles().isEmpty());
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());
    EXPECT_EQ(stopRecording(), std::nullopt);
    EXPECT_EQ(limits, 0);
}

TEST_F(MacAudioRecorderTest, AStopThatOvertakesTheStartLeavesNothingBehind)
{
    // The start waits for the worker (clearing the folder, then opening the file); the owner stops
    // meanwhile. Which step the stop meets depends on the worker, so both outcomes are checked.
    QCoro::Task<void> starting = recorder->start();
    // The start runs up to its first wait as soon as it is called, so the recorder counts as
    // recording before the task is awaited.
    EXPECT_TRUE(recorder->isRecording());
    const std::optional<QString> file = stopRecording();
    bool cancelled = false;
    try {
        // The overtaken start is still awaited, to learn how it ended. Without a file it must have
        // been cancelled; with one, either ending is accepted.
        awaitTask(std::move(starting));
    } catch (const CancellationError&) {
        cancelled = true;
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(microphone->running);
    EXPECT_EQ(clock->pendingSleepers(), 0) << "no meter runs";
    // The stop hands over whatever was created; nothing else is left.
    EXPECT_EQ(captureFiles(), file ? QStringList{QFileInfo(*file).fileName()} : QStringList());
    if (!file) {
        EXPECT_TRUE(cancelled);
    }

    // The recorder is as good as new.
    awaitTask(recorder->start());
    tick(3);
    EXPECT_TRUE(stopRecording());
}

TEST_F(MacAudioRecorderTest, AFileThatCannotBeWrittenIsNotHandedOver)
{
    awaitTask(recorder->start());
    tick(90);
    // A disk that is full when the recording is written out: the file-size limit stands in for it
    // (the muxer writes the sound when it finishes the file).
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, because a process may raise that again up to the hard limit
    // without privileges. It applies to the whole process, so it is put back right after the stop,
    // before the checks.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> file = stopRecording();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(file, std::nullopt);
    EXPECT_TRUE(captureFiles().isEmpty()) << "the unfinished file is removed";
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(failures.empty()) << "the owner's own stop reports through its result";
}

TEST_F(MacAudioRecorderTest, DiscardDeletesTheRecording)
{
    awaitTask(recorder->start());
    tick(10);
    awaitTask(recorder->discard());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(captureFiles().isEmpty());
    // Without a recording there is nothing to stop or delete.
    awaitTask(recorder->discard());
    EXPECT_EQ(stopRecording(), std::nullopt);
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());
}

TEST_F(MacAudioRecorderTest, TheMeterReadsAverageAndPeakPowerInDbfs)
{
    awaitTask(recorder->start());
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());

    // A sine at half of full scale: RMS 0.5/√2, peak 0.5.
    MicrophoneActivity expected;
    // The same readings, about -9.03 dBFS average and -6.02 dBFS peak, go into a separate
    // activity, so the recorder is held to the meter's own rules. One tick holds 440 / 30 = 14.67
    // cycles of the tone, not a whole number, so the measured RMS is slightly off and the
    // tolerance is 1e-3.
    for (int i = 0; i < 5; ++i) {
        tick(1, 0.5);
        expected.update(20 * std::log10(0.5 / std::sqrt(2.0)), 20 * std::log10(0.5));
        EXPECT_NEAR(recorder->activity().level, expected.level, 1e-3) << "tick " << i;
    }
    EXPECT_TRUE(recorder->activity().audible);
    EXPECT_NEAR(recorder->activity().phase, 5.0 / 30, 1e-9);
    for (int i = 0; i < MicrophoneActivity::barCount; ++i) {
        EXPECT_GT(recorder->activity().bars[i], 0.1) << "bar " << i;
    }

    // Digital silence: speech ends at once and the level decays to nothing.
    tick(1, 0);
    EXPECT_FALSE(recorder->activity().audible);
    // Even from a level of 1, falling to 0.72 of itself on each tick passes under 0.008 on the
    // 15th, where the meter snaps to zero. So 20 ticks are enough for an exact 0.
    tick(20, 0);
    EXPECT_EQ(recorder->activity().level, 0);
    EXPECT_EQ(recorder->activity().bars, MicrophoneActivity::silent().bars);
    EXPECT_EQ(recorder->activity().phase, 0);

    // Stopping silences the meter and ends its ticks.
    tick(2, 0.5);
    EXPECT_GT(recorder->activity().level, 0);
    ASSERT_TRUE(stopRecording());
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(MacAudioRecorderTest, ATickWithoutNewSoundRepeatsTheLastReading)
{
    awaitTask(recorder->start());
    tick(3, 0.5);
    const double level = recorder->activity().level;
    // Only the clock moves here. Taken as silence, this tick would end speech and lower the level;
    // the repeated loud reading lets it climb further towards its target.
    clock->advance(MacAudioRecorder::meterPeriod);
    EXPECT_TRUE(recorder->activity().audible);
    EXPECT_GT(recorder->activity().level, level);
    awaitTask(recorder->discard());
}

TEST_F(MacAudioRecorderTest, OnLimitFiresFrom295SecondsAndTheFileIsWhole)
{
    // At 24000 Hz a tick is exactly 800 frames, so sound and clock approach the limit together:
    // 295 s is 7,080,000 frames, or 8850 ticks.
    microphone->format = Microphone::Format{24000, 1};
    awaitTask(recorder->start());
    // 294.7 s: not yet.
    for (int block = 0; block < 8841; block += 100) {
        // 8841 ticks make 294.7 s, fed in blocks of 100 with a last one of 41. Events are served
        // between blocks, so that an onLimit called too early would have arrived before the check.
        tick(std::min(100, 8841 - block));
        QCoreApplication::processEvents();
    }
    EXPECT_LT(recorder->elapsed(), 295);
    EXPECT_EQ(limits, 0);

    // The sound reaches 295 s: the recorder stops taking it by itself and says so once.
    tick(9);
    // 8841 + 9 ticks bring the sound to exactly 295 s. The wait is in real time, since the
    // callback may need events to be served.
    ASSERT_TRUE(QTest::qWaitFor([&] { return limits > 0; }, 30000));
    EXPECT_FALSE(microphone->running);
    // Time reaches 295 s: every tick calls it again until the owner stops.
    const int before = limits;
    tick(1);
    EXPECT_GE(recorder->elapsed(), 295);
    EXPECT_EQ(limits, before + 1);
    tick(2);
    EXPECT_EQ(limits, before + 3);

    const std::optional<QString> file = stopRecording();
    ASSERT_TRUE(file);
    tick(3);
    EXPECT_EQ(limits, before + 3) << "no limit after the stop";
    EXPECT_GE(recorder->elapsed(), 295) << "kept after the stop";
    const auto stream = probeAudioStream(*file);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("aac"));
    // The three ticks fed after the limit, 0.1 s of tone, must not be in the file.
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toDouble(), 295.0, aacFrameSeconds);
    EXPECT_TRUE(decodesCleanly(*file));
}

} // namespace
