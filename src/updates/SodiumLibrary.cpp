#include "updates/SodiumLibrary.h"

#include "core/RuntimeLibrary.h"

#include <map>
#include <mutex>

namespace {

struct OpenedSodium
{
    SodiumLibrary::Functions functions;
    // Why the library could not be opened or set up; empty once it is.
    std::string error;
};

OpenedSodium openSodium(const std::string& name)
{
    OpenedSodium result;
    try {
        const RuntimeLibrary library(name.c_str());
#define QUIBREL_SODIUM_RESOLVE(function) library.resolve(result.functions.function, #function);
        QUIBREL_SODIUM_FUNCTIONS(QUIBREL_SODIUM_RESOLVE)
#undef QUIBREL_SODIUM_RESOLVE
        if (result.functions.sodium_init() < 0) {
            result.error = name + " could not be set up";
        }
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

struct SodiumOpener
{
    std::mutex mutex;
    std::string testName;
    // By name, never removed: the functions handed out stay valid until the process ends.
    std::map<std::string, OpenedSodium> opened;
};

SodiumOpener& sodiumOpener()
{
    // Never destroyed, so a check still running while the process exits finds it intact.
    static auto* opener = new SodiumOpener;
    return *opener;
}

} // namespace

const SodiumLibrary::Functions& SodiumLibrary::functions()
{
    SodiumOpener& opener = sodiumOpener();
    const std::lock_guard lock(opener.mutex);
    const std::string name = opener.testName.empty() ? std::string(soname) : opener.testName;
    auto found = opener.opened.find(name);
    if (found == opener.opened.end()) {
        found = opener.opened.emplace(name, openSodium(name)).first;
    }
    if (!found->second.error.empty()) {
        throw Unavailable(found->second.error);
    }
    return found->second.functions;
}

void SodiumLibrary::setSonameForTesting(const std::string& name)
{
    SodiumOpener& opener = sodiumOpener();
    const std::lock_guard lock(opener.mutex);
    opener.testName = name;
}
