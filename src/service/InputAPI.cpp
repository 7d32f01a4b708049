#include "service/InputAPI.h"

#include "core/ServiceEndpoint.h"

QUrl InputAPI::baseURL()
{
    return ServiceEndpoint::baseURL();
}
