#include "service/InputAPI.h"

#include "core/ServiceEndpoint.h"
#include "service/HttpTransport.h"

using namespace std::chrono_literals;

QUrl InputAPI::baseURL()
{
    return ServiceEndpoint::baseURL();
}

HttpTransport& InputAPI::session()
{
    // Kept for the life of the process, also past static destruction, so that no client can find it gone.
    static HttpTransport* const instance = [] {
        HttpTransport::Options options;
        options.maxConnectionsPerHost = 4;
        options.requestTimeout = 65s;
        options.resourceTimeout = 90s;
        return new HttpTransport(options);
    }();
    return *instance;
}
