#pragma once

#include "core/CancellationToken.h"
#include "core/HttpRequest.h"
#include "service/HttpResponse.h"

#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The exchange of a refresh token for a new session with the identity service, with its one bounded
// retry. The caller prepares the request (address, client headers, time-out) and supplies the
// transport and the sleep; nothing here keeps state.
class WrenikRefreshRequest
{
public:
    using Transport = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
    using Sleep = std::function<QCoro::Task<void>(double seconds)>;

    WrenikRefreshRequest() = delete;

    // Sends the refresh and returns the body of a 200 answer, unread. At most two requests go out:
    // a time-out, a lost connection or no connection is retried once after 1 s; a 429 or 5xx once
    // after its Retry-After (2 s without one, none above 30 s). Throws WrenikRefreshError for any
    // other answer, URLError for transport failures, CancellationError when cancelled between steps.
    static QCoro::Task<QByteArray> send(HttpRequest request, QString refreshToken, std::optional<QUuid> generation,
                                        Transport transport, Sleep sleep, CancellationToken cancel = {});

    // The JSON body: the token and its credential ID as "refresh_request_id".
    static QByteArray body(const QString& refreshToken);
};
