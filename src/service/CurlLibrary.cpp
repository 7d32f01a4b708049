/*
 * Opens libcurl on first use and hands out a table of its functions. The table lives in one
 * process-wide RuntimeFunctions object, which calls resolveCurl() to fill it.
 */
#include "service/CurlLibrary.h"

#include "core/RuntimeFunctions.h"

namespace {

CurlLibrary::Functions resolveCurl(const std::string& soname)
{
    CurlLibrary::Functions functions;
    const RuntimeLibrary library(soname.c_str());
#define QUIBREL_CURL_RESOLVE(function) library.resolve(functions.function, #function);
    // Expands to one resolve call per listed function, so a new entry in the list gets both its
    // member and its lookup.
    QUIBREL_CURL_FUNCTIONS(QUIBREL_CURL_RESOLVE)
#undef QUIBREL_CURL_RESOLVE
    const CURLcode ready = functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    // The error text comes from the table itself, so every function must be resolved before this
    // point.
    if (ready != CURLE_OK) {
        throw RuntimeLibrary::Unavailable(soname + " could not be set up: " + functions.curl_easy_strerror(ready));
    }
    return functions;
}

RuntimeFunctions<CurlLibrary::Functions, CurlLibrary::Unavailable>& curlFunctions()
{
    // Never destroyed, so a thread still sending while the process exits finds it intact.
    static auto* opened =
        new RuntimeFunctions<CurlLibrary::Functions, CurlLibrary::Unavailable>(CurlLibrary::soname, resolveCurl);
    return *opened;
}

} // namespace

const CurlLibrary::Functions& CurlLibrary::functions()
{
    return curlFunctions().functions();
}

void CurlLibrary::setSonameForTesting(const std::string& name)
{
    curlFunctions().setSonameForTesting(name);
}
