#pragma once

#include <QUrl>

// The client of the voice-input service.
class InputAPI
{
public:
    // The service base URL every client appends its paths to (see ServiceEndpoint for where it comes
    // from and which addresses are refused). Throws ServiceEndpointError when the configuration is
    // unusable; the shell refuses to start in that case, so no client ever sends to such an address.
    static QUrl baseURL();
};
