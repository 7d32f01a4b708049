#include "platform/linux/VlcLibrary.h"

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <atomic>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcVlc, "app.quibrel.platform.vlc")

struct LoadedVlc
{
    VlcLibrary::Functions functions;
    // Why libvlc could not be opened; empty once it is.
    std::string error;
};

std::atomic<bool> vlcLoaded{false};

} // namespace

VlcLibrary::Functions VlcLibrary::open(const char* libraryName)
{
    Functions functions;
    try {
        const RuntimeLibrary library(libraryName);
#define QUIBREL_VLC_RESOLVE(name) library.resolve(functions.name, #name);
        QUIBREL_VLC_FUNCTIONS(QUIBREL_VLC_RESOLVE)
#undef QUIBREL_VLC_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        qCWarning(lcVlc) << "libvlc is unavailable:" << error.what();
        throw Unavailable(std::string("libvlc is unavailable: ") + error.what());
    }
    return functions;
}

const VlcLibrary::Functions& VlcLibrary::functions()
{
    static const LoadedVlc library = [] {
        LoadedVlc made;
        try {
            made.functions = open(soname);
            vlcLoaded.store(true, std::memory_order_release);
        } catch (const Unavailable& error) {
            made.error = error.what();
        }
        return made;
    }();
    if (!library.error.empty()) {
        throw Unavailable(library.error);
    }
    return library.functions;
}

bool VlcLibrary::isLoaded()
{
    return vlcLoaded.load(std::memory_order_acquire);
}
