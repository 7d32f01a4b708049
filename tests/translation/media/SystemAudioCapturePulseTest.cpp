// The system-audio capture on a real sound server: the test session's PulseAudio, whose default
// output is a null sink that `paplay` plays into, and private servers that a test starts, empties or
// kills without disturbing anyone else.
#include "translation/SystemAudioCapture.h"

#include "core/TranslationServiceError.h"
#include "platform/linux/PulseSystemAudioSource.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "translation/SystemAudioStreamError.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

bool installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Runs pactl against the server at `address` (the session's when empty); its output, or none when it
// failed.
std::optional<QByteArray> pactl(const QString& address, QStringList arguments)
{
    QProcess process;
    if (!address.isEmpty()) {
        arguments.prepend(QStringLiteral("--server=%1").arg(address));
    }
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

bool serverAnswers(const QString& address = {})
{
    return pactl(address, {QStringLiteral("info")}).has_value();
}

// A PulseAudio server of the test's own, with no output until the test adds one. It has a runtime
// directory and HOME of its own, and no session bus, whose names the test session's server holds.
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        if (!m_folder.isValid()) {
            return;
        }
        QDir(m_folder.path()).mkpath(QStringLiteral("home"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=%1").arg(m_folder.filePath(QStringLiteral("no-bus"))));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--log-level=error"),
                         QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                             .arg(m_folder.filePath(QStringLiteral("native")))});
        if (!m_process.waitForStarted(5000)) {
            return;
        }
        m_ready = QTest::qWaitFor([this] { return serverAnswers(address()); }, 10000);
    }

    ~PrivateSoundServer() { kill(); }

    bool ready() const { return m_ready; }
    QString address() const { return QStringLiteral("unix:") + m_folder.filePath(QStringLiteral("native")); }

    // Adds a null sink; gives its module's index, or -1.
    int addOutput(const QString& name)
    {
        const std::optional<QByteArray> index =
            pactl(address(), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                              QStringLiteral("sink_name=%1").arg(name), QStringLiteral("rate=48000")});
        bool ok = false;
        const int module = index ? index->trimmed().toInt(&ok) : -1;
        return ok ? module : -1;
    }
    bool removeOutput(int module)
    {
        return pactl(address(), {QStringLiteral("unload-module"), QString::number(module)}).has_value();
    }
    bool setDefaultOutput(const QString& name)
    {
        return pactl(address(), {QStringLiteral("set-default-sink"), name}).has_value();
    }

    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_ready = false;
};

// What reached onPCM on the capture thread: the samples, and when each chunk came with the count
// of samples up to and including it.
class PcmLog
{
public:
    struct Arrival
    {
        Steady::time_point time;
        size_t samples;
    };

    void add(const QByteArray& pcm)
    {
        std::lock_guard lock(m_mutex);
        if (m_threadName.empty()) {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            m_threadName = name;
        }
        const size_t at = m_samples.size();
        m_samples.resize(at + static_cast<size_t>(pcm.size()) / 2);
        std::memcpy(m_samples.data() + at, pcm.constData(), static_cast<size_t>(pcm.size()));
        m_arrivals.push_back({Steady::now(), m_samples.size()});
    }

    std::vector<std::int16_t> samples() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    std::vector<Arrival> arrivals() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples.size();
    }
    std::string threadName() const
    {
        std::lock_guard lock(m_mutex);
        return m_threadName;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    std::vector<Arrival> m_arrivals;
    std::string m_threadName;
};

// Where the first 100 ms block louder than silence begins; npos when none is.
size_t firstLoudBlock(const std::vector<std::int16_t>& pcm)
{
    constexpr size_t block = 1600;
    for (size_t start = 0; start + block <= pcm.size(); start += block) {
        const auto [low, high] = std::minmax_element(pcm.begin() + start, pcm.begin() + start + block);
        if (*high > 1000 || *low < -1000) {
            return start;
        }
    }
    return std::string::npos;
}

// The frequency of a tone at 16 kHz, from the median spacing of its rising zero crossings. A
// crossing counts only where the wave swings well past zero on both sides, and the median ignores
// the odd period that a dropout or the resampler's ringing around it breaks when the machine is busy.
double frequency(const std::vector<std::int16_t>& pcm, size_t from, size_t to)
{
    constexpr int swing = 500;
    std::vector<double> crossings;
    bool low = false;
    size_t lastNegative = from;
    for (size_t i = from; i < to; ++i) {
        if (pcm[i] < 0) {
            lastNegative = i;
        }
        if (pcm[i] < -swing) {
            low = true;
        } else if (low && pcm[i] > swing && lastNegative + 1 < to) {
            low = false;
            const double before = pcm[lastNegative];
            const double after = pcm[lastNegative + 1];
            crossings.push_back(static_cast<double>(lastNegative) + (-before) / (after - before));
        }
    }
    if (crossings.size() < 3) {
        return 0;
    }
    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i) {
        periods.push_back(crossings[i] - crossings[i - 1]);
    }
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return 16000 / periods[periods.size() / 2];
}

std::unique_ptr<SystemAudioCapture> makeCapture(PcmLog& log, const QString& server = {})
{
    auto capture = std::make_unique<SystemAudioCapture>(std::make_unique<PulseSystemAudioSource>(server));
    capture->onPCM = [&log](const QByteArray& pcm) { log.add(pcm); };
    return capture;
}

TEST(SystemAudioCapturePulseTest, AToneThatPlaysReachesOnPcmAt16000SamplesASecond)
{
    if (!installed("paplay") || !installed("ffmpeg") || !serverAnswers()) {
        GTEST_SKIP() << "no PulseAudio server, paplay or ffmpeg in this session";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000:duration=10"), tone}));

    PcmLog log;
    const std::unique_ptr<SystemAudioCapture> capture = makeCapture(log);
    awaitTask(capture->start());
    awaitTask(capture->startCapturing());

    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--latency-msec=20"), tone});
    ASSERT_TRUE(player.waitForStarted(5000));
    // The monitor hears the tone a second or two after playback begins.
    size_t loudFrom = std::string::npos;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loudFrom = firstLoudBlock(log.samples());
            return loudFrom != std::string::npos;
        },
        15000))
        << "the tone never reached onPCM";
    const size_t measuredFrom = log.arrivals().size() - 1;
    QTest::qWait(3000);

    const std::vector<PcmLog::Arrival> arrivals = log.arrivals();
    const PcmLog::Arrival first = arrivals[measuredFrom];
    const PcmLog::Arrival last = arrivals.back();
    const double seconds = std::chrono::duration<double>(last.time - first.time).count();
    ASSERT_GT(seconds, 2.5);
    EXPECT_NEAR((last.samples - first.samples) / seconds, 16000, 800);

    const std::vector<std::int16_t> pcm = log.samples();
    // A block past the tone's start, where it plays steadily.
    const size_t from = loudFrom + 3200;
    ASSERT_GT(pcm.size(), from + 16000);
    EXPECT_NEAR(frequency(pcm, from, from + 16000), 440, 22);
    EXPECT_EQ(log.threadName().rfind("Quibrel.system", 0), 0u) << log.threadName();

    // Stopped while the tone still plays: not one more chunk.
    awaitTask(capture->stop());
    const size_t stoppedAt = log.count();
    QTest::qWait(300);
    EXPECT_EQ(log.count(), stoppedAt);
    EXPECT_EQ(player.state(), QProcess::Running) << "the tone ended before the capture stopped";
    player.kill();
    player.waitForFinished(5000);
}

struct MissingOutputCase
{
    const char* name;
    bool serverRuns;
};

class SystemAudioCapturePulseMissingTest : public ::testing::TestWithParam<MissingOutputCase>
{
};

TEST_P(SystemAudioCapturePulseMissingTest, FailsWithTheNetworkError)
{
    if (!installed("pulseaudio") || !installed("pactl")) {
        GTEST_SKIP() << "PulseAudio is not installed";
    }
    // A server with no output at all, or no server behind the address.
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    if (!GetParam().serverRuns) {
        server.kill();
    }
    PcmLog log;
    const std::unique_ptr<SystemAudioCapture> capture = makeCapture(log, server.address());
    try {
        awaitTask(capture->start());
        FAIL() << "start succeeded";
    } catch (const TranslationServiceError& error) {
        EXPECT_EQ(error, TranslationServiceError::network());
    }
    awaitTask(capture->stop());
}

INSTANTIATE_TEST_SUITE_P(Servers, SystemAudioCapturePulseMissingTest,
                         ::testing::Values(MissingOutputCase{"noOutput", true}, MissingOutputCase{"noServer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A desktop without libpulse: the capture fails as one without a sound server does, and a log line
// names the library, once however often it is tried.
TEST(SystemAudioCapturePulseTest, WithoutLibpulseFailsWithTheNetworkErrorAndOneLogLineNamingIt)
{
    const std::string missing = "libpulse-not-installed.so.0";
    LogCapture logged;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SystemAudioCapture capture(std::make_unique<PulseSystemAudioSource>(QString(), missing));
        try {
            awaitTask(capture.start());
            ADD_FAILURE() << "start succeeded";
        } catch (const TranslationServiceError& error) {
            EXPECT_EQ(error, TranslationServiceError::network());
        }
        awaitTask(capture.stop());
    }
    const QStringList lines = logged.messages(QStringLiteral("app.quibrel.platform.pulse"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(QString::fromStdString(missing))) << lines.first().toStdString();
}

enum class Loss
{
    serverKilled,
    outputRemoved,
};

class SystemAudioCapturePulseLossTest : public ::testing::TestWithParam<Loss>
{
};

// The server goes away, or the output being recorded does while another remains: the capture
// reports it rather than going silent or recording the other output.
TEST_P(SystemAudioCapturePulseLossTest, IsReportedOnceAsTheStreamStopping)
{
    if (!installed("pulseaudio") || !installed("pactl")) {
        GTEST_SKIP() << "PulseAudio is not installed";
    }
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    const int recorded = server.addOutput(QStringLiteral("recorded"));
    ASSERT_GE(recorded, 0);
    ASSERT_GE(server.addOutput(QStringLiteral("other")), 0);
    ASSERT_TRUE(server.setDefaultOutput(QStringLiteral("recorded")));

    PcmLog log;
    const std::unique_ptr<SystemAudioCapture> capture = makeCapture(log, server.address());
    std::vector<std::exception_ptr> failures;
    capture->onFailure = [&failures](std::exception_ptr error) { failures.push_back(error); };
    awaitTask(capture->start());
    awaitTask(capture->startCapturing());
    // An idle output's monitor still runs: its silence shows that the capture is live.
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.count() > 1600; }, 10000));

    if (GetParam() == Loss::serverKilled) {
        server.kill();
    } else {
        ASSERT_TRUE(server.removeOutput(recorded));
    }
    ASSERT_TRUE(QTest::qWaitFor([&failures] { return !failures.empty(); }, 10000));
    try {
        std::rethrow_exception(failures.front());
    } catch (const SystemAudioStreamError& error) {
        EXPECT_FALSE(error.detail.isEmpty());
    } catch (...) {
        ADD_FAILURE() << "not the stream's error";
    }

    const size_t lostAt = log.count();
    QTest::qWait(300);
    EXPECT_EQ(log.count(), lostAt) << "the capture went on recording";
    awaitTask(capture->stop());
    EXPECT_EQ(failures.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Losses, SystemAudioCapturePulseLossTest,
                         ::testing::Values(Loss::serverKilled, Loss::outputRemoved), [](const auto& info) {
                             return std::string(info.param == Loss::serverKilled ? "serverKilled" : "outputRemoved");
                         });

} // namespace
