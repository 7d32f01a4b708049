// FFmpeg is opened by the program only when media work first asks for it; this test program links
// none of its libraries, so what /proc/self/maps shows is what FFmpegLibrary opened.
#include "audio/FFmpegLibrary.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

bool mapped(const char* library)
{
    // A failed open also reads as "not mapped".
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Without version numbers, so that a mapped name with a version after ".so" still contains one of
// these.
constexpr std::array libraries{"libavutil.so", "libavcodec.so", "libavformat.so", "libswresample.so"};

TEST(FFmpegLibrary, OpensTheLibrariesOnlyWhenFirstAskedAndOnceForEveryThread)
{
    // The state before the first use exists once per process, so it cannot be tested after another
    // test has opened the libraries.
    if (FFmpegLibrary::isLoaded()) {
        GTEST_SKIP() << "an earlier test of this process opened FFmpeg";
    }
    for (const char* library : libraries) {
        EXPECT_FALSE(mapped(library)) << library << " is mapped before anything asked for it";
    }

    // Threads asking at once all get the one table.
    std::vector<const FFmpegLibrary::Functions*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        // Each thread writes only its own slot, and the vector never grows, so the references hold
        // and no lock is needed.
        threads.emplace_back([&slot] { slot = &FFmpegLibrary::functions(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto* functions : seen) {
        EXPECT_EQ(functions, seen.front());
    }
    EXPECT_TRUE(FFmpegLibrary::isLoaded());
    for (const char* library : libraries) {
        EXPECT_TRUE(mapped(library)) << library;
    }
}

TEST(FFmpegLibrary, EveryFunctionIsResolvedAndWorks)
{
    const FFmpegLibrary::Functions& ffmpeg = FFmpegLibrary::functions();
// Pasted once for each function in the list, so a function added there is checked here too.
#define QUIBREL_EXPECT_RESOLVED(library, name) EXPECT_NE(ffmpeg.name, nullptr) << #name;
    QUIBREL_FFMPEG_FUNCTIONS(QUIBREL_EXPECT_RESOLVED)
#undef QUIBREL_EXPECT_RESOLVED

    // One call into each library.
    EXPECT_NE(ffmpeg.avcodec_find_encoder_by_name("aac"), nullptr);
    // 3 ticks of 1/2 second are 1.5 seconds, which is 6 ticks of 1/4 second.
    EXPECT_EQ(ffmpeg.av_rescale_q(3, AVRational{1, 2}, AVRational{1, 4}), 6);
    AVFormatContext* output = nullptr;
    // The format's name alone picks the muxer; no file is named, so freeing the context is all the
    // cleanup needed.
    ASSERT_GE(ffmpeg.avformat_alloc_output_context2(&output, nullptr, "flac", nullptr), 0);
    ffmpeg.avformat_free_context(output);
    SwrContext* resampler = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // The output side comes first: 48000 Hz goes in and 16000 Hz comes out, both mono.
    ASSERT_GE(ffmpeg.swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, 16000, &mono, AV_SAMPLE_FMT_S16, 48000,
                                         0, nullptr),
              0);
    EXPECT_GE(ffmpeg.swr_init(resampler), 0);
    ffmpeg.swr_free(&resampler);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // Zero means that a description was found for the code, so the text compared next is FFmpeg's
    // own.
    EXPECT_EQ(ffmpeg.av_strerror(AVERROR_EOF, text, sizeof text), 0);
    EXPECT_STREQ(text, "End of file");
}

} // namespace
