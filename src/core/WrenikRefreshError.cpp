/*
 * Turns a failed refresh answer into an exception and sorts it for the caller. fromResponse()
 * takes the error code and retry hint from the headers and body. isTerminal() then needs both
 * status and code, while isRetryable() looks at the status alone. An error is never both, but it
 * can be neither, such as a 400.
 */
#include "core/WrenikRefreshError.h"

#include "core/InputDecoder.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <clocale>
#include <cstdlib>

// The text in m_what is built from the members status and code, which must stay declared before
// it. The parameter errorCode has already been moved from by then.
WrenikRefreshError::WrenikRefreshError(int httpStatus, QString errorCode, std::optional<double> retryAfterSeconds,
                                       WrenikRefreshIdentity sessionIdentity)
    : status(httpStatus), code(std::move(errorCode)), retryAfter(retryAfterSeconds),
      identity(std::move(sessionIdentity)),
      m_what(QStringLiteral("token refresh failed with status %1 (%2)").arg(status).arg(code).toStdString())
{
}

std::optional<double> WrenikRefreshError::parseRetryAfter(const QByteArray& header)
{
    // strtod_l() would skip leading white space by itself, so that is refused here. An empty text
    // would pass the end check below and read as 0.
    if (header.isEmpty() || QChar::isSpace(static_cast<unsigned char>(header.front()))) {
        return std::nullopt;
    }
    // Header values are C numbers: the user's locale (a decimal comma) must not change their reading.
    static const locale_t cNumbers = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
    const std::string text = header.toStdString();
    char* end = nullptr;
    const double value = ::strtod_l(text.c_str(), &end, cNumbers);
    // "120" is read to its end and gives 120; "120s" or an HTTP date stops short of it and gives
    // none.
    if (end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return value;
}

WrenikRefreshError WrenikRefreshError::fromResponse(int httpStatus, const std::optional<QByteArray>& errorCodeHeader,
                                                    const std::optional<QByteArray>& retryAfterHeader,
                                                    const QByteArray& body, const WrenikRefreshIdentity& identity)
{
    QString errorCode;
    if (errorCodeHeader) {
        errorCode = QString::fromUtf8(*errorCodeHeader);
    } else {
        QJsonValue document;
        try {
            document = InputDecoder::parse(body);
        } catch (const InputDecodingError&) {
            // No JSON: the code stays unknown.
        }
        // After a failed parse the document is null, and toObject() makes an empty object of it. A
        // body that is not JSON, is no object or holds a code that is not text therefore ends in
        // the same fallback.
        const QJsonValue member = document.toObject().value(QStringLiteral("error_code"));
        errorCode = member.isString() ? member.toString() : QStringLiteral("REFRESH_UNKNOWN_ERROR");
    }
    const std::optional<double> retry = retryAfterHeader ? parseRetryAfter(*retryAfterHeader) : std::nullopt;
    return WrenikRefreshError(httpStatus, errorCode, retry, identity);
}

bool WrenikRefreshError::isTerminal() const
{
    // The status alone does not end a session: a 401 with another code, the fallback
    // "REFRESH_UNKNOWN_ERROR" included, is not terminal.
    return status == 401 && (code == u"REFRESH_TOKEN_EXPIRED" || code == u"REFRESH_TOKEN_INVALID" ||
                             code == u"SESSION_REVOKED" || code == u"ACCOUNT_DISABLED");
}

bool WrenikRefreshError::isRetryable() const
{
    return status == 429 || (status >= 500 && status <= 599);
}

QString WrenikRefreshError::errorDescription() const
{
    return isTerminal() ? QCoreApplication::translate("WrenikSession", "Authentication failed")
                        : QCoreApplication::translate("WrenikSession", "Connection failed, please try again later");
}
