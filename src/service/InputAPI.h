#pragma once

#include <QUrl>

class HttpTransport;

// The client of the voice-input service.
class InputAPI
{
public:
    // The service base URL every client appends its paths to (see ServiceEndpoint for where it comes
    // from and which addresses are refused). Throws ServiceEndpointError when the configuration is
    // unusable; the shell refuses to start in that case, so no client ever sends to such an address.
    static QUrl baseURL();

    // The one network session of the process, shared by every client of the service but telemetry:
    // nothing cached or stored, at most 4 connections to a host, requests silent for 65 seconds or
    // running for 90 fail as timed out unless a request sets its own time-out. Made on first use,
    // from any thread, and never replaced.
    static HttpTransport& session();
};
