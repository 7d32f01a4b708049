#pragma once

#include "platform/SystemAudioSource.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Captures what other programs play for the system-audio translation mode and hands it on as 16 kHz
// mono signed 16-bit PCM (machine byte order, no header). One capture serves one session and is not
// reused. The room prepares it with start(), begins capturing with startCapturing() once the
// service's task runs, and ends it with stop().
class SystemAudioCapture
{
public:
    explicit SystemAudioCapture(std::unique_ptr<SystemAudioSource> source);
    ~SystemAudioCapture();

    SystemAudioCapture(const SystemAudioCapture&) = delete;
    SystemAudioCapture& operator=(const SystemAudioCapture&) = delete;

    // Prepares the stream: capturing has not begun when it returns. Throws
    // TranslationServiceError::network() when there is no sound server or no output to record.
    QCoro::Task<void> start();
    // Begins delivering to onPCM on the prepared stream; throws when it cannot start.
    QCoro::Task<void> startCapturing();
    // Stops and releases the stream; never throws. Once it has returned no onPCM call follows.
    QCoro::Task<void> stop();

    // Each converted chunk, called on the capture thread (never the UI thread). Taken by
    // startCapturing(): set it before.
    std::function<void(const QByteArray& pcm)> onPCM;
    // The stream stopped on its own while capturing (a SystemAudioStreamError); called on the thread
    // that made the capture, so clearing it there takes effect at once. Nothing is reported once stop()
    // has begun.
    std::function<void(std::exception_ptr error)> onFailure;

    // The room made for one input buffer of `frameCount` frames at `sampleRate`, in output frames:
    // the frames it converts to, whole, and 64 to spare for what the converter held back. None when
    // the rate is not positive or the count does not fit the converter's 31-bit counts; such a buffer
    // is dropped.
    static std::optional<int> outputCapacity(std::int64_t frameCount, int sampleRate);

private:
    struct State;
    std::shared_ptr<State> state;
};
