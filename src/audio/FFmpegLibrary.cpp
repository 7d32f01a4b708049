#include "audio/FFmpegLibrary.h"

#include <QLoggingCategory>

#include <dlfcn.h>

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

std::string lastError()
{
    const char* error = ::dlerror();
    return error ? error : "unknown error";
}

Loaded load()
{
    Loaded result;
    struct Library
    {
        const char* soname;
        void* handle;
    };
    // In the order they depend on each other; never closed, as functions handed out stay valid.
    Library avutil{avutilName, nullptr}, swresample{swresampleName, nullptr}, avcodec{avcodecName, nullptr},
        avformat{avformatName, nullptr};
    for (Library* library : {&avutil, &swresample, &avcodec, &avformat}) {
        library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            result.error = "cannot open " + std::string(library->soname) + ": " + lastError();
            return result;
        }
    }
#define QUIBREL_FFMPEG_RESOLVE(library, name)                                                                          \
    result.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library.handle, #name));                       \
    if (!result.functions.name) {                                                                                      \
        result.error = "cannot find " #name " in " + std::string(library.soname) + ": " + lastError();                 \
        return result;                                                                                                 \
    }
    QUIBREL_FFMPEG_FUNCTIONS(QUIBREL_FFMPEG_RESOLVE)
#undef QUIBREL_FFMPEG_RESOLVE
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
