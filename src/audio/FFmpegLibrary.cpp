#include "audio/FFmpegLibrary.h"

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <atomic>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcFFmpeg, "app.quibrel.audio.ffmpeg")

// The libraries by the names their major versions give them: the ones the headers describe.
constexpr const char* avutilName = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* swresampleName = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* avcodecName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* avformatName = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

struct Loaded
{
    FFmpegLibrary::Functions functions;
    // Why the libraries could not be opened; empty once they are.
    std::string error;
};

std::atomic<bool> loaded{false};

Loaded load()
{
    Loaded result;
    try {
        // In the order they depend on each other.
        const RuntimeLibrary avutil(avutilName), swresample(swresampleName), avcodec(avcodecName),
            avformat(avformatName);
#define QUIBREL_FFMPEG_RESOLVE(library, name) library.resolve(result.functions.name, #name);
        QUIBREL_FFMPEG_FUNCTIONS(QUIBREL_FFMPEG_RESOLVE)
#undef QUIBREL_FFMPEG_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace

const FFmpegLibrary::Functions& FFmpegLibrary::functions()
{
    static const Loaded libraries = [] {
        Loaded made = load();
        if (made.error.empty()) {
            loaded.store(true, std::memory_order_release);
        } else {
            qCWarning(lcFFmpeg) << "FFmpeg is unavailable:" << made.error.c_str();
        }
        return made;
    }();
    if (!libraries.error.empty()) {
        throw Unavailable("FFmpeg is unavailable: " + libraries.error);
    }
    return libraries.functions;
}

bool FFmpegLibrary::isLoaded()
{
    return loaded.load(std::memory_order_acquire);
}
