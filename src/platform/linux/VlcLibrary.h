#pragma once

#include <vlc/vlc.h>

#include <stdexcept>

// The functions of libvlc the media engine calls.
#define QUIBREL_VLC_FUNCTIONS(X)                                                                                       \
    X(libvlc_audio_get_track)                                                                                          \
    X(libvlc_audio_get_track_description)                                                                              \
    X(libvlc_audio_get_volume)                                                                                         \
    X(libvlc_audio_set_track)                                                                                          \
    X(libvlc_audio_set_volume)                                                                                         \
    X(libvlc_event_attach)                                                                                             \
    X(libvlc_event_detach)                                                                                             \
    X(libvlc_media_add_option)                                                                                         \
    X(libvlc_media_get_parsed_status)                                                                                  \
    X(libvlc_media_get_stats)                                                                                          \
    X(libvlc_media_new_path)                                                                                           \
    X(libvlc_media_parse_with_options)                                                                                 \
    X(libvlc_media_player_add_slave)                                                                                   \
    X(libvlc_media_player_event_manager)                                                                               \
    X(libvlc_media_player_get_state)                                                                                   \
    X(libvlc_media_player_get_time)                                                                                    \
    X(libvlc_media_player_has_vout)                                                                                    \
    X(libvlc_media_player_is_playing)                                                                                  \
    X(libvlc_media_player_new)                                                                                         \
    X(libvlc_media_player_play)                                                                                        \
    X(libvlc_media_player_release)                                                                                     \
    X(libvlc_media_player_retain)                                                                                      \
    X(libvlc_media_player_set_media)                                                                                   \
    X(libvlc_media_player_set_pause)                                                                                   \
    X(libvlc_media_player_set_time)                                                                                    \
    X(libvlc_media_player_stop)                                                                                        \
    X(libvlc_media_player_will_play)                                                                                   \
    X(libvlc_media_release)                                                                                            \
    X(libvlc_media_retain)                                                                                             \
    X(libvlc_media_tracks_get)                                                                                         \
    X(libvlc_media_tracks_release)                                                                                     \
    X(libvlc_new)                                                                                                      \
    X(libvlc_track_description_list_release)                                                                           \
    X(libvlc_video_set_callbacks)                                                                                      \
    X(libvlc_video_set_format_callbacks)

// libvlc (with libvlccore and the libraries under it), opened the first time a media engine is made
// rather than linked into the program: linked, it was mapped and initialised at every start, also for
// the users who never play a file or see the product tour's film. The program reaches libvlc only
// through these functions; its headers still give the types. The library stays open until the process
// ends: its threads call back into the program, and the instance the engines share is never released.
class VlcLibrary
{
public:
    // libvlc or one of its functions could not be opened: it is not installed, or not in the version
    // the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Functions
    {
#define QUIBREL_VLC_MEMBER(name) decltype(&::name) name = nullptr;
        QUIBREL_VLC_FUNCTIONS(QUIBREL_VLC_MEMBER)
#undef QUIBREL_VLC_MEMBER
    };

    // The libvlc of the 3.0 headers: its soname has its own numbering.
    static constexpr const char* soname = "libvlc.so.5";

    // Opens the program's libvlc on the first call, from any thread; the later calls give the same
    // functions. Throws Unavailable when it cannot be opened (and again on every later call).
    static const Functions& functions();
    // Whether an earlier call opened it.
    static bool isLoaded();

    // Opens the libvlc of a soname and gives its functions; functions() opens the program's with it,
    // and tests name one that cannot be opened. A library that cannot be opened is logged as a
    // warning naming it, then thrown as Unavailable.
    static Functions open(const char* libraryName);
};
