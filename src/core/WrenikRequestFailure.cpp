/*
 * Turns a failed request into a telemetry record and announces it through NotificationCenter.
 * report() relies on classify(), which first drops failures of other hosts, of telemetry itself
 * and of cancelled work, then takes kind and reason from the HTTP status or, without one, from the
 * exception. Method and URL are reduced to a fixed set of words and routes, so IDs and query text
 * in a URL do not reach the record.
 */
#include "core/WrenikRequestFailure.h"

#include "core/CancellationError.h"
#include "core/CancellationToken.h"
#include "core/ErrorAs.h"
#include "core/HttpRequest.h"
#include "core/NotificationCenter.h"
#include "core/URLError.h"

namespace {

// Statuses with a kind of their own come before the ranges: 402 is "billing", although it shares
// the reason "http_4xx" with a 404, which is "validation". A status outside 400 to 599 gives none,
// and classify() then reports nothing.
std::optional<std::pair<QString, QString>> classifyStatus(int status)
{
    switch (status) {
    case 401:
        return std::pair{QStringLiteral("auth"), QStringLiteral("http_401")};
    case 402:
        return std::pair{QStringLiteral("billing"), QStringLiteral("http_4xx")};
    case 403:
        return std::pair{QStringLiteral("permission"), QStringLiteral("http_403")};
    case 429:
        return std::pair{QStringLiteral("rate_limited"), QStringLiteral("http_429")};
    default:
        break;
    }
    if (status >= 400 && status <= 499) {
        return std::pair{QStringLiteral("validation"), QStringLiteral("http_4xx")};
    }
    if (status >= 500 && status <= 599) {
        return std::pair{QStringLiteral("server"), QStringLiteral("http_5xx")};
    }
    return std::nullopt;
}

// An empty method counts as GET. Names are compared in lower case, and one outside the list, such
// as "OPTIONS", becomes "other", which keeps the set of phases closed.
QString phaseOf(const QByteArray& method)
{
    const QString lower = method.isEmpty() ? QStringLiteral("get") : QString::fromLatin1(method).toLower();
    static const QStringList known{QStringLiteral("get"),   QStringLiteral("post"),   QStringLiteral("put"),
                                   QStringLiteral("patch"), QStringLiteral("delete"), QStringLiteral("head")};
    return known.contains(lower) ? lower : QStringLiteral("other");
}

// The record report() posts for a failure, or none when the failure is not worth reporting.
std::optional<WrenikRequestFailure> classify(const std::exception_ptr& error, std::optional<int> status,
                                             const HttpRequest& request, const QUrl& serviceEndpoint,
                                             QStringView surface, const CancellationToken& task)
{
    // Only the host is compared; scheme and port make no difference.
    if (request.url.host() != serviceEndpoint.host()) {
        return std::nullopt;
    }
    // Without this, a failed delivery of telemetry could itself be reported and lead to another
    // delivery.
    if (request.url.path().contains(u"client-telemetry")) {
        return std::nullopt;
    }
    // Both checks are needed: a cancelled task may surface as some other error, and a cancellation
    // error may arrive while this token is still active.
    if (task.isCancelled() || isCancellation(error)) {
        return std::nullopt;
    }

    WrenikRequestFailure failure;
    // A status outranks the exception: once there is one, it decides the kind, even if the error
    // is a URLError.
    if (status) {
        const auto kindAndReason = classifyStatus(*status);
        if (!kindAndReason) {
            return std::nullopt;
        }
        std::tie(failure.kind, failure.reason) = *kindAndReason;
    } else if (const std::optional<URLError> urlError = errorAs<URLError>(error)) {
        failure.kind = QStringLiteral("network");
        // A timeout, code -1001, gives "url_-1001"; the minus sign is part of the reason.
        failure.reason = QStringLiteral("url_%1").arg(urlError->code);
    } else {
        failure.kind = QStringLiteral("unknown");
        failure.reason = QStringLiteral("unknown");
    }

    // Any surface other than exactly "ws" is recorded as "http".
    failure.surface = surface == u"ws" ? QStringLiteral("ws") : QStringLiteral("http");
    failure.phase = phaseOf(request.method);
    failure.route =
        WrenikRequestFailure::routeTemplate(request.url.isEmpty() ? std::nullopt : std::optional<QUrl>(request.url));
    if (const auto requestID = request.header("X-Request-ID")) {
        failure.requestID = QString::fromLatin1(*requestID);
    }
    failure.status = status;
    return failure;
}

} // namespace

QString WrenikRequestFailure::notificationName()
{
    return QStringLiteral("WrenikRequestFailure");
}

void WrenikRequestFailure::report(std::exception_ptr error, std::optional<int> status, const HttpRequest& request,
                                  const QUrl& serviceEndpoint, QStringView surface, const CancellationToken& task)
{
    // The emit is inside the try as well, because a directly connected slot runs during it and
    // what it throws would otherwise reach the caller.
    try {
        if (auto failure = classify(error, status, request, serviceEndpoint, surface, task)) {
            emit NotificationCenter::instance().wrenikRequestFailure(*failure);
        }
    } catch (...) {
        // Reporting must never disturb the sender.
    }
}

// Keeps only the root after "v1" and drops the rest, so "/v1/input-jobs/42" gives "/input-jobs"
// and the job's ID is not recorded.
QString WrenikRequestFailure::routeTemplate(const std::optional<QUrl>& url)
{
    const QString other = QStringLiteral("/api/other");
    if (!url) {
        return other;
    }
    // Empty parts are skipped, so "/v1//identity/" reads like "/v1/identity". The size check must
    // come first, as pieces[0] and pieces[1] are read after it; "/v1" alone gives the fallback.
    const QStringList pieces = url->path().split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces[0] != u"v1") {
        return other;
    }
    static const QStringList knownRoots{QStringLiteral("input-capabilities"), QStringLiteral("input-preferences"),
                                        QStringLiteral("input-dictionary"),   QStringLiteral("input-snippets"),
                                        QStringLiteral("input-jobs"),         QStringLiteral("identity"),
                                        QStringLiteral("translation"),        QStringLiteral("agora"),
                                        QStringLiteral("workspaces")};
    const QString& root = pieces[1];
    if (!knownRoots.contains(root)) {
        return other;
    }
    // Every path under this root gets the same fixed text, with ":id" in place of the workspace,
    // whatever its remaining pieces are.
    if (root == u"workspaces") {
        return QStringLiteral("/workspaces/:id/skills/realtime-video-translation");
    }
    return u'/' + root;
}
