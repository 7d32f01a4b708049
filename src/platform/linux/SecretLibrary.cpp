#include "platform/linux/SecretLibrary.h"

#include "core/RuntimeFunctions.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSecretLibrary, "app.quibrel.platform.secret")

SecretLibrary::Functions resolveSecret(const std::string& soname)
{
    SecretLibrary::Functions functions;
    // g_object_unref is found through libsecret's own dependencies.
    const RuntimeLibrary library(soname.c_str());
#define QUIBREL_SECRET_RESOLVE(name) library.resolve(functions.name, #name);
    QUIBREL_SECRET_FUNCTIONS(QUIBREL_SECRET_RESOLVE)
#undef QUIBREL_SECRET_RESOLVE
    return functions;
}

} // namespace

const SecretLibrary::Functions& SecretLibrary::functions(const std::string& library)
{
    // Never destroyed: the functions handed out stay valid until the process ends.
    static auto* opened = new RuntimeFunctions<SecretLibrary::Functions, SecretLibrary::Unavailable>(
        soname, resolveSecret, "libsecret", lcSecretLibrary);
    return opened->functions(library);
}
