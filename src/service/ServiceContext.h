#pragma once

#include "core/WrenikClientContext.h"
#include "service/HttpTransport.h"

#include <QUrl>

#include <memory>

class Clock;
class InputProductAdapter;

// What every client of the service shares: where the service is, who is calling, the product
// registration (none for this application), the one network session and the clock. The composition
// root in src/shell makes it once and hands it down through constructors; nothing below reaches for
// a process-wide one, so a test makes its own with its fake service, transport and virtual clock.
// A plain value: copies share the session and the clock.
struct ServiceContext
{
    // The service base URL every client appends its paths to, without a trailing slash (see
    // ServiceEndpoint for where it comes from and which addresses are refused).
    QUrl endpoint{};
    // Sent as headers with every request.
    WrenikClientContext client{};
    // The embedding product's adapter; none when no product is registered.
    std::shared_ptr<InputProductAdapter> product{};
    // The network session of every client but telemetry, which keeps a session of its own.
    std::shared_ptr<HttpTransport> transport{};
    std::shared_ptr<Clock> clock{};

    // The options of the shared session: at most 4 connections to a host, requests silent for 65
    // seconds or running for 90 fail as timed out unless a request sets its own time-out.
    static HttpTransport::Options sessionOptions();
};
