#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class ApplicationInfo;

// The one address of the maker's service that every client appends its paths to. The build fixes a
// default; the user setting "serviceBaseURL" and the environment variable QUIBREL_SERVICE_URL (for
// development and tests) override it, the environment first. Only https is accepted, and plain http
// only to a loopback host, so that no request, token included, travels in the clear.
class ServiceEndpoint
{
public:
    static constexpr QStringView settingsKey = u"serviceBaseURL";
    static constexpr char environmentVariable[] = "QUIBREL_SERVICE_URL";

    // The base URL of the process, resolved once on first use from the configuration; afterwards the
    // same value. Throws ServiceEndpointError, on every call, when the configuration is unusable. Read
    // by the composition root only, which hands it to every client in their ServiceContext.
    static QUrl baseURL();

    // The configured text: the environment's value when set, else the user setting, else the build's.
    static QString configuredText(const std::optional<QString>& environment, const std::optional<QString>& setting,
                                  const ApplicationInfo& info);
    // The base URL that `text` names, without a trailing slash; throws ServiceEndpointError with a
    // message a person can act on when it is no URL, has no host, or is neither https nor http to
    // 127.0.0.1, ::1 or localhost.
    static QUrl validated(const QString& text);
};
