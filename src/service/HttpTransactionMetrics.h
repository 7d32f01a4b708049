#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <optional>

// The timeline of one HTTP transaction (one request and its answer on one connection). A redirected
// request has one transaction per hop. Every point is an offset from the moment the transaction
// started; a point is absent when the transaction never reached it (a reused connection has no
// lookup, connect or TLS points).
struct HttpTransactionMetrics
{
    using Offset = std::chrono::microseconds;

    QUrl url;
    QByteArray method;
    bool reusedConnection = false;

    std::optional<Offset> domainLookupStart;
    std::optional<Offset> domainLookupEnd;
    std::optional<Offset> connectStart;
    std::optional<Offset> connectEnd;
    std::optional<Offset> secureConnectionStart;
    std::optional<Offset> secureConnectionEnd;
    std::optional<Offset> requestStart;
    std::optional<Offset> requestEnd;
    std::optional<Offset> responseStart;
    std::optional<Offset> responseEnd;
};
