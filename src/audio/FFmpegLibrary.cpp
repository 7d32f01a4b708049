#include "audio/FFmpegLibrary.h"

#include "core/RuntimeFunctions.h"

#include <QLoggingCategory>

#include <string>

namespace {

Q_LOGGING_CATEGORY(lcFFmpeg, "app.quibrel.audio.ffmpeg")

// The libraries by the names their major versions give them: the ones the headers describe.
constexpr const char* avutilName = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* swresampleName = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* avcodecName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* avformatName = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// Four libraries, kept under the name of the one the others sit on.
FFmpegLibrary::Functions resolveFFmpeg(const std::string& /*soname*/)
{
    FFmpegLibrary::Functions functions;
    // In the order they depend on each other.
    const RuntimeLibrary avutil(avutilName), swresample(swresampleName), avcodec(avcodecName), avformat(avformatName);
#define QUIBREL_FFMPEG_RESOLVE(library, name) library.resolve(functions.name, #name);
    QUIBREL_FFMPEG_FUNCTIONS(QUIBREL_FFMPEG_RESOLVE)
#undef QUIBREL_FFMPEG_RESOLVE
    return functions;
}

RuntimeFunctions<FFmpegLibrary::Functions, FFmpegLibrary::Unavailable>& ffmpegFunctions()
{
    // Never destroyed, so media work still running while the process exits finds it intact.
    static auto* opened = new RuntimeFunctions<FFmpegLibrary::Functions, FFmpegLibrary::Unavailable>(
        avutilName, resolveFFmpeg, "FFmpeg", lcFFmpeg);
    return *opened;
}

} // namespace

const FFmpegLibrary::Functions& FFmpegLibrary::functions()
{
    return ffmpegFunctions().functions();
}

bool FFmpegLibrary::isLoaded()
{
    return ffmpegFunctions().isLoaded();
}
