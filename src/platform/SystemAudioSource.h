#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The sound other programs play, as the desktop's sound server mixes it for the default output (its
// monitor). prepare() and stop() block on the sound server, so callers run them off the UI thread.
// Buffers arrive on the source's own capture thread, one after another, never on the UI thread.
class SystemAudioSource
{
public:
    enum class SampleType
    {
        int16,
        float32,
    };

    struct Format
    {
        int sampleRate = 0;
        int channelCount = 0;
        SampleType sampleType = SampleType::int16;

        friend bool operator==(const Format&, const Format&) = default;
    };

    // Interleaved samples in the machine's byte order; data is valid only during the call.
    struct Buffer
    {
        Format format;
        const void* data = nullptr;
        std::int64_t frameCount = 0;
    };

    enum class PrepareStatus
    {
        prepared,
        // No sound server answers, or it has no default output whose monitor could be recorded.
        noOutput,
        // The server answered but refused the recording stream.
        failed,
    };

    struct PrepareResult
    {
        PrepareStatus status = PrepareStatus::failed;
        // The server's own words for a failure; never shown as is.
        QString detail;
    };

    virtual ~SystemAudioSource() = default;

    // Connects to the sound server and sets up a record stream of the default output's monitor in the
    // format asked for (the server converts). Nothing is delivered before start().
    virtual PrepareResult prepare(const Format& requested) = 0;
    // Starts delivering. onBuffer runs on the capture thread; onStopped runs once, on any thread,
    // when the server or the stream goes away while capturing. False when nothing was prepared or the
    // stream cannot start.
    virtual bool start(std::function<void(const Buffer&)> onBuffer,
                       std::function<void(const QString& detail)> onStopped) = 0;
    // Stops and releases the stream. When it returns, every callback has finished and none follows.
    // Stopping a stopped source does nothing.
    virtual void stop() = 0;
};
