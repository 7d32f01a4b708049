#include "platform/linux/PulseSystemAudioSource.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <utility>

namespace {

// Holds the main loop's lock for a scope. The loop's own thread holds it while it runs callbacks, so
// whatever runs under it never meets a callback half-way.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// How much the server gathers before it hands a buffer on: small enough that speech flows on in
// 20 ms steps, large enough that the thread wakes only 50 times a second.
constexpr pa_usec_t fragmentTime = 20 * PA_USEC_PER_MSEC;

} // namespace

struct PulseSystemAudioSource::Connection
{
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    Format format;
    std::size_t frameBytes = 0;

    // Touched under the loop's lock only. The stopped callback is answered only while capturing, that
    // is once start() has returned true and until it is reported or stop() clears it.
    bool capturing = false;
    std::function<void(const Buffer&)> onBuffer;
    std::function<void(const QString&)> onStopped;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    QString contextError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(context))); }

    bool alive() const
    {
        return context && pa_context_get_state(context) == PA_CONTEXT_READY && stream &&
               pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    // Waits, with the lock held, until the operation has finished or the connection has failed.
    void finish(pa_operation* operation)
    {
        if (!operation) {
            return;
        }
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            pa_threaded_mainloop_wait(loop);
        }
        pa_operation_unref(operation);
    }

    // On the loop's thread: the server or the stream went away.
    void lost()
    {
        pa_threaded_mainloop_signal(loop, 0);
        if (!capturing) {
            return;
        }
        capturing = false;
        onBuffer = nullptr;
        const std::function<void(const QString&)> stopped = std::exchange(onStopped, nullptr);
        if (stopped) {
            stopped(contextError());
        }
    }

    static void contextChanged(pa_context* context, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            pa_threaded_mainloop_signal(self->loop, 0);
        } else {
            self->lost();
        }
    }

    static void streamChanged(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            pa_threaded_mainloop_signal(self->loop, 0);
        } else {
            self->lost();
        }
    }

    static void readable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            // No data with a length is a hole in the recording: nothing to hand on.
            const auto frames = static_cast<std::int64_t>(bytes / self->frameBytes);
            if (data && frames > 0 && self->onBuffer) {
                self->onBuffer(Buffer{self->format, data, frames});
            }
            pa_stream_drop(stream);
        }
    }

    // Releases the stream, the connection and the loop; when it returns the loop's thread has ended.
    void close()
    {
        if (!loop) {
            return;
        }
        std::function<void(const Buffer&)> buffer;
        std::function<void(const QString&)> stopped;
        {
            LoopLock lock(loop);
            // First, so that the teardown below reports nothing.
            capturing = false;
            buffer = std::exchange(onBuffer, nullptr);
            stopped = std::exchange(onStopped, nullptr);
            if (stream) {
                pa_stream_set_read_callback(stream, nullptr, nullptr);
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_disconnect(stream);
                pa_stream_unref(stream);
                stream = nullptr;
            }
            if (context) {
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
                pa_context_unref(context);
                context = nullptr;
            }
        }
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    PrepareResult open(const QString& server, const Format& requested);
};

SystemAudioSource::PrepareResult PulseSystemAudioSource::Connection::open(const QString& server,
                                                                          const Format& requested)
{
    LoopLock lock(loop);
    const QByteArray serverName = server.toUtf8();
    if (pa_context_connect(context, server.isEmpty() ? nullptr : serverName.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        return {PrepareStatus::noOutput, contextError()};
    }
    pa_context_state_t state;
    while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
        pa_threaded_mainloop_wait(loop);
    }
    if (state != PA_CONTEXT_READY) {
        return {PrepareStatus::noOutput, contextError()};
    }

    struct Lookup
    {
        pa_threaded_mainloop* loop;
        QByteArray name;
    } lookup{loop, {}};
    auto serverInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* found = static_cast<Lookup*>(userdata);
        if (info && info->default_sink_name) {
            found->name = info->default_sink_name;
        }
        pa_threaded_mainloop_signal(found->loop, 0);
    };
    finish(pa_context_get_server_info(context, serverInfo, &lookup));
    if (lookup.name.isEmpty()) {
        return {PrepareStatus::noOutput, QStringLiteral("the sound server has no default output")};
    }
    const QByteArray sink = std::exchange(lookup.name, {});
    auto sinkInfo = [](pa_context*, const pa_sink_info* info, int, void* userdata) {
        auto* found = static_cast<Lookup*>(userdata);
        if (info && info->monitor_source_name) {
            found->name = info->monitor_source_name;
        }
        pa_threaded_mainloop_signal(found->loop, 0);
    };
    finish(pa_context_get_sink_info_by_name(context, sink.constData(), sinkInfo, &lookup));
    if (lookup.name.isEmpty()) {
        return {PrepareStatus::noOutput, QStringLiteral("the default output has no monitor")};
    }

    pa_sample_spec spec{};
    spec.format = requested.sampleType == SampleType::float32 ? PA_SAMPLE_FLOAT32NE : PA_SAMPLE_S16NE;
    spec.rate = static_cast<std::uint32_t>(requested.sampleRate);
    spec.channels = static_cast<std::uint8_t>(requested.channelCount);
    pa_channel_map channels;
    pa_channel_map_init_extend(&channels, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream = pa_stream_new(context, "System audio", &spec, &channels);
    if (!stream) {
        return {PrepareStatus::failed, contextError()};
    }
    pa_stream_set_state_callback(stream, &Connection::streamChanged, this);
    pa_stream_set_read_callback(stream, &Connection::readable, this);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentTime, &spec));
    // Corked: nothing flows before start(). Never moved: when the output goes, recording whatever
    // source the server picks instead (a microphone, say) would send the wrong sound on.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, lookup.name.constData(), &attributes, flags) < 0) {
        return {PrepareStatus::failed, contextError()};
    }
    pa_stream_state_t streamState;
    while ((streamState = pa_stream_get_state(stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(streamState)) {
        pa_threaded_mainloop_wait(loop);
    }
    if (streamState != PA_STREAM_READY) {
        return {PrepareStatus::failed, contextError()};
    }

    const pa_sample_spec* actual = pa_stream_get_sample_spec(stream);
    if (!actual || (actual->format != PA_SAMPLE_FLOAT32NE && actual->format != PA_SAMPLE_S16NE)) {
        return {PrepareStatus::failed, QStringLiteral("the server chose another sample format")};
    }
    format = Format{static_cast<int>(actual->rate), static_cast<int>(actual->channels),
                    actual->format == PA_SAMPLE_FLOAT32NE ? SampleType::float32 : SampleType::int16};
    frameBytes = pa_frame_size(actual);
    return {PrepareStatus::prepared, {}};
}

PulseSystemAudioSource::PulseSystemAudioSource(QString server) : m_server(std::move(server)) {}

PulseSystemAudioSource::~PulseSystemAudioSource()
{
    stop();
}

SystemAudioSource::PrepareResult PulseSystemAudioSource::prepare(const Format& requested)
{
    stop();
    if (requested.sampleRate <= 0 || static_cast<unsigned>(requested.sampleRate) > PA_RATE_MAX ||
        requested.channelCount <= 0 || static_cast<unsigned>(requested.channelCount) > PA_CHANNELS_MAX) {
        return {PrepareStatus::failed, QStringLiteral("unsupported format")};
    }
    auto connection = std::make_unique<Connection>();
    connection->loop = pa_threaded_mainloop_new();
    if (!connection->loop) {
        return {PrepareStatus::failed, QStringLiteral("no main loop")};
    }
    pa_threaded_mainloop_set_name(connection->loop, threadName);
    connection->context = pa_context_new(pa_threaded_mainloop_get_api(connection->loop), "Quibrel");
    if (!connection->context) {
        return {PrepareStatus::failed, QStringLiteral("no connection")};
    }
    pa_context_set_state_callback(connection->context, &Connection::contextChanged, connection.get());
    if (pa_threaded_mainloop_start(connection->loop) < 0) {
        return {PrepareStatus::failed, QStringLiteral("no main loop thread")};
    }
    PrepareResult result = connection->open(m_server, requested);
    if (result.status == PrepareStatus::prepared) {
        m_connection = std::move(connection);
    }
    return result;
}

bool PulseSystemAudioSource::start(std::function<void(const Buffer&)> onBuffer,
                                   std::function<void(const QString& detail)> onStopped)
{
    if (!m_connection) {
        return false;
    }
    Connection& c = *m_connection;
    LoopLock lock(c.loop);
    if (c.capturing || !c.alive()) {
        return false;
    }
    c.onBuffer = std::move(onBuffer);
    c.onStopped = std::move(onStopped);
    struct Uncork
    {
        pa_threaded_mainloop* loop;
        bool succeeded = false;
    } uncork{c.loop};
    auto done = [](pa_stream*, int success, void* userdata) {
        auto* result = static_cast<Uncork*>(userdata);
        result->succeeded = success != 0;
        pa_threaded_mainloop_signal(result->loop, 0);
    };
    c.finish(pa_stream_cork(c.stream, 0, done, &uncork));
    // Looked at again after the wait: a server that went away meanwhile was not reported, since
    // capturing had not begun.
    if (!uncork.succeeded || !c.alive()) {
        c.onBuffer = nullptr;
        c.onStopped = nullptr;
        return false;
    }
    c.capturing = true;
    return true;
}

void PulseSystemAudioSource::stop()
{
    // Joins the loop's thread, which a callback of this source would be waiting on.
    Q_ASSERT(!m_connection || !pa_threaded_mainloop_in_thread(m_connection->loop));
    m_connection.reset();
}
