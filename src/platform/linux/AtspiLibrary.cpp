#include "platform/linux/AtspiLibrary.h"

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <map>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcAtspiLibrary, "app.quibrel.platform.atspi")

struct LoadedAtspi
{
    AtspiLibrary::Functions functions;
    // Why the library could not be opened; empty once it is.
    std::string error;
};

LoadedAtspi loadAtspi(const std::string& library)
{
    LoadedAtspi result;
    try {
        // GObject's functions are found through libatspi's own dependencies.
        const RuntimeLibrary atspi(library.c_str());
#define QUIBREL_ATSPI_RESOLVE(name) atspi.resolve(result.functions.name, #name);
        QUIBREL_ATSPI_FUNCTIONS(QUIBREL_ATSPI_RESOLVE)
#undef QUIBREL_ATSPI_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace

const AtspiLibrary::Functions& AtspiLibrary::functions(const std::string& library)
{
    // One entry for each name, made once and never removed, so the functions handed out stay valid.
    static std::mutex mutex;
    static std::map<std::string, LoadedAtspi> opened;
    std::lock_guard lock(mutex);
    auto found = opened.find(library);
    if (found == opened.end()) {
        found = opened.emplace(library, loadAtspi(library)).first;
        if (!found->second.error.empty()) {
            qCWarning(lcAtspiLibrary) << "libatspi is unavailable:" << found->second.error.c_str();
        }
    }
    if (!found->second.error.empty()) {
        throw Unavailable("libatspi is unavailable: " + found->second.error);
    }
    return found->second.functions;
}
