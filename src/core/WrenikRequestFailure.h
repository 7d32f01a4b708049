#pragma once

#include "core/CancellationToken.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

class HttpRequest;

// A failed request to the maker's service, classified for telemetry: what kind of failure, why, on
// which surface and method, the route without any id, the request id and the HTTP status. Senders
// report failures here and know nothing of telemetry; telemetry listens on the NotificationCenter.
class WrenikRequestFailure
{
public:
    QString kind;
    QString reason;
    QString surface;
    QString phase;
    QString route;
    std::optional<QString> requestID;
    std::optional<int> status;

    // "WrenikRequestFailure", the name of the in-process notification that carries the record.
    static QString notificationName();

    // Classifies a failed request and, when it is worth reporting, posts the record on the
    // NotificationCenter, synchronously on the calling thread. A transport failure is reported with
    // its error and no status, an HTTP answer outside 2xx with its status and no error. Requests to
    // another host than that of `serviceEndpoint` (the service base URL), telemetry's own uploads,
    // cancelled work (the caller's token, a cancelled transfer, a CancellationError) and statuses
    // outside 400 to 599 are dropped. Never throws.
    static void report(std::exception_ptr error, std::optional<int> status, const HttpRequest& request,
                       const QUrl& serviceEndpoint, QStringView surface = u"http", const CancellationToken& task = {});

    // The route label of a request URL: "/" and a known root of the service ("/input-jobs", ...),
    // the media workspace route with its id hidden, or "/api/other". Never an id, name or query.
    static QString routeTemplate(const std::optional<QUrl>& url);

    friend bool operator==(const WrenikRequestFailure&, const WrenikRequestFailure&) = default;
};

Q_DECLARE_METATYPE(WrenikRequestFailure)
