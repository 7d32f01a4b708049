#pragma once

#include "service/HttpTransport.h"

#include <QUuid>

#include <optional>
#include <vector>

// Breaks the network time of one request into its phases (name resolution, connection, TLS, upload,
// waiting for the answer, download) and writes each as a latency line tagged with the request's id,
// plus an event saying whether the connection was new or reused. One per request, made with that
// request's id and handed to the transport as the request's metrics observer.
class InputNetworkTiming
{
public:
    explicit InputNetworkTiming(std::optional<QUuid> id) : m_id(std::move(id)) {}

    const std::optional<QUuid>& id() const { return m_id; }

    // Writes one group of lines per transaction, in their order (a redirected request has several).
    // A phase that misses either of its points is skipped; the transaction's other phases are still
    // written.
    void didFinishCollectingMetrics(const std::vector<HttpTransactionMetrics>& transactions) const;

    // The observer to pass to HttpTransport::send for this request.
    HttpTransport::MetricsObserver observer() const;

private:
    std::optional<QUuid> m_id;
};
