// The recorder on the real microphone path: Qt Multimedia on the test session's sound server, whose
// virtual microphone plays what a test writes into its FIFO.
#include "dictation/MacAudioRecorder.h"

#include "core/InputFailure.h"
#include "dictation/CaptureEncoder.h"
#include "platform/linux/OnDemandAudioInput.h"
#include "platform/linux/OnDemandMicrophone.h"
#include "support/AwaitTask.h"
#include "support/FakeMicrophone.h"
#include "support/MediaProbe.h"
#include "support/VirtualMicrophone.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Length of one encoded frame, used as the tolerance for the duration of a recording, since audio
// is encoded in whole frames. The cast keeps the division from being done in integers.
constexpr double aacFrameSeconds = double(CaptureEncoder::frameSize) / CaptureEncoder::sampleRate;

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// path that cannot be read gives 0, which fails a comparison with 0600 or 0700.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A directory that does not exist gives an empty list, so tests can count files without creating
// it first.
QStringList captureFiles()
{
    return QDir(MacAudioRecorder::capturesDirectory(std::nullopt))
        .entryList({QStringLiteral("capture-*.m4a")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives each test a fresh recorder on the session's virtual microphone and collects what its
// callbacks report. Tests may unplug the microphone, so both SetUp and TearDown plug it in again.
class MacAudioRecorderDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (micFifo().isEmpty()) {
            GTEST_SKIP() << "no virtual microphone: run inside scripts/test-session";
        }
        useVirtualMicrophone();
        // The device appears in Qt's list some time after it was plugged in, and a recorder
        // started earlier could find no input.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QMediaDevices::defaultAudioInput().isNull(); }, 10000));
        // Removes what earlier runs left, so that the counts of one file or none refer to this
        // test alone.
        QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();
        // The microphone from the audio input plugin the build places beside the program, as the
        // program loads it.
        const auto input = std::make_shared<OnDemandAudioInput>(QStringList{QStringLiteral(QUIBREL_PLUGIN_DIR)},
                                                                QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE));
        recorder = std::make_unique<MacAudioRecorder>(
            Clock::system(), std::make_unique<OnDemandMicrophone>(input, Clock::system()), std::nullopt);
        recorder->onLimit = [this] { ++limits; };
        // Failures are stored rather than thrown, so a test can wait for one and inspect it
        // afterwards.
        recorder->onFailure = [this](std::exception_ptr error) { failures.push_back(std::move(error)); };
    }

    void TearDown() override
    {
        // The callbacks point into this fixture, and recorder is declared before limits and
        // failures, so it would otherwise outlive them during destruction. After a skipped SetUp
        // it is simply null.
        recorder.reset();
        if (!micFifo().isEmpty()) {
            useVirtualMicrophone();
        }
    }

    std::unique_ptr<MacAudioRecorder> recorder;
    int limits = 0;
    std::vector<std::exception_ptr> failures;
};

TEST_F(MacAudioRecorderDevice, RecordsSpeechFromTheMicrophoneIntoAPrivateAacFile)
{
    const QByteArray speech = speechPcm(QStringLiteral("Hold the shortcut, speak, and the finished text appears."));
    ASSERT_GT(speech.size(), micRate * 2) << "espeak-ng made no speech";
    // Two bytes per mono sample: at a rate of 48000, for example, 192000 bytes are 2.0 seconds.
    const double spoken = double(speech.size()) / 2 / micRate;

    awaitTask(recorder->start());
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_EQ(captureFiles().size(), 1);
    bool rose = false;
    {
        MicPlayer player(speech);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Remembers a single loud moment, because the level drops again in pauses and may
                // be low when playback ends.
                rose = rose || (recorder->activity().audible && recorder->activity().level > 0.3);
                return player.finished();
            },
            int(spoken * 1000) + 10000));
        ASSERT_FALSE(player.failed());
    }
    // What is still in the sound server's buffers arrives.
    QTest::qWait(500);
    EXPECT_TRUE(rose) << "speech made the bars rise";
    EXPECT_GT(recorder->elapsed(), spoken * 0.9);

    const std::optional<QString> file = awaitTask(recorder->stop());
    ASSERT_TRUE(file);
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^capture-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                  "[0-9A-F]{12}\\.m4a$"))
                    .match(QFileInfo(*file).fileName())
                    .hasMatch());
    EXPECT_EQ(QFileInfo(*file).absolutePath(), MacAudioRecorder::capturesDirectory(std::nullopt));
    EXPECT_EQ(modeOf(*file), 0600u);
    EXPECT_EQ(modeOf(MacAudioRecorder::capturesDirectory(std::nullopt)), 0700u);

    const auto stream = probeAudioStream(*file);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("aac"));
    EXPECT_EQ(stream.value(QStringLiteral("profile")), QStringLiteral("LC"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("24000"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")), QStringLiteral("1"));
    const double bitRate = stream.value(QStringLiteral("bit_rate")).toDouble();
    // The average rate of a short recording strays from the nominal one, so a range is checked
    // instead of an exact value.
    EXPECT_GT(bitRate, 0.75 * CaptureEncoder::bitRate);
    EXPECT_LT(bitRate, 1.35 * CaptureEncoder::bitRate);
    // Everything played, and nothing else: the virtual microphone sends only what was written.
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toDouble(), spoken, aacFrameSeconds);
    EXPECT_TRUE(decodesCleanly(*file));
    EXPECT_TRUE(failures.empty());
}

TEST_F(MacAudioRecorderDevice, WithoutAnInputDeviceStartFailsAndLeavesNoFile)
{
    removeVirtualMicrophone();
    // Waits until Qt has noticed the removal, otherwise start could still be offered the old
    // device.
    ASSERT_TRUE(QTest::qWaitFor([] { return QMediaDevices::audioInputs().isEmpty(); }, 10000));
    try {
        awaitTask(recorder->start());
        FAIL() << "started without an input device";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_AUDIO_UNAVAILABLE"));
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(captureFiles().isEmpty());
}

TEST_F(MacAudioRecorderDevice, AMicrophoneThatGoesAwayEndsTheRecordingThroughOnFailure)
{
    awaitTask(recorder->start());
    {
        MicPlayer player(FakeMicrophone::tone(Microphone::Format{micRate, 1}, micRate / 2, 0.5));
        // A level above zero proves that sound was arriving, so the failure below comes from a
        // running recording and not from a start that never worked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->activity().level > 0; }, 10000));
    }
    // Confirms that there is a file to lose, which gives the empty list at the end its meaning.
    ASSERT_EQ(captureFiles().size(), 1);
    removeVirtualMicrophone();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 10000));
    try {
        // The callback delivers only an exception pointer; throwing it again is the way to get at
        // its type and code.
        std::rethrow_exception(failures.front());
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_AUDIO_UNAVAILABLE"));
    } catch (...) {
        ADD_FAILURE() << "not an InputFailure";
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(captureFiles().isEmpty());
    EXPECT_EQ(recorder->activity(), MicrophoneActivity::silent());
}

} // namespace
