#include "platform/linux/AtspiLibrary.h"

#include "core/RuntimeFunctions.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAtspiLibrary, "app.quibrel.platform.atspi")

AtspiLibrary::Functions resolveAtspi(const std::string& soname)
{
    AtspiLibrary::Functions functions;
    // GObject's functions are found through libatspi's own dependencies.
    const RuntimeLibrary library(soname.c_str());
#define QUIBREL_ATSPI_RESOLVE(name) library.resolve(functions.name, #name);
    QUIBREL_ATSPI_FUNCTIONS(QUIBREL_ATSPI_RESOLVE)
#undef QUIBREL_ATSPI_RESOLVE
    return functions;
}

} // namespace

const AtspiLibrary::Functions& AtspiLibrary::functions(const std::string& library)
{
    // Never destroyed: the functions handed out stay valid until the process ends.
    static auto* opened = new RuntimeFunctions<AtspiLibrary::Functions, AtspiLibrary::Unavailable>(
        soname, resolveAtspi, "libatspi", lcAtspiLibrary);
    return opened->functions(library);
}
