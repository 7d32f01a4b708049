/*
 * Fills a table with the libpulse functions named in the header's list, looked up in the library
 * at run time, and shares one process-wide opener between all callers.
 */
#include "platform/linux/PulseLibrary.h"

#include "core/RuntimeFunctions.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcPulseLibrary, "app.quibrel.platform.pulse")

PulseLibrary::Functions resolvePulse(const std::string& soname)
{
    PulseLibrary::Functions functions;
    const RuntimeLibrary library(soname.c_str());
// Expands once per listed name, using it both as the table's member and as the symbol to look up.
#define QUIBREL_PULSE_RESOLVE(name) library.resolve(functions.name, #name);
    QUIBREL_PULSE_FUNCTIONS(QUIBREL_PULSE_RESOLVE)
#undef QUIBREL_PULSE_RESOLVE
    return functions;
}

} // namespace

const PulseLibrary::Functions& PulseLibrary::functions(const std::string& library)
{
    // Never destroyed: the functions handed out stay valid until the process ends.
    static auto* opened = new RuntimeFunctions<PulseLibrary::Functions, PulseLibrary::Unavailable>(
        soname, resolvePulse, "libpulse", lcPulseLibrary);
    return opened->functions(library);
}
