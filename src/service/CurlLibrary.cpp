#include "service/CurlLibrary.h"

#include "core/RuntimeLibrary.h"

#include <map>
#include <mutex>

namespace {

struct OpenedCurl
{
    CurlLibrary::Functions functions;
    // Why the library could not be opened or set up; empty once it is.
    std::string error;
};

OpenedCurl openCurl(const std::string& name)
{
    OpenedCurl result;
    try {
        const RuntimeLibrary library(name.c_str());
#define QUIBREL_CURL_RESOLVE(function) library.resolve(result.functions.function, #function);
        QUIBREL_CURL_FUNCTIONS(QUIBREL_CURL_RESOLVE)
#undef QUIBREL_CURL_RESOLVE
        const CURLcode ready = result.functions.curl_global_init(CURL_GLOBAL_DEFAULT);
        if (ready != CURLE_OK) {
            result.error = name + " could not be set up: " + result.functions.curl_easy_strerror(ready);
        }
    } catch (const RuntimeLibrary::Unavailable& error) {
        result.error = error.what();
    }
    return result;
}

struct CurlOpener
{
    std::mutex mutex;
    std::string testName;
    // By name, never removed: the functions handed out stay valid until the process ends.
    std::map<std::string, OpenedCurl> opened;
};

CurlOpener& curlOpener()
{
    // Never destroyed, so a thread still sending while the process exits finds it intact.
    static auto* opener = new CurlOpener;
    return *opener;
}

} // namespace

const CurlLibrary::Functions& CurlLibrary::functions()
{
    CurlOpener& opener = curlOpener();
    const std::lock_guard lock(opener.mutex);
    const std::string name = opener.testName.empty() ? std::string(soname) : opener.testName;
    auto found = opener.opened.find(name);
    if (found == opener.opened.end()) {
        found = opener.opened.emplace(name, openCurl(name)).first;
    }
    if (!found->second.error.empty()) {
        throw Unavailable(found->second.error);
    }
    return found->second.functions;
}

void CurlLibrary::setSonameForTesting(const std::string& name)
{
    CurlOpener& opener = curlOpener();
    const std::lock_guard lock(opener.mutex);
    opener.testName = name;
}
