#pragma once

#include "platform/SystemAudioSource.h"

#include <QByteArray>

#include <functional>
#include <mutex>

// A sound server a test plays into: prepare() answers what the test sets, deliver() hands a buffer
// on as the capture thread would (on the calling thread), stopOnItsOwn() makes the server go away.
class FakeSystemAudioSource final : public SystemAudioSource
{
public:
    PrepareResult prepareResult{PrepareStatus::prepared, {}};
    bool startSucceeds = true;

    int prepares = 0;
    int starts = 0;
    int stops = 0;
    Format requested;

    PrepareResult prepare(const Format& format) override
    {
        ++prepares;
        requested = format;
        prepared = prepareResult.status == PrepareStatus::prepared;
        return prepareResult;
    }

    bool start(std::function<void(const Buffer&)> buffer, std::function<void(const QString&)> stopped) override
    {
        ++starts;
        if (!prepared || !startSucceeds) {
            return false;
        }
        std::lock_guard lock(mutex);
        onBuffer = std::move(buffer);
        onStopped = std::move(stopped);
        return true;
    }

    void stop() override
    {
        ++stops;
        std::lock_guard lock(mutex);
        prepared = false;
        onBuffer = nullptr;
        onStopped = nullptr;
    }

    bool capturing()
    {
        std::lock_guard lock(mutex);
        return static_cast<bool>(onBuffer);
    }

    // Delivers frames of interleaved samples in the given format; gives whether anyone received them.
    bool deliver(const Format& format, const QByteArray& samples, std::int64_t frameCount)
    {
        std::lock_guard lock(mutex);
        if (!onBuffer) {
            return false;
        }
        onBuffer(Buffer{format, samples.constData(), frameCount});
        return true;
    }

    void stopOnItsOwn(const QString& detail = QStringLiteral("connection terminated"))
    {
        std::function<void(const QString&)> stopped;
        {
            std::lock_guard lock(mutex);
            stopped = std::move(onStopped);
            onBuffer = nullptr;
            onStopped = nullptr;
        }
        if (stopped) {
            stopped(detail);
        }
    }

private:
    std::mutex mutex;
    bool prepared = false;
    std::function<void(const Buffer&)> onBuffer;
    std::function<void(const QString&)> onStopped;
};
