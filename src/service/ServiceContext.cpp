/*
 * Gives each caller a fresh options value holding the limits of the shared session.
 */
#include "service/ServiceContext.h"

using namespace std::chrono_literals;

HttpTransport::Options ServiceContext::sessionOptions()
{
    HttpTransport::Options options;
    options.maxConnectionsPerHost = 4;
    options.requestTimeout = 65s;
    options.resourceTimeout = 90s;
    return options;
}
