#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure of the transport below HTTP (no answer, a broken connection, a refused certificate),
// thrown as an exception. The codes are the URL-loading codes the rest of the program and the
// service's telemetry speak; an HTTP answer of any status is never a URLError.
class URLError : public std::exception
{
public:
    enum Code : int
    {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
    };

    explicit URLError(int errorCode, QString errorDescription = {})
        : code(errorCode), description(std::move(errorDescription))
    {
    }

    int code;
    // What went wrong, for logs; never holds a header value or a body.
    QString description;

    const char* what() const noexcept override
    {
        try {
            m_what = QStringLiteral("URL error %1").arg(code).toStdString();
            if (!description.isEmpty()) {
                m_what += ": " + description.toStdString();
            }
            return m_what.c_str();
        } catch (...) {
            return "URL error";
        }
    }

private:
    mutable std::string m_what;
};
