/*
 * Records what the computer plays by capturing the monitor source of the sound server's default
 * output. prepare() opens libpulse, starts a threaded main loop and lets Connection::open()
 * connect and set up a corked stream; start() stores the callbacks and uncorks it; stop() tears
 * everything down. Buffers and the stopped report arrive on the loop's thread with its lock held,
 * while the calling threads take that lock and sleep in the loop's wait until a callback signals
 * them.
 */
#include "platform/linux/PulseSystemAudioSource.h"

#include <QByteArray>

#include <utility>

namespace {

// Holds the main loop's lock for a scope. The loop's own thread holds it while it runs callbacks, so
// whatever runs under it never meets a callback half-way.
class LoopLock
{
public:
    LoopLock(const PulseLibrary::Functions& pulse, pa_threaded_mainloop* loop) : m_pulse(pulse), m_loop(loop)
    {
        m_pulse.pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { m_pulse.pa_threaded_mainloop_unlock(m_loop); }
    // A copy would unlock the loop a second time.
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    const PulseLibrary::Functions& m_pulse;
    pa_threaded_mainloop* m_loop;
};

// How much the server gathers before it hands a buffer on: small enough that speech flows on in
// 20 ms steps, large enough that the thread wakes only 50 times a second.
constexpr pa_usec_t fragmentTime = 20 * PA_USEC_PER_MSEC;

} // namespace

// Owns the loop, context and stream of one prepared capture. The libpulse callbacks hold its raw
// address, so it stays on the heap and is neither copied nor moved.
struct PulseSystemAudioSource::Connection
{
    const PulseLibrary::Functions& pulse;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    Format format;
    // Zero until open() has the stream's final format; the corked stream delivers nothing for
    // readable() to divide before then.
    std::size_t frameBytes = 0;

    // Touched under the loop's lock only. The stopped callback is answered only while capturing, that
    // is once start() has returned true and until it is reported or stop() clears it.
    bool capturing = false;
    std::function<void(const Buffer&)> onBuffer;
    std::function<void(const QString&)> onStopped;

    explicit Connection(const PulseLibrary::Functions& functions) : pulse(functions) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    // Reads the context's last error, so it is called while the context exists and, once the loop
    // runs, under its lock.
    QString contextError() const { return QString::fromUtf8(pulse.pa_strerror(pulse.pa_context_errno(context))); }

    bool alive() const
    {
        return context && pulse.pa_context_get_state(context) == PA_CONTEXT_READY && stream &&
               pulse.pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    // Waits, with the lock held, until the operation has finished or the connection has failed.
    void finish(pa_operation* operation)
    {
        // A request that could not be issued gives no operation. Its callback never runs, so the
        // caller finds its result still at the initial value and treats that as failure.
        if (!operation) {
            return;
        }
        // The wait gives up the lock while it sleeps and wakes on every signal, also those meant
        // for other events, so the condition is tested again each time. Checking the context ends
        // the wait when the server dies.
        while (pulse.pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
               PA_CONTEXT_IS_GOOD(pulse.pa_context_get_state(context))) {
            pulse.pa_threaded_mainloop_wait(loop);
        }
        pulse.pa_operation_unref(operation);
    }

    // On the loop's thread: the server or the stream went away.
    void lost()
    {
        // Signalled even when not capturing: open() or start() may be waiting, and they find the
        // failure themselves from the states.
        pulse.pa_threaded_mainloop_signal(loop, 0);
        if (!capturing) {
            return;
        }
        capturing = false;
        onBuffer = nullptr;
        // Taken out before the call, so the report is made at most once and the function object
        // outlives its own run.
        const std::function<void(const QString&)> stopped = std::exchange(onStopped, nullptr);
        if (stopped) {
            // Runs on the loop's thread, so the receiver must not call stop() from inside it.
            stopped(contextError());
        }
    }

    static void contextChanged(pa_context* context, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        // The states on the way to ready count as good, so these only wake a waiter; failed and
        // terminated lead to lost().
        if (PA_CONTEXT_IS_GOOD(self->pulse.pa_context_get_state(context))) {
            self->pulse.pa_threaded_mainloop_signal(self->loop, 0);
        } else {
            self->lost();
        }
    }

    static void streamChanged(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (PA_STREAM_IS_GOOD(self->pulse.pa_stream_get_state(stream))) {
            self->pulse.pa_threaded_mainloop_signal(self->loop, 0);
        } else {
            self->lost();
        }
    }

    static void readable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        // Drains all that has gathered, since one callback may stand for several fragments.
        while (self->pulse.pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            // Zero bytes means that nothing was buffered, and then there is nothing to drop
            // either.
            if (self->pulse.pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            // No data with a length is a hole in the recording: nothing to hand on.
            const auto frames = static_cast<std::int64_t>(bytes / self->frameBytes);
            // With stereo float32 a frame is 8 bytes, so 7680 bytes make 960 frames. The data
            // belongs to libpulse until the drop below; a receiver that needs it longer must copy
            // it.
            if (data && frames > 0 && self->onBuffer) {
                self->onBuffer(Buffer{self->format, data, frames});
            }
            // Needed for holes as well: without it the next peek would return the same fragment
            // and the loop would not advance.
            self->pulse.pa_stream_drop(stream);
        }
    }

    // Releases the stream, the connection and the loop; when it returns the loop's thread has ended.
    void close()
    {
        // Makes a second call harmless, and covers a connection whose loop could not be created.
        if (!loop) {
            return;
        }
        // Declared outside the locked block, so that whatever the callbacks captured is destroyed
        // only after the lock is released and the thread has ended.
        std::function<void(const Buffer&)> buffer;
        std::function<void(const QString&)> stopped;
        {
            LoopLock lock(pulse, loop);
            // First, so that the teardown below reports nothing.
            capturing = false;
            buffer = std::exchange(onBuffer, nullptr);
            stopped = std::exchange(onStopped, nullptr);
            // The stream goes before the context it belongs to. Callbacks are detached before
            // disconnecting, because that changes the state and would call back into this object.
            if (stream) {
                pulse.pa_stream_set_read_callback(stream, nullptr, nullptr);
                pulse.pa_stream_set_state_callback(stream, nullptr, nullptr);
                pulse.pa_stream_disconnect(stream);
                pulse.pa_stream_unref(stream);
                stream = nullptr;
            }
            if (context) {
                pulse.pa_context_set_state_callback(context, nullptr, nullptr);
                pulse.pa_context_disconnect(context);
                pulse.pa_context_unref(context);
                context = nullptr;
            }
        }
        // Outside the lock, because stopping waits for the loop's thread, which needs the lock to
        // finish.
        pulse.pa_threaded_mainloop_stop(loop);
        pulse.pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    PrepareResult open(const QString& server, const Format& requested);
};

// Connects to the server, asks for the default sink, asks that sink for its monitor source, and
// opens a corked record stream on it. Each step needs the answer of the one before. Failing to
// reach a server or find a monitor gives noOutput; a stream that cannot be made or used gives
// failed. What was created by then is left for close().
SystemAudioSource::PrepareResult PulseSystemAudioSource::Connection::open(const QString& server,
                                                                          const Format& requested)
{
    // Held for the whole sequence; the waits release it so that the loop's thread can deliver the
    // answers.
    LoopLock lock(pulse, loop);
    const QByteArray serverName = server.toUtf8();
    // A null name lets libpulse choose its default server, and the flag keeps it from starting a
    // daemon when none runs.
    if (pulse.pa_context_connect(context, server.isEmpty() ? nullptr : serverName.constData(), PA_CONTEXT_NOAUTOSPAWN,
                                 nullptr) < 0) {
        return {PrepareStatus::noOutput, contextError()};
    }
    pa_context_state_t state;
    while ((state = pulse.pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
        pulse.pa_threaded_mainloop_wait(loop);
    }
    if (state != PA_CONTEXT_READY) {
        return {PrepareStatus::noOutput, contextError()};
    }

    // Lives on this stack frame and is written from the loop's thread, which works because
    // finish() keeps the frame waiting for the answer. The name is copied, as the info structures
    // are valid only during the callback.
    struct Lookup
    {
        const PulseLibrary::Functions& pulse;
        pa_threaded_mainloop* loop;
        QByteArray name;
    } lookup{pulse, loop, {}};
    auto serverInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* found = static_cast<Lookup*>(userdata);
        if (info && info->default_sink_name) {
            found->name = info->default_sink_name;
        }
        found->pulse.pa_threaded_mainloop_signal(found->loop, 0);
    };
    finish(pulse.pa_context_get_server_info(context, serverInfo, &lookup));
    if (lookup.name.isEmpty()) {
        return {PrepareStatus::noOutput, QStringLiteral("the sound server has no default output")};
    }
    // Emptied for the second lookup; otherwise a sink without an answer would leave its own name
    // there to be taken for the monitor's.
    const QByteArray sink = std::exchange(lookup.name, {});
    // Called once for the sink and once more with null info to end the list, so the null call must
    // leave the found name alone.
    auto sinkInfo = [](pa_context*, const pa_sink_info* info, int, void* userdata) {
        auto* found = static_cast<Lookup*>(userdata);
        if (info && info->monitor_source_name) {
            found->name = info->monitor_source_name;
        }
        found->pulse.pa_threaded_mainloop_signal(found->loop, 0);
    };
    finish(pulse.pa_context_get_sink_info_by_name(context, sink.constData(), sinkInfo, &lookup));
    if (lookup.name.isEmpty()) {
        return {PrepareStatus::noOutput, QStringLiteral("the default output has no monitor")};
    }

    pa_sample_spec spec{};
    spec.format = requested.sampleType == SampleType::float32 ? PA_SAMPLE_FLOAT32NE : PA_SAMPLE_S16NE;
    spec.rate = static_cast<std::uint32_t>(requested.sampleRate);
    spec.channels = static_cast<std::uint8_t>(requested.channelCount);
    pa_channel_map channels;
    // The extending variant also gives a map for channel counts that have no standard layout,
    // filling up with auxiliary channels.
    pulse.pa_channel_map_init_extend(&channels, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream = pulse.pa_stream_new(context, "System audio", &spec, &channels);
    if (!stream) {
        return {PrepareStatus::failed, contextError()};
    }
    pulse.pa_stream_set_state_callback(stream, &Connection::streamChanged, this);
    pulse.pa_stream_set_read_callback(stream, &Connection::readable, this);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // For 48000 Hz stereo float32, 20 ms is 960 frames of 8 bytes, so 7680 bytes. The fields set
    // to -1 leave the choice to the server.
    attributes.fragsize = static_cast<std::uint32_t>(pulse.pa_usec_to_bytes(fragmentTime, &spec));
    // Corked: nothing flows before start(). Never moved: when the output goes, recording whatever
    // source the server picks instead (a microphone, say) would send the wrong sound on.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pulse.pa_stream_connect_record(stream, lookup.name.constData(), &attributes, flags) < 0) {
        return {PrepareStatus::failed, contextError()};
    }
    pa_stream_state_t streamState;
    while ((streamState = pulse.pa_stream_get_state(stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(streamState)) {
        pulse.pa_threaded_mainloop_wait(loop);
    }
    if (streamState != PA_STREAM_READY) {
        return {PrepareStatus::failed, contextError()};
    }

    // Buffers are labelled with the format the stream really has, not with the requested one, and
    // only the two sample types that Format can express here are accepted.
    const pa_sample_spec* actual = pulse.pa_stream_get_sample_spec(stream);
    if (!actual || (actual->format != PA_SAMPLE_FLOAT32NE && actual->format != PA_SAMPLE_S16NE)) {
        return {PrepareStatus::failed, QStringLiteral("the server chose another sample format")};
    }
    format = Format{static_cast<int>(actual->rate), static_cast<int>(actual->channels),
                    actual->format == PA_SAMPLE_FLOAT32NE ? SampleType::float32 : SampleType::int16};
    frameBytes = pulse.pa_frame_size(actual);
    return {PrepareStatus::prepared, {}};
}

PulseSystemAudioSource::PulseSystemAudioSource(QString server, std::string library)
    : m_server(std::move(server)), m_library(std::move(library))
{
}

PulseSystemAudioSource::~PulseSystemAudioSource()
{
    stop();
}

// Replaces any earlier connection. The new one is kept only when fully prepared, so after a
// failure start() finds none and returns false.
SystemAudioSource::PrepareResult PulseSystemAudioSource::prepare(const Format& requested)
{
    stop();
    // Also keeps the narrowing casts in open() in range: the channel limit of 32 fits the 8-bit
    // field.
    if (requested.sampleRate <= 0 || static_cast<unsigned>(requested.sampleRate) > PA_RATE_MAX ||
        requested.channelCount <= 0 || static_cast<unsigned>(requested.channelCount) > PA_CHANNELS_MAX) {
        return {PrepareStatus::failed, QStringLiteral("unsupported format")};
    }
    // Opened here, with the first capture and off the UI thread, rather than with the program.
    const PulseLibrary::Functions* pulse = nullptr;
    try {
        pulse = &PulseLibrary::functions(m_library);
    } catch (const PulseLibrary::Unavailable& error) {
        return {PrepareStatus::failed, QString::fromStdString(error.what())};
    }
    // From here on each early return destroys the connection, whose close() frees as much as has
    // been created.
    auto connection = std::make_unique<Connection>(*pulse);
    connection->loop = connection->pulse.pa_threaded_mainloop_new();
    if (!connection->loop) {
        return {PrepareStatus::failed, QStringLiteral("no main loop")};
    }
    connection->pulse.pa_threaded_mainloop_set_name(connection->loop, threadName);
    connection->context =
        connection->pulse.pa_context_new(connection->pulse.pa_threaded_mainloop_get_api(connection->loop), "Quibrel");
    if (!connection->context) {
        return {PrepareStatus::failed, QStringLiteral("no connection")};
    }
    // Set before the thread starts, so no state change is missed and no lock is needed yet. The
    // address stays valid when the pointer moves into m_connection, since the object itself stays
    // put.
    connection->pulse.pa_context_set_state_callback(connection->context, &Connection::contextChanged, connection.get());
    if (connection->pulse.pa_threaded_mainloop_start(connection->loop) < 0) {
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
    LoopLock lock(c.pulse, c.loop);
    // Refuses a second start while capturing, and a connection that died after prepare().
    if (c.capturing || !c.alive()) {
        return false;
    }
    // In place before uncorking, because audio may flow while the wait below has released the
    // lock; onBuffer can therefore run before this method returns.
    c.onBuffer = std::move(onBuffer);
    c.onStopped = std::move(onStopped);
    struct Uncork
    {
        const PulseLibrary::Functions& pulse;
        pa_threaded_mainloop* loop;
        bool succeeded = false;
    } uncork{c.pulse, c.loop};
    // Runs on the loop's thread and wakes finish(); success is nonzero when the server carried out
    // the request.
    auto done = [](pa_stream*, int success, void* userdata) {
        auto* result = static_cast<Uncork*>(userdata);
        result->succeeded = success != 0;
        result->pulse.pa_threaded_mainloop_signal(result->loop, 0);
    };
    // The 0 asks for uncorking; 1 would cork the stream.
    c.finish(c.pulse.pa_stream_cork(c.stream, 0, done, &uncork));
    // Looked at again after the wait: a server that went away meanwhile was not reported, since
    // capturing had not begun.
    if (!uncork.succeeded || !c.alive()) {
        c.onBuffer = nullptr;
        c.onStopped = nullptr;
        return false;
    }
    // Still under the lock taken above, so no loss can slip in between the check and this line;
    // from here on lost() reports it.
    c.capturing = true;
    return true;
}

void PulseSystemAudioSource::stop()
{
    // Joins the loop's thread, which a callback of this source would be waiting on.
    Q_ASSERT(!m_connection || !m_connection->pulse.pa_threaded_mainloop_in_thread(m_connection->loop));
    // Runs close() through the destructor, so once this returns neither callback runs again.
    // Without a connection it does nothing.
    m_connection.reset();
}
