#pragma once

#include "core/CancellationToken.h"
#include "core/HttpRequest.h"
#include "service/HttpResponse.h"
#include "service/HttpTransactionMetrics.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one HTTP client of the service clients, over libcurl.
//
// A worker thread drives one curl multi handle, so every request shares one pool of kept-alive
// connections (at most maxConnectionsPerHost to a host; more requests wait for a free one). send()
// is awaited from a coroutine and resumes on the awaiting thread. Nothing is cached and no cookie
// is kept. Certificates are always verified.
//
// Redirects are followed here rather than inside curl so that each hop is one transaction with its
// own timings: never from https to http (the redirect answer is returned as it is), and the
// Authorization header is dropped when the origin changes.
//
// Each attempt is one transaction. A request that carries a body (POST, PUT and PATCH always, any
// other method when it has one) is never sent twice: when its connection closes before a byte of the
// answer arrived, the server may have acted on it already, so it fails with
// URLError::networkConnectionLost and the caller's own rules decide what follows. A request without
// a body may be sent once more on a fresh connection when a kept-alive one turns out to be closed.
// Connections left idle are closed well before usual servers end theirs, which keeps that race rare.
//
// Failures below HTTP throw URLError with its URL-loading code; every HTTP status, 4xx and 5xx
// included, is an answer.
class HttpTransport
{
public:
    struct Options
    {
        int maxConnectionsPerHost = 4;
        // Longest a kept-alive connection waits unused before it is closed rather than reused, in
        // whole seconds. Servers and front ends commonly end idle connections after 60 s.
        std::chrono::seconds maxConnectionIdle{30};
        // Longest silence of a request that sets no time-out of its own.
        std::chrono::milliseconds requestTimeout{65'000};
        // Longest time of a whole request, redirects included.
        std::chrono::milliseconds resourceTimeout{90'000};
        // PEM certificates of authorities trusted besides the system's (a test's own authority).
        QByteArray extraCertificateAuthorities;
    };

    // Called once per send(), on the awaiting thread before send() returns or throws, with one
    // entry per transaction in the order they ran.
    using MetricsObserver = std::function<void(const std::vector<HttpTransactionMetrics>&)>;

    HttpTransport();
    explicit HttpTransport(Options options);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Sends the request and returns the final answer. Cancelling the token fails it with
    // URLError::cancelled at once.
    QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {}, MetricsObserver onMetrics = {});

    const Options& options() const { return m_options; }

    class Engine;

private:
    Options m_options;
    std::shared_ptr<Engine> m_engine;
    // The engine's place among the workers that end before the process exits.
    std::uint64_t m_exitKey = 0;
};
