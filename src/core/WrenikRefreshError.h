#pragma once

#include "core/WrenikRefreshIdentity.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

// A refresh answered with another status than 200. Carries the session it was made for, never its
// tokens. Thrown as an exception.
class WrenikRefreshError : public std::exception
{
public:
    WrenikRefreshError(int status, QString code, std::optional<double> retryAfter, WrenikRefreshIdentity identity);

    int status = 0;
    QString code;
    std::optional<double> retryAfter;
    WrenikRefreshIdentity identity;

    // Builds the error of an answer: the code from the "X-Error-Code" header when present (even
    // empty), else the body's "error_code" text, else "REFRESH_UNKNOWN_ERROR"; the retry hint from
    // "Retry-After" when it reads entirely as a number.
    static WrenikRefreshError fromResponse(int status, const std::optional<QByteArray>& errorCodeHeader,
                                           const std::optional<QByteArray>& retryAfterHeader, const QByteArray& body,
                                           const WrenikRefreshIdentity& identity);
    static std::optional<double> parseRetryAfter(const QByteArray& header);

    // 401 with a code that ends the session.
    bool isTerminal() const;
    // 429 or a server error.
    bool isRetryable() const;
    // "Authentication failed" when terminal, otherwise the connection text; localized.
    QString errorDescription() const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
