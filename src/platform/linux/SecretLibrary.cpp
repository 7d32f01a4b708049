#include "platform/linux/SecretLibrary.h"

#include "core/RuntimeLibrary.h"

#include <QLoggingCategory>

#include <map>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcSecretLibrary, "app.quibrel.platform.secret")

struct LoadedSecret
{
    SecretLibrary::Functions functions;
    // Why the library could not be opened; empty once it is.
    std::string error;
};

LoadedSecret loadSecret(const std::string& library)
{
    LoadedSecret result;
    try {
        // g_object_unref is found through libsecret's own dependencies.
        const RuntimeLibrary secret(library.c_str());
#define QUIBREL_SECRET_RESOLVE(name) secret.resolve(result.functions.name, #name);
        QUIBREL_SECRET_FUNCTIONS(QUIBREL_SECRET_RESOLVE)
#undef QUIBREL_SECRET_RESOLVE
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace

const SecretLibrary::Functions& SecretLibrary::functions(const std::string& library)
{
    // One entry for each name, made once and never removed, so the functions handed out stay valid.
    static std::mutex mutex;
    static std::map<std::string, LoadedSecret> opened;
    std::lock_guard lock(mutex);
    auto found = opened.find(library);
    if (found == opened.end()) {
        found = opened.emplace(library, loadSecret(library)).first;
        if (!found->second.error.empty()) {
            qCWarning(lcSecretLibrary) << "libsecret is unavailable:" << found->second.error.c_str();
        }
    }
    if (!found->second.error.empty()) {
        throw Unavailable("libsecret is unavailable: " + found->second.error);
    }
    return found->second.functions;
}
