#pragma once

#include <pulse/pulseaudio.h>

#include <stdexcept>
#include <string>

// The functions of libpulse that the system-audio source calls.
#define QUIBREL_PULSE_FUNCTIONS(X)                                                                                     \
    X(pa_channel_map_init_extend)                                                                                      \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_errno)                                                                                                \
    X(pa_context_get_server_info)                                                                                      \
    X(pa_context_get_sink_info_by_name)                                                                                \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_new)                                                                                                  \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_unref)                                                                                                \
    X(pa_frame_size)                                                                                                   \
    X(pa_operation_get_state)                                                                                          \
    X(pa_operation_unref)                                                                                              \
    X(pa_stream_connect_record)                                                                                        \
    X(pa_stream_cork)                                                                                                  \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_drop)                                                                                                  \
    X(pa_stream_get_sample_spec)                                                                                       \
    X(pa_stream_get_state)                                                                                             \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_peek)                                                                                                  \
    X(pa_stream_readable_size)                                                                                         \
    X(pa_stream_set_read_callback)                                                                                     \
    X(pa_stream_set_state_callback)                                                                                    \
    X(pa_stream_unref)                                                                                                 \
    X(pa_strerror)                                                                                                     \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_threaded_mainloop_in_thread)                                                                                  \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_set_name)                                                                                   \
    X(pa_threaded_mainloop_signal)                                                                                     \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_unlock)                                                                                     \
    X(pa_threaded_mainloop_wait)                                                                                       \
    X(pa_usec_to_bytes)

// libpulse, the sound server's client library, opened when a system-audio capture first starts
// rather than linked into the program: linked, it and the dozen libraries under it (sound files,
// codecs, X11) were mapped and initialised at every start, also for the users who never translate
// what their computer plays. The program reaches libpulse only through functions(); its headers
// still give the types, the constants and the inline helpers. The library stays open until the
// process ends.
class PulseLibrary
{
public:
    // The library or one of its functions could not be opened: libpulse is not installed, or not in
    // the version the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_PULSE_FUNCTIONS(QUIBREL_PULSE_MEMBER)
#undef QUIBREL_PULSE_MEMBER
    };

    // The name the library is installed under.
    static constexpr const char* soname = "libpulse.so.0";

    // Opens the library on the first call, from any thread; the later calls give the same functions.
    // Throws Unavailable when it cannot be opened (and again on every later call), after a warning
    // line the first time.
    static const Functions& functions()
    {
        return functions(soname);
    }
    // The same for the library installed as `library` (a test names one that is not there).
    static const Functions& functions(const std::string& library);
};
