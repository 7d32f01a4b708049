/*
 * Declares a table of pointers to FFmpeg functions and the accessors through which callers reach
 * it. One macro list of library and function pairs drives both halves: here it expands into the
 * table's members, and in the source file into the lookups that fill them, so a function is added
 * by one new entry. A call such as ffmpeg().av_packet_alloc() goes through functions() to the
 * shared table, whose first use opens the libraries, then reads the member and calls through it.
 * The headers supply the types at compile time, while the addresses are found at run time.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <stdexcept>

// The functions of FFmpeg the media kit calls, each with the library that exports it.
#define QUIBREL_FFMPEG_FUNCTIONS(X)                                                                                    \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_rescale_ts)                                                                                   \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_find_encoder)                                                                                   \
    X(avcodec, avcodec_find_encoder_by_name)                                                                           \
    X(avcodec, avcodec_flush_buffers)                                                                                  \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_get_name)                                                                                       \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_from_context)                                                                        \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_receive_packet)                                                                                 \
    X(avcodec, avcodec_send_frame)                                                                                     \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_guess_sample_aspect_ratio)                                                                          \
    X(avformat, av_interleaved_write_frame)                                                                            \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, av_stream_get_side_data)                                                                               \
    X(avformat, av_write_frame)                                                                                        \
    X(avformat, av_write_trailer)                                                                                      \
    X(avformat, avformat_alloc_context)                                                                                \
    X(avformat, avformat_alloc_output_context2)                                                                        \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_free_context)                                                                                 \
    X(avformat, avformat_new_stream)                                                                                   \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avformat_seek_file)                                                                                    \
    X(avformat, avformat_write_header)                                                                                 \
    X(avformat, avio_closep)                                                                                           \
    X(avformat, avio_open)                                                                                             \
    X(avutil, av_audio_fifo_alloc)                                                                                     \
    X(avutil, av_audio_fifo_free)                                                                                      \
    X(avutil, av_audio_fifo_read)                                                                                      \
    X(avutil, av_audio_fifo_size)                                                                                      \
    X(avutil, av_audio_fifo_write)                                                                                     \
    X(avutil, av_channel_layout_compare)                                                                               \
    X(avutil, av_channel_layout_copy)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_channel_layout_uninit)                                                                                \
    X(avutil, av_dict_free)                                                                                            \
    X(avutil, av_dict_get)                                                                                             \
    X(avutil, av_dict_set)                                                                                             \
    X(avutil, av_display_rotation_get)                                                                                 \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_get_buffer)                                                                                     \
    X(avutil, av_frame_make_writable)                                                                                  \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_free)                                                                                                 \
    X(avutil, av_log_set_level)                                                                                        \
    X(avutil, av_match_list)                                                                                           \
    X(avutil, av_rescale_q)                                                                                            \
    X(avutil, av_rescale_q_rnd)                                                                                        \
    X(avutil, av_samples_alloc)                                                                                        \
    X(avutil, av_strerror)                                                                                             \
    X(swresample, swr_alloc_set_opts2)                                                                                 \
    X(swresample, swr_convert)                                                                                         \
    X(swresample, swr_free)                                                                                            \
    X(swresample, swr_get_out_samples)                                                                                 \
    X(swresample, swr_init)

// FFmpeg's libraries (libavutil, libavcodec, libavformat, libswresample), opened the first time media
// work needs them rather than linked into the program: linked, they and the seventy-odd libraries
// they depend on were mapped and initialised at every start, also for the many users who never
// record, play or translate a file. The program reaches FFmpeg only through functions(); its headers
// still give the types and the inline helpers. The libraries stay open until the process ends.
class FFmpegLibrary
{
public:
    // The libraries or one of their functions could not be opened: FFmpeg is not installed, or not
    // in the version the program was built against.
    class Unavailable : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // One pointer for each entry of the list, named exactly as the function it stands for, so a
    // call reads like the plain C call with ffmpeg(). in front. A default-made table holds only
    // nulls; resolveFFmpeg() makes one, fills it entry by entry and returns it by value, and
    // callers get it as const, so they cannot redirect a function. The pointer types come from the
    // headers of the build, and the library names are made from the same headers' major versions,
    // which is what keeps a pointer's type in step with the code behind it.
    struct Functions
    {
// Turns X(avutil, av_frame_alloc) into decltype(&::av_frame_alloc) av_frame_alloc = nullptr; which
// is a pointer to a function that takes nothing and returns AVFrame*. The operand of decltype is
// never evaluated, so naming the function here gives the linker no symbol to find. The leading ::
// is needed because the member has the function's own name: unqualified, that name would change
// its meaning inside the struct, which the language forbids. An entry must therefore be a real
// function declared in the included headers; a function-like macro has no address to take.
#define QUIBREL_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
        // The library half of an entry is dropped here and matters only in resolveFFmpeg(), where
        // it must be the name of one of the local library variables: X(swresample, swr_init)
        // becomes swresample.resolve(functions.swr_init, "swr_init"). A misspelt library therefore
        // passes here and fails to compile there, while an entry listed twice fails here, as the
        // member would be declared twice. The helper macro is undefined right after use so that it
        // does not reach the files including this header; the list itself has to stay defined for
        // the source file to expand it again.
        QUIBREL_FFMPEG_FUNCTIONS(QUIBREL_FFMPEG_MEMBER)
#undef QUIBREL_FFMPEG_MEMBER
    };

    // Opens the libraries on the first call, from any thread; the later calls give the same
    // functions. Throws Unavailable when they cannot be opened (and again on every later call).
    static const Functions& functions();
    // Whether an earlier call opened them.
    static bool isLoaded();
};

// FFmpeg's functions, opened by the first call: what every caller names them by.
inline const FFmpegLibrary::Functions& ffmpeg()
{
    // Each call passes through functions(), so whichever caller comes first pays for opening the
    // libraries, and any caller that may be first must be ready for Unavailable. Code that frees
    // an FFmpeg object obtained through this table comes after a successful call, since the object
    // could not exist otherwise. The holder of the table is allocated once and never deleted, so
    // calls made during static destruction still find it. Calling an FFmpeg function directly
    // instead would compile, as the headers declare it, but would leave a symbol for the linker
    // and bring back the dependency this accessor avoids.
    return FFmpegLibrary::functions();
}
