#include "dictation/MacAudioRecorder.h"

#include "core/DirectoryListing.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/PrivateFolders.h"
#include "core/UuidText.h"
#include "dictation/CaptureEncoder.h"
#include "platform/Microphone.h"
#include "store/InputSharedStorage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcRecorder, "app.quibrel.dictation.recorder")

// What a meter reads for no signal at all.
constexpr double silencePower = -160;

QString audioUnavailableCode()
{
    return QStringLiteral("INPUT_AUDIO_UNAVAILABLE");
}

double decibels(double powerRatio)
{
    return powerRatio > 0 ? std::max(10 * std::log10(powerRatio), silencePower) : silencePower;
}

} // namespace

// One recording. The meter fields belong to the UI thread, the encoder fields to the worker thread;
// the format and the path are set before the worker sees the session.
struct MacAudioRecorder::Session
{
    Microphone::Format format;
    QString path;
    // The start has finished: failures from now on are reported through onFailure.
    bool started = false;
    // The recording reached its maximum duration and stopped taking sound.
    bool stoppedItself = false;
    // A failure that came while the start was still running; the start throws it.
    std::exception_ptr failure;
    Clock::Duration startedAt{};

    // Channel 0 since the last meter tick (UI thread).
    double sumOfSquares = 0;
    std::int64_t sampleCount = 0;
    int peak = 0;
    double averagePower = silencePower;
    double peakPower = silencePower;

    // Worker thread only.
    std::unique_ptr<CaptureEncoder> encoder;
    bool encoderFailed = false;
    bool encoderFull = false;
};

MacAudioRecorder::MacAudioRecorder(std::shared_ptr<Clock> clock, std::unique_ptr<Microphone> microphone,
                                   std::optional<QString> storeRoot, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_microphone(std::move(microphone)), m_storeRoot(std::move(storeRoot))
{
    m_worker.setMaxThreadCount(1);
    connect(m_microphone.get(), &Microphone::captured, this, &MacAudioRecorder::receive);
    connect(m_microphone.get(), &Microphone::failed, this, [this] {
        if (m_recording) {
            fail(m_recording, std::make_exception_ptr(InputFailure(audioUnavailableCode())));
        }
    });
}

MacAudioRecorder::~MacAudioRecorder()
{
    if (m_meter) {
        m_meter->cancel();
    }
    m_microphone->disconnect(this);
    m_microphone->stop();
    // Nothing may post back to this object once it is gone.
    m_worker.waitForDone();
}

QString MacAudioRecorder::capturesDirectory(const std::optional<QString>& storeRoot)
{
    const QString directory =
        (storeRoot ? *storeRoot : InputSharedStorage::rootDirectory()) + QStringLiteral("/Captures");
    // Voice recordings are private: the folder, and any missing folder above it (a registered
    // product's root may not exist yet), is the owner's alone.
    PrivateFolders::make(directory);
    return directory;
}

void MacAudioRecorder::purgeCaptures(const std::optional<QString>& storeRoot)
{
    prepareCaptures(storeRoot);
}

QString MacAudioRecorder::prepareCaptures(const std::optional<QString>& storeRoot)
{
    const QString directory = capturesDirectory(storeRoot);
    DirectoryListing listing(directory);
    while (const std::optional<QByteArray> entry = listing.next()) {
        const QString name = QFile::decodeName(*entry);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (name.startsWith(QLatin1String("capture-")) && dot >= 0 && name.sliced(dot + 1) == QLatin1String("m4a")) {
            // Best effort: a file that cannot go now goes at a later start.
            listing.remove(*entry);
        }
    }
    return directory;
}

QCoro::Task<void> MacAudioRecorder::start()
{
    if (m_recording) {
        co_return;
    }
    const auto session = std::make_shared<Session>();
    m_recording = session;
    const QPointer<MacAudioRecorder> self(this);
    QThreadPool* const worker = &m_worker;

    QString directory;
    std::exception_ptr error;
    try {
        auto prepare = [root = m_storeRoot] { return prepareCaptures(root); };
        auto preparing = Background::run(worker, std::move(prepare));
        directory = co_await preparing;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_recording != session) {
        throw CancellationError();
    }
    if (error) {
        m_recording.reset();
        std::rethrow_exception(error);
    }

    const std::optional<Microphone::Format> format = m_microphone->start();
    if (!format || format->sampleRate <= 0 || format->channelCount <= 0) {
        m_microphone->stop();
        m_recording.reset();
        throw InputFailure(audioUnavailableCode());
    }
    session->format = *format;
    session->startedAt = m_clock->continuous();
    session->path =
        directory + QStringLiteral("/capture-") + UuidText::format(QUuid::createUuid()) + QStringLiteral(".m4a");
    m_file = session->path;

    // Sound that arrives meanwhile queues behind the encoder's creation on the worker.
    auto open = [session] {
        const std::int64_t limit = maximumDuration.count() * std::int64_t{session->format.sampleRate};
        session->encoder = std::make_unique<CaptureEncoder>(session->path, session->format.sampleRate,
                                                            session->format.channelCount, limit);
    };
    try {
        auto opening = Background::run(worker, std::move(open));
        co_await opening;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_recording != session) {
        throw CancellationError();
    }
    if (error) {
        // The encoder leaves no file behind when it cannot start.
        m_microphone->stop();
        m_recording.reset();
        m_file.reset();
        std::rethrow_exception(error);
    }
    if (session->failure) {
        auto discarding = discard();
        co_await discarding;
        std::rethrow_exception(session->failure);
    }

    session->started = true;
    setElapsed(0);
    setActivity(MicrophoneActivity::silent());
    CancellationSource meter;
    m_meter = meter;
    runMeter(self, m_clock, meter.token(), session->startedAt);
}

QCoro::Task<std::optional<QString>> MacAudioRecorder::stop()
{
    if (m_meter) {
        m_meter->cancel();
        m_meter.reset();
    }
    const std::shared_ptr<Session> session = std::exchange(m_recording, nullptr);
    if (session) {
        m_microphone->stop();
    }
    setActivity(MicrophoneActivity::silent());
    const std::optional<QString> file = std::exchange(m_file, std::nullopt);
    if (!session || !file) {
        co_return std::nullopt;
    }
    // Runs after every piece of sound already handed to the worker.
    auto finish = [session] { return finishFile(*session); };
    auto finishing = Background::run(&m_worker, std::move(finish));
    const bool finished = co_await finishing;
    if (!finished) {
        co_return std::nullopt;
    }
    co_return file;
}

QCoro::Task<void> MacAudioRecorder::discard()
{
    const QPointer<MacAudioRecorder> self(this);
    auto stopping = stop();
    const std::optional<QString> file = co_await stopping;
    if (!file) {
        co_return;
    }
    if (!self) {
        QFile::remove(*file);
        co_return;
    }
    auto remove = [path = *file] { QFile::remove(path); };
    auto removing = Background::run(&m_worker, std::move(remove));
    co_await removing;
}

bool MacAudioRecorder::finishFile(Session& session)
{
    if (!session.encoder) {
        return false;
    }
    if (!session.encoderFailed) {
        try {
            session.encoder->finish();
            session.encoder.reset();
            return true;
        } catch (const std::exception& error) {
            qCWarning(lcRecorder) << "the recording could not be finished:" << error.what();
        }
    }
    session.encoder.reset();
    QFile::remove(session.path);
    return false;
}

void MacAudioRecorder::receive(const QByteArray& pcm)
{
    const std::shared_ptr<Session> session = m_recording;
    if (!session || session->stoppedItself || session->format.channelCount <= 0) {
        return;
    }
    const int channels = session->format.channelCount;
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const std::int64_t frames = pcm.size() / static_cast<qsizetype>(sizeof(std::int16_t) * channels);
    // The meter reads the first channel, as a recorder's meter of channel 0 does.
    for (std::int64_t i = 0; i < frames; ++i) {
        const int sample = samples[i * channels];
        session->sumOfSquares += double(sample) * double(sample);
        session->peak = std::max(session->peak, std::abs(sample));
    }
    session->sampleCount += frames;

    MacAudioRecorder* const recorder = this;
    m_worker.start([session, pcm, frames, recorder] {
        if (!session->encoder || session->encoderFailed || session->encoderFull) {
            return;
        }
        try {
            session->encoder->write(reinterpret_cast<const std::int16_t*>(pcm.constData()), frames);
            if (session->encoder->full()) {
                session->encoderFull = true;
                QMetaObject::invokeMethod(
                    recorder, [recorder, session] { recorder->limitReached(session); }, Qt::QueuedConnection);
            }
        } catch (...) {
            session->encoderFailed = true;
            const std::exception_ptr error = std::current_exception();
            QMetaObject::invokeMethod(
                recorder, [recorder, session, error] { recorder->fail(session, error); }, Qt::QueuedConnection);
        }
    });
}

void MacAudioRecorder::meterTick()
{
    const std::shared_ptr<Session> session = m_recording;
    if (!session || !session->started) {
        return;
    }
    // A device hands its sound over in periods that may be longer than a tick: a tick that got
    // nothing new repeats the last reading instead of dropping to silence.
    if (session->sampleCount > 0) {
        constexpr double fullScale = 32768.0;
        const double meanSquare = session->sumOfSquares / double(session->sampleCount) / (fullScale * fullScale);
        session->averagePower = decibels(meanSquare);
        session->peakPower =
            session->peak > 0 ? std::max(20 * std::log10(session->peak / fullScale), silencePower) : silencePower;
        session->sumOfSquares = 0;
        session->sampleCount = 0;
        session->peak = 0;
    }
    m_activity.update(session->averagePower, session->peakPower);
    emit activityChanged();

    const double recorded = std::chrono::duration<double>(m_clock->continuous() - session->startedAt).count();
    setElapsed(std::max(m_elapsed, recorded));
    if (m_elapsed >= double(maximumDuration.count()) && onLimit) {
        onLimit();
    }
}

void MacAudioRecorder::limitReached(const std::shared_ptr<Session>& session)
{
    if (m_recording != session || session->stoppedItself) {
        return;
    }
    // The file is at its maximum length: the recording stops taking sound by itself, and the
    // owner finishes it.
    session->stoppedItself = true;
    m_microphone->stop();
    session->sumOfSquares = 0;
    session->sampleCount = 0;
    session->peak = 0;
    session->averagePower = silencePower;
    session->peakPower = silencePower;
    if (onLimit) {
        onLimit();
    }
}

void MacAudioRecorder::fail(const std::shared_ptr<Session>& session, std::exception_ptr error)
{
    if (m_recording != session) {
        return; // a late report of an earlier recording
    }
    m_microphone->stop();
    if (!session->started) {
        if (!session->failure) {
            session->failure = error;
        }
        return;
    }
    failAfterDiscard(QPointer<MacAudioRecorder>(this), std::move(error));
}

QCoro::Task<void> MacAudioRecorder::failAfterDiscard(QPointer<MacAudioRecorder> self, std::exception_ptr error)
{
    auto discarding = self->discard();
    co_await discarding;
    if (self && self->onFailure) {
        self->onFailure(error);
    }
}

QCoro::Task<void> MacAudioRecorder::runMeter(QPointer<MacAudioRecorder> self, std::shared_ptr<Clock> clock,
                                             CancellationToken token, Clock::Duration start)
{
    std::int64_t tick = 0;
    while (true) {
        const Clock::Duration now = clock->continuous();
        // A late wake-up (a busy event loop) skips the ticks it missed instead of bunching them.
        tick = std::max<std::int64_t>(tick + 1, (now - start) / meterPeriod + 1);
        auto sleeping = clock->sleepFor(start + tick * meterPeriod - now, token);
        try {
            co_await sleeping;
        } catch (const CancellationError&) {
            co_return;
        }
        if (!self || token.isCancelled()) {
            co_return;
        }
        self->meterTick();
    }
}

void MacAudioRecorder::setActivity(const MicrophoneActivity& activity)
{
    if (m_activity == activity) {
        return;
    }
    m_activity = activity;
    emit activityChanged();
}

void MacAudioRecorder::setElapsed(double elapsed)
{
    if (m_elapsed == elapsed) {
        return;
    }
    m_elapsed = elapsed;
    emit elapsedChanged();
}
