/*
 * Finds the service's base address once per process and answers later calls from the stored
 * outcome. The first call reads the environment and the user setting, picks one text, checks it
 * and keeps either the URL or the error under a mutex, so a later change to the configuration has
 * no effect until a restart. Choosing and checking work on their arguments alone and touch no
 * shared state.
 */
#include "core/ServiceEndpoint.h"

#include "core/ApplicationInfo.h"
#include "core/ServiceEndpointError.h"

#include <QMutex>
#include <QSettings>

#include <variant>

namespace {

struct Resolution
{
    QMutex mutex;
    bool resolved = false;
    std::variant<QUrl, ServiceEndpointError> result = QUrl();
};

Resolution& resolution()
{
    static Resolution instance;
    return instance;
}

std::optional<QString> environmentValue()
{
    if (!qEnvironmentVariableIsSet(ServiceEndpoint::environmentVariable)) {
        return std::nullopt;
    }
    return qEnvironmentVariable(ServiceEndpoint::environmentVariable);
}

std::optional<QString> settingValue()
{
    const QSettings settings;
    const QVariant value = settings.value(ServiceEndpoint::settingsKey.toString());
    // A missing key yields an invalid variant, so this one test covers both an absent setting and
    // one stored as another type.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

bool isLoopbackHost(const QString& host)
{
    return host == u"127.0.0.1" || host == u"::1" || host == u"localhost";
}

} // namespace

QUrl ServiceEndpoint::baseURL()
{
    auto& state = resolution();
    const QMutexLocker lock(&state.mutex);
    if (!state.resolved) {
        try {
            state.result = validated(configuredText(environmentValue(), settingValue(), ApplicationInfo::main()));
        } catch (const ServiceEndpointError& error) {
            // The failure is kept like a result, so later calls repeat it without reading the
            // configuration again. An exception of another type leaves `resolved` false, and the
            // next call tries afresh.
            state.result = error;
        }
        state.resolved = true;
    }
    if (const auto* error = std::get_if<ServiceEndpointError>(&state.result)) {
        // Throws a copy, so each caller's what() fills a buffer of its own.
        throw *error;
    }
    return std::get<QUrl>(state.result);
}

QString ServiceEndpoint::configuredText(const std::optional<QString>& environment,
                                        const std::optional<QString>& setting, const ApplicationInfo& info)
{
    // Blank counts as unset: "  " falls through to the setting. A malformed value does not; it is
    // chosen here and then refused by validated().
    if (environment && !environment->trimmed().isEmpty()) {
        return environment->trimmed();
    }
    if (setting && !setting->trimmed().isEmpty()) {
        return setting->trimmed();
    }
    return info.text(ApplicationInfo::serviceBaseURLKey).value_or(QString()).trimmed();
}

QUrl ServiceEndpoint::validated(const QString& text)
{
    if (text.isEmpty()) {
        throw ServiceEndpointError(QStringLiteral("No service address is configured."));
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        throw ServiceEndpointError(QStringLiteral("The service address \"%1\" is not a valid URL.").arg(text));
    }
    if (url.hasQuery() || url.hasFragment()) {
        throw ServiceEndpointError(
            QStringLiteral("The service address \"%1\" must not carry a query or fragment.").arg(text));
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http") {
        if (!isLoopbackHost(url.host())) {
            throw ServiceEndpointError(
                QStringLiteral("The service address \"%1\" uses plain http; only https is allowed, and http only "
                               "to 127.0.0.1, ::1 or localhost.")
                    .arg(text));
        }
    } else if (scheme != u"https") {
        throw ServiceEndpointError(QStringLiteral("The service address \"%1\" must use https.").arg(text));
    }
    return url.adjusted(QUrl::StripTrailingSlash);
}
