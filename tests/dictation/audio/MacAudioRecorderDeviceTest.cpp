// The recorder on the real microphone path: Qt Multimedia on the test session's sound server, whose
// virtual microphone plays what a test writes into its FIFO.
#include "dictation/MacAudioRecorder.h"

#include "core/InputFailure.h"
#include "dictation/CaptureEncoder.h"
#include "platform/linux/QtMicrophone.h"
#include "support/AwaitTask.h"
#include "support/FakeMicrophone.h"
#include "support/MediaProbe.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The virtual microphone of the test session: 16 kHz mono signed 16-bit PCM through a FIFO.
constexpr int micRate = 16000;
const QString micSource = QStringLiteral("quibrel_test_mic");
constexpr double aacFrameSeconds = double(CaptureEncoder::frameSize) / CaptureEncoder::sampleRate;

QString micFifo()
{
    return qEnvironmentVariable("QUIBREL_TEST_MIC_FIFO");
}

bool pactl(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool ok =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return ok;
}

bool micLoaded()
{
    QByteArray sources;
    return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources) &&
           sources.contains(micSource.toUtf8());
}

void loadMic()
{
    if (!micLoaded()) {
        pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
               QStringLiteral("source_name=") + micSource, QStringLiteral("file=") + micFifo(),
               QStringLiteral("format=s16le"), QStringLiteral("rate=%1").arg(micRate), QStringLiteral("channels=1")});
    }
    pactl({QStringLiteral("set-default-source"), micSource});
}

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QStringList captureFiles()
{
    return QDir(MacAudioRecorder::capturesDirectory())
        .entryList({QStringLiteral("capture-*.m4a")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Spoken English as the virtual microphone's PCM, made by espeak-ng and resampled by ffmpeg.
QByteArray speechPcm(const QString& text)
{
    QTemporaryDir directory;
    const QString wave = directory.filePath(QStringLiteral("speech.wav"));
    QProcess speak;
    speak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wave, text});
    if (!speak.waitForFinished(30000) || speak.exitCode() != 0) {
        return {};
    }
    QProcess convert;
    convert.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), wave, QStringLiteral("-f"),
                   QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                   QString::number(micRate), QStringLiteral("-")});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0) {
        return {};
    }
    return convert.readAllStandardOutput();
}

// Plays PCM into the virtual microphone at the pace of real time, 20 ms at a time, on a thread of
// its own, so that the sound server hands it on as a device would.
class MicPlayer
{
public:
    explicit MicPlayer(QByteArray pcm) : m_thread([this, pcm = std::move(pcm)] { play(pcm); }) {}
    ~MicPlayer()
    {
        m_stop = true;
        m_thread.join();
    }
    bool finished() const { return m_finished; }
    bool failed() const { return m_failed; }

private:
    void play(const QByteArray& pcm)
    {
        const int descriptor = ::open(QFile::encodeName(micFifo()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            m_failed = true;
            m_finished = true;
            return;
        }
        constexpr qsizetype chunk = micRate / 50 * 2;
        const auto begin = std::chrono::steady_clock::now();
        qsizetype written = 0;
        for (int n = 1; written < pcm.size() && !m_stop; ++n) {
            std::this_thread::sleep_until(begin + n * 20ms);
            const qsizetype end = std::min(pcm.size(), written + chunk);
            while (written < end && !m_stop) {
                const ssize_t done = ::write(descriptor, pcm.constData() + written, size_t(end - written));
                if (done > 0) {
                    written += done;
                } else if (done < 0 && errno == EAGAIN) {
                    pollfd wait{descriptor, POLLOUT, 0};
                    ::poll(&wait, 1, 50);
                } else if (done < 0 && errno != EINTR) {
                    m_failed = true;
                    m_stop = true;
                }
            }
        }
        ::close(descriptor);
        m_finished = true;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

class MacAudioRecorderDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (micFifo().isEmpty()) {
            GTEST_SKIP() << "no virtual microphone: run inside scripts/test-session";
        }
        loadMic();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QMediaDevices::defaultAudioInput().isNull(); }, 10000));
        QDir(MacAudioRecorder::capturesDirectory()).removeRecursively();
        recorder = std::make_unique<MacAudioRecorder>(Clock::system(), std::make_unique<QtMicrophone>());
        recorder->onLimit = [this] { ++limits; };
        recorder->onFailure = [this](std::exception_ptr error) { failures.push_back(std::move(error)); };
    }

    void TearDown() override
    {
        recorder.reset();
        if (!micFifo().isEmpty()) {
            loadMic();
        }
    }

    static void removeMic() { pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-source")}); }

    std::unique_ptr<MacAudioRecorder> recorder;
    int limits = 0;
    std::vector<std::exception_ptr> failures;
};

TEST_F(MacAudioRecorderDevice, RecordsSpeechFromTheMicrophoneIntoAPrivateAacFile)
{
    const QByteArray speech = speechPcm(QStringLiteral("Hold the shortcut, speak, and the finished text appears."));
    ASSERT_GT(speech.size(), micRate * 2) << "espeak-ng made no speech";
    const double spoken = double(speech.size()) / 2 / micRate;

    awaitTask(recorder->start());
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_EQ(captureFiles().size(), 1);
    bool rose = false;
    {
        MicPlayer player(speech);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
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
    EXPECT_EQ(QFileInfo(*file).absolutePath(), MacAudioRecorder::capturesDirectory());
    EXPECT_EQ(modeOf(*file), 0600u);
    EXPECT_EQ(modeOf(MacAudioRecorder::capturesDirectory()), 0700u);

    const auto stream = probeAudioStream(*file);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("aac"));
    EXPECT_EQ(stream.value(QStringLiteral("profile")), QStringLiteral("LC"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("24000"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")), QStringLiteral("1"));
    const double bitRate = stream.value(QStringLiteral("bit_rate")).toDouble();
    EXPECT_GT(bitRate, 0.75 * CaptureEncoder::bitRate);
    EXPECT_LT(bitRate, 1.35 * CaptureEncoder::bitRate);
    // Everything played, and nothing else: the virtual microphone sends only what was written.
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toDouble(), spoken, aacFrameSeconds);
    EXPECT_TRUE(decodesCleanly(*file));
    EXPECT_TRUE(failures.empty());
}

TEST_F(MacAudioRecorderDevice, WithoutAnInputDeviceStartFailsAndLeavesNoFile)
{
    removeMic();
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->activity().level > 0; }, 10000));
    }
    ASSERT_EQ(captureFiles().size(), 1);
    removeMic();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 10000));
    try {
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
