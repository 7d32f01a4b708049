/*
 * Keeps one process-wide RuntimeFunctions object, made on first use and given resolveVlc to fill
 * the function table from a soname, and forwards the three static methods of VlcLibrary to it.
 */
#include "platform/linux/VlcLibrary.h"

#include "core/RuntimeFunctions.h"

#include <QLoggingCategory>

#include <string>

namespace {

Q_LOGGING_CATEGORY(lcVlc, "app.quibrel.platform.vlc")

VlcLibrary::Functions resolveVlc(const std::string& soname)
{
    VlcLibrary::Functions functions;
    const RuntimeLibrary library(soname.c_str());
// For libvlc_new this gives library.resolve(functions.libvlc_new, "libvlc_new"), so a name added
// to the list in the header gets both its member and its lookup.
#define QUIBREL_VLC_RESOLVE(name) library.resolve(functions.name, #name);
    QUIBREL_VLC_FUNCTIONS(QUIBREL_VLC_RESOLVE)
#undef QUIBREL_VLC_RESOLVE
    return functions;
}

RuntimeFunctions<VlcLibrary::Functions, VlcLibrary::Unavailable>& vlcFunctions()
{
    // Never destroyed, so a player still running while the process exits finds it intact.
    static auto* opened = new RuntimeFunctions<VlcLibrary::Functions, VlcLibrary::Unavailable>(
        VlcLibrary::soname, resolveVlc, "libvlc", lcVlc);
    return *opened;
}

} // namespace

VlcLibrary::Functions VlcLibrary::open(const char* libraryName)
{
    return vlcFunctions().open(libraryName);
}

const VlcLibrary::Functions& VlcLibrary::functions()
{
    return vlcFunctions().functions();
}

bool VlcLibrary::isLoaded()
{
    return vlcFunctions().isLoaded();
}
