#pragma once

#include "core/ServiceEndpoint.h"

// Points the process's service base URL at a test server (FakeService on 127.0.0.1 with its port).
class ServiceEndpointTesting
{
public:
    static void setBaseURL(const QUrl& url) { ServiceEndpoint::replaceForTesting(url); }
};
