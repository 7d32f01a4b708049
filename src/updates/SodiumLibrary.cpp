/*
 * Looks up libsodium's functions at run time, sets the library up, and hands out the table of
 * pointers that signature checks call through. Both public calls share one static holder.
 */
#include "updates/SodiumLibrary.h"

#include "core/RuntimeFunctions.h"

namespace {

SodiumLibrary::Functions resolveSodium(const std::string& soname)
{
    SodiumLibrary::Functions functions;
    const RuntimeLibrary library(soname.c_str());
#define QUIBREL_SODIUM_RESOLVE(function) library.resolve(functions.function, #function);
    QUIBREL_SODIUM_FUNCTIONS(QUIBREL_SODIUM_RESOLVE)
#undef QUIBREL_SODIUM_RESOLVE
    if (functions.sodium_init() < 0) {
        // sodium_init returns 1 when the library was set up before, which passes; a negative
        // result means failure, so the table is not returned.
        throw RuntimeLibrary::Unavailable(soname + " could not be set up");
    }
    return functions;
}

RuntimeFunctions<SodiumLibrary::Functions, SodiumLibrary::Unavailable>& sodiumFunctions()
{
    // Never destroyed, so a check still running while the process exits finds it intact.
    static auto* opened = new RuntimeFunctions<SodiumLibrary::Functions, SodiumLibrary::Unavailable>(
        SodiumLibrary::soname, resolveSodium);
    return *opened;
}

} // namespace

const SodiumLibrary::Functions& SodiumLibrary::functions()
{
    return sodiumFunctions().functions();
}

void SodiumLibrary::setSonameForTesting(const std::string& name)
{
    sodiumFunctions().setSonameForTesting(name);
}
