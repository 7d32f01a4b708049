#include "translation/SystemAudioCapture.h"

#include "audio/FFmpegLibrary.h"
#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/TranslationServiceError.h"
#include "translation/SystemAudioStreamError.h"

#include <QLoggingCategory>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <limits>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcSystemAudio, "app.quibrel.translation.system-audio")

constexpr int outputRate = 16000;
constexpr int spareFrames = 64;
// What the server is asked for; it mixes and converts the monitor to this.
constexpr SystemAudioSource::Format requestedFormat{48000, 1, SystemAudioSource::SampleType::float32};

struct SwrFree
{
    void operator()(SwrContext* context) const { ffmpeg().swr_free(&context); }
};
using Converter = std::unique_ptr<SwrContext, SwrFree>;

Converter makeConverter(const SystemAudioSource::Format& input)
{
    AVChannelLayout inputLayout;
    ffmpeg().av_channel_layout_default(&inputLayout, input.channelCount);
    AVChannelLayout outputLayout = AV_CHANNEL_LAYOUT_MONO;
    const AVSampleFormat inputSamples =
        input.sampleType == SystemAudioSource::SampleType::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    SwrContext* context = nullptr;
    const bool made = ffmpeg().swr_alloc_set_opts2(&context, &outputLayout, AV_SAMPLE_FMT_S16, outputRate, &inputLayout,
                                                   inputSamples, input.sampleRate, 0, nullptr) >= 0 &&
                      ffmpeg().swr_init(context) >= 0;
    ffmpeg().av_channel_layout_uninit(&inputLayout);
    Converter converter(context);
    if (!made) {
        converter.reset();
    }
    return converter;
}

} // namespace

struct SystemAudioCapture::State
{
    explicit State(std::unique_ptr<SystemAudioSource> source) : source(std::move(source)) {}
    // The source's callbacks point here: they have ended before anything else goes.
    ~State() { source->stop(); }

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::unique_ptr<SystemAudioSource> source;
    // The source is called on pool threads: one call at a time, and a stop that overtook a prepare
    // still finds the stream it made.
    std::mutex sourceMutex;
    // Set once stop() or the destructor has begun; the capture never starts again.
    std::atomic<bool> stopped{false};

    // The capture thread's own while capturing; the stop work clears them once the source has joined it.
    SystemAudioSource::Format inputFormat;
    Converter converter;
    std::function<void(const QByteArray&)> pcm;

    // Where a stopped stream is reported: a receiver living as long as the capture, in its thread.
    std::mutex ownerMutex;
    QObject* guard = nullptr;
    SystemAudioCapture* owner = nullptr;
    std::atomic<bool> failureReported{false};

    void convert(const SystemAudioSource::Buffer& buffer);
    void streamStopped(const QString& detail);
    void stopSource();
};

void SystemAudioCapture::State::convert(const SystemAudioSource::Buffer& buffer)
{
    const std::optional<int> capacity = outputCapacity(buffer.frameCount, buffer.format.sampleRate);
    if (!capacity || !buffer.data || buffer.frameCount <= 0 || buffer.format.channelCount <= 0) {
        return;
    }
    if (!converter || inputFormat != buffer.format) {
        inputFormat = buffer.format;
        converter = makeConverter(buffer.format);
        if (!converter) {
            return;
        }
    }
    QByteArray output(static_cast<qsizetype>(*capacity) * 2, Qt::Uninitialized);
    auto* outputPlane = reinterpret_cast<std::uint8_t*>(output.data());
    const auto* inputPlane = static_cast<const std::uint8_t*>(buffer.data);
    const int converted = ffmpeg().swr_convert(converter.get(), &outputPlane, *capacity, &inputPlane,
                                               static_cast<int>(buffer.frameCount));
    if (converted <= 0) {
        return;
    }
    output.truncate(static_cast<qsizetype>(converted) * 2);
    if (pcm) {
        pcm(output);
    }
}

void SystemAudioCapture::State::streamStopped(const QString& detail)
{
    if (stopped || failureReported.exchange(true)) {
        return;
    }
    qCWarning(lcSystemAudio) << "The system audio stream stopped:" << detail;
    std::lock_guard lock(ownerMutex);
    if (!guard) {
        return;
    }
    // The guard goes with the capture, on this same thread, so the call finds the capture alive or
    // is dropped with the guard.
    SystemAudioCapture* capture = owner;
    QMetaObject::invokeMethod(
        guard,
        [capture, detail] {
            if (capture->state->stopped || !capture->onFailure) {
                return;
            }
            const std::function<void(std::exception_ptr)> report = capture->onFailure;
            report(std::make_exception_ptr(SystemAudioStreamError(detail)));
        },
        Qt::QueuedConnection);
}

void SystemAudioCapture::State::stopSource()
{
    std::lock_guard lock(sourceMutex);
    source->stop();
    converter.reset();
    pcm = nullptr;
}

SystemAudioCapture::SystemAudioCapture(std::unique_ptr<SystemAudioSource> source)
    : state(std::make_shared<State>(std::move(source)))
{
    state->guard = new QObject;
    state->owner = this;
}

SystemAudioCapture::~SystemAudioCapture()
{
    {
        std::lock_guard lock(state->ownerMutex);
        delete state->guard;
        state->guard = nullptr;
        state->owner = nullptr;
    }
    // A capture dropped without stop(): its stream is released off this thread, the state living
    // until then.
    if (!state->stopped.exchange(true)) {
        std::shared_ptr<State> context = std::move(state);
        Background::pool()->start([context] { context->stopSource(); });
    }
}

std::optional<int> SystemAudioCapture::outputCapacity(std::int64_t frameCount, int sampleRate)
{
    constexpr std::int64_t limit = std::numeric_limits<int>::max();
    if (sampleRate <= 0 || frameCount < 0 || frameCount > limit) {
        return std::nullopt;
    }
    const std::int64_t capacity = frameCount * outputRate / sampleRate + spareFrames;
    if (capacity > limit) {
        return std::nullopt;
    }
    return static_cast<int>(capacity);
}

QCoro::Task<void> SystemAudioCapture::start()
{
    const std::shared_ptr<State> context = state;
    auto prepare = [context]() -> std::optional<SystemAudioSource::PrepareResult> {
        std::lock_guard lock(context->sourceMutex);
        if (context->stopped) {
            return std::nullopt;
        }
        // The converter needs FFmpeg: opened here, off the UI thread, before the capture thread runs.
        try {
            ffmpeg();
        } catch (const FFmpegLibrary::Unavailable& error) {
            return SystemAudioSource::PrepareResult{.status = SystemAudioSource::PrepareStatus::failed,
                                                    .detail = QString::fromStdString(error.what())};
        }
        return context->source->prepare(requestedFormat);
    };
    auto preparing = Background::run(std::move(prepare));
    const std::optional<SystemAudioSource::PrepareResult> result = co_await preparing;
    if (!result || context->stopped) {
        throw CancellationError();
    }
    if (result->status != SystemAudioSource::PrepareStatus::prepared) {
        qCWarning(lcSystemAudio) << "No system audio stream:" << result->detail;
        // No server, no output or a refused stream: nothing the user can act on but the connection.
        throw TranslationServiceError::network();
    }
}

QCoro::Task<void> SystemAudioCapture::startCapturing()
{
    const std::shared_ptr<State> context = state;
    auto begin = [context, pcm = onPCM]() -> bool {
        std::lock_guard lock(context->sourceMutex);
        if (context->stopped) {
            return false;
        }
        context->pcm = pcm;
        // The source stops (joining its thread) before the state goes, so it may point at it.
        State* target = context.get();
        return context->source->start([target](const SystemAudioSource::Buffer& buffer) { target->convert(buffer); },
                                      [target](const QString& detail) { target->streamStopped(detail); });
    };
    auto beginning = Background::run(std::move(begin));
    const bool started = co_await beginning;
    if (context->stopped) {
        throw CancellationError();
    }
    if (!started) {
        qCWarning(lcSystemAudio) << "The system audio stream did not start";
        throw TranslationServiceError::network();
    }
}

QCoro::Task<void> SystemAudioCapture::stop()
{
    const std::shared_ptr<State> context = state;
    context->stopped = true;
    auto release = [context] { context->stopSource(); };
    try {
        auto releasing = Background::run(std::move(release));
        co_await releasing;
    } catch (...) {
        // Stopping has nothing to report: whatever went wrong, the stream is gone.
    }
}
