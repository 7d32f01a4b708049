#include "platform/linux/PulseLibrary.h"

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <map>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcPulseLibrary, "app.quibrel.platform.pulse")

struct LoadedPulse
{
    PulseLibrary::Functions functions;
    // Why the library could not be opened; empty once it is.
    std::string error;
};

LoadedPulse loadPulse(const std::string& library)
{
    LoadedPulse result;
    try {
        const RuntimeLibrary pulse(library.c_str());
#define QUIBREL_PULSE_RESOLVE(name) pulse.resolve(result.functions.name, #name);
        QUIBREL_PULSE_FUNCTIONS(QUIBREL_PULSE_RESOLVE)
#undef QUIBREL_PULSE_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace

const PulseLibrary::Functions& PulseLibrary::functions(const std::string& library)
{
    // One entry for each name, made once and never removed, so the functions handed out stay valid.
    static std::mutex mutex;
    static std::map<std::string, LoadedPulse> opened;
    std::lock_guard lock(mutex);
    auto found = opened.find(library);
    if (found == opened.end()) {
        found = opened.emplace(library, loadPulse(library)).first;
        if (!found->second.error.empty()) {
            qCWarning(lcPulseLibrary) << "libpulse is unavailable:" << found->second.error.c_str();
        }
    }
    if (!found->second.error.empty()) {
        throw Unavailable("libpulse is unavailable: " + found->second.error);
    }
    return found->second.functions;
}
