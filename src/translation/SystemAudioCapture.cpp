#include "translation/SystemAudioCapture.h"

#include "core/Background.h"
#include "core/TranslationServiceError.h"

#include <mutex>

// Stands in until the capture on the sound server lands: it asks the source for 16 kHz mono
// signed 16-bit samples and hands on what arrives in that format.
struct SystemAudioCapture::State
{
    std::unique_ptr<SystemAudioSource> source;
};

SystemAudioCapture::SystemAudioCapture(std::unique_ptr<SystemAudioSource> source)
    : state(std::make_shared<State>(State{std::move(source)}))
{
}

SystemAudioCapture::~SystemAudioCapture()
{
    state->source->stop();
}

QCoro::Task<void> SystemAudioCapture::start()
{
    const std::shared_ptr<State> shared = state;
    QCoro::Task<SystemAudioSource::PrepareResult> preparing = Background::run([shared] {
        return shared->source->prepare(SystemAudioSource::Format{16000, 1, SystemAudioSource::SampleType::int16});
    });
    const SystemAudioSource::PrepareResult result = co_await preparing;
    if (result.status != SystemAudioSource::PrepareStatus::prepared) {
        throw TranslationServiceError::network();
    }
}

QCoro::Task<void> SystemAudioCapture::startCapturing()
{
    const std::shared_ptr<State> shared = state;
    auto pcm = onPCM;
    auto failure = onFailure;
    QCoro::Task<bool> starting = Background::run([shared, pcm, failure] {
        return shared->source->start(
            [pcm](const SystemAudioSource::Buffer& buffer) {
                if (pcm && buffer.format.sampleType == SystemAudioSource::SampleType::int16) {
                    pcm(QByteArray(static_cast<const char*>(buffer.data), buffer.frameCount * 2));
                }
            },
            [failure](const QString&) {
                if (failure) {
                    failure(nullptr);
                }
            });
    });
    if (!co_await starting) {
        throw TranslationServiceError::network();
    }
}

QCoro::Task<void> SystemAudioCapture::stop()
{
    const std::shared_ptr<State> shared = state;
    QCoro::Task<void> stopping = Background::run([shared] { shared->source->stop(); });
    co_await stopping;
}
