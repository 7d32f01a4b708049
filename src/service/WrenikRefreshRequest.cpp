/*
 * Sends a token refresh as a JSON POST and tries at most twice. send() prepares the request once,
 * then loops: a 200 answer returns its body, while a failure either ends the call by throwing or
 * sets a delay before the second attempt. The transport and the sleep are passed in by the caller.
 */
#include "service/WrenikRefreshRequest.h"

#include "core/URLError.h"
#include "core/WrenikRefreshError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double transportRetryDelay = 1.0;
constexpr double defaultRetryDelay = 2.0;
constexpr double longestRetryDelay = 30.0;

bool isTransientTransportFailure(int code)
{
    return code == URLError::timedOut || code == URLError::networkConnectionLost ||
           code == URLError::notConnectedToInternet;
}

// The wait before the second attempt after a retryable answer, or none when it must not be retried.
std::optional<double> retryDelay(const WrenikRefreshError& error)
{
    if (!error.isRetryable()) {
        return std::nullopt;
    }
    if (!error.retryAfter) {
        return defaultRetryDelay;
    }
    const double hint = *error.retryAfter;
    // NaN needs its own test because it compares false with the limit and would pass through
    // std::max. A hint of 30 is waited out; 31 means no retry, not a shortened wait.
    if (std::isnan(hint) || hint > longestRetryDelay) {
        return std::nullopt;
    }
    return std::max(hint, 0.0);
}

} // namespace

QByteArray WrenikRefreshRequest::body(const QString& refreshToken)
{
    const QJsonObject object{
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("refresh_request_id"), WrenikRefreshIdentity::makeCredentialID(refreshToken)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Parameters are taken by value so that they live in the coroutine's frame across its suspensions.
QCoro::Task<QByteArray> WrenikRefreshRequest::send(HttpRequest request, QString refreshToken,
                                                   std::optional<QUuid> generation, Transport transport, Sleep sleep,
                                                   CancellationToken cancel)
{
    const WrenikRefreshIdentity identity(refreshToken, generation);
    request.method = QByteArrayLiteral("POST");
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // Built before the loop, so a retry carries the same bytes, request id included.
    request.body = body(refreshToken);

    for (int attempt = 1;; ++attempt) {
        // Runs again after the wait, so a cancellation during it prevents the second attempt.
        cancel.throwIfCancelled();
        const bool mayRetry = attempt == 1;
        std::optional<double> delay;
        try {
            auto sending = transport(request);
            const HttpResponse response = co_await std::move(sending);
            if (response.status == 200) {
                co_return response.body;
            }
            const auto error =
                WrenikRefreshError::fromResponse(response.status, response.header("X-Error-Code"),
                                                 response.header("Retry-After"), response.body, identity);
            delay = mayRetry ? retryDelay(error) : std::nullopt;
            if (!delay) {
                throw error;
            }
        } catch (const URLError& error) {
            // On the second attempt, or for any other transport code, the original error reaches
            // the caller.
            if (!mayRetry || !isTransientTransportFailure(error.code)) {
                throw;
            }
            delay = transportRetryDelay;
        }
        // The wait sits outside the handler because co_await is not allowed in a catch block.
        auto sleeping = sleep(*delay);
        co_await std::move(sleeping);
    }
}
