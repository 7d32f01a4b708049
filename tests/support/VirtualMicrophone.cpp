/*
 * Feeds synthetic speech to recording programs through a sound server source that reads from a
 * named pipe. useVirtualMicrophone() loads that source and makes it the default, speechPcm() turns
 * text into samples, and MicPlayer writes samples to the pipe from its own thread at the speed of
 * live sound. They share one format, 16-bit little-endian mono at micRate, so a change to it must
 * reach all three. The source has to be loaded before playing starts, or the player may find no
 * reader.
 */
#include "support/VirtualMicrophone.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString micSource = QStringLiteral("quibrel_test_mic");

bool pactl(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // waitForFinished() is also false when pactl cannot be started, so a missing program counts as
    // a failure.
    const bool ok =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return ok;
}

} // namespace

QString micFifo()
{
    return qEnvironmentVariable("QUIBREL_TEST_MIC_FIFO");
}

bool useVirtualMicrophone()
{
    QByteArray sources;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources)) {
        return false;
    }
    // A source left by an earlier call is reused instead of loading the module a second time.
    if (!sources.contains(micSource.toUtf8())) {
        pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
               QStringLiteral("source_name=") + micSource, QStringLiteral("file=") + micFifo(),
               QStringLiteral("format=s16le"), QStringLiteral("rate=%1").arg(micRate), QStringLiteral("channels=1")});
    }
    return pactl({QStringLiteral("set-default-source"), micSource});
}

void removeVirtualMicrophone()
{
    // Unloading by name removes every pipe source of the sound server, not just the one loaded
    // above.
    pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-source")});
}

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
    // Resamples from whatever rate espeak-ng chose and drops the WAV header, which the pipe source
    // would take for sound.
    convert.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), wave, QStringLiteral("-f"),
                   QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                   QString::number(micRate), QStringLiteral("-")});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0) {
        return {};
    }
    return convert.readAllStandardOutput();
}

MicPlayer::MicPlayer(QByteArray pcm) : m_thread([this, pcm = std::move(pcm)] { play(pcm); }) {}

MicPlayer::~MicPlayer()
{
    m_stop = true;
    m_thread.join();
}

void MicPlayer::play(const QByteArray& pcm)
{
    // Non-blocking: without a reader the open fails instead of hanging, and a full pipe is waited
    // for in short polls, so that a stop is always seen.
    const int descriptor = ::open(QFile::encodeName(micFifo()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        m_failed = true;
        m_finished = true;
        return;
    }
    // 20 ms of sound: a fiftieth of the rate in samples, two bytes each. A rate of 16000 would
    // give 640 bytes.
    constexpr qsizetype chunk = micRate / 50 * 2;
    const auto begin = std::chrono::steady_clock::now();
    qsizetype written = 0;
    for (int n = 1; written < pcm.size() && !m_stop; ++n) {
        // Timed from the start, so delays do not add up: chunk 5 is due at 100 ms however late
        // chunk 4 was.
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
    // Also set after a stop or a failure, so it means that playing has ended, not that the samples
    // went out.
    m_finished = true;
}
