#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

class ApplicationInfo;
class HttpRequest;

// Who is calling the service: client, platform, version, build and operating-system version, sent
// as headers with every request together with a request id. The release identifier is carried for
// telemetry only and never sent as a header.
class WrenikClientContext
{
public:
    // The service tells its clients apart by these two values; they stay as they are on every platform.
    static constexpr QStringView desktopClientID = u"wrenik-macos";
    static constexpr QStringView desktopPlatform = u"macOS";

    // No identity: every header is left out.
    WrenikClientContext() = default;
    WrenikClientContext(QString clientID, QString platform, std::optional<QString> version,
                        std::optional<QString> build, QString osVersion, std::optional<QString> releaseSHA);

    // The identity of an application, read from its build information (ApplicationInfo::main() for
    // this one, which only the composition root reads) and the running system.
    static WrenikClientContext make(const ApplicationInfo& info);

    // "major.minor.patch" from the distribution's version ("12", "22.04"), padded with zeros, or
    // from the kernel release ("6.1.0-18-amd64") when the distribution gives no numeric version.
    static QString osVersionFrom(const QString& productVersion, const QString& kernelVersion);

    // Header name to value. A value is trimmed, and left out whole when it is then empty, longer than
    // 128 bytes or holds anything but printable ASCII.
    QMap<QByteArray, QByteArray> headers() const;
    // Sets the identity headers on the request, replacing earlier values, and a fresh lower-case UUID
    // as "X-Request-ID" unless the request already carries one.
    void apply(HttpRequest& request) const;

    QString clientID;
    QString platform;
    std::optional<QString> version;
    std::optional<QString> build;
    QString osVersion;
    std::optional<QString> releaseSHA;
};
