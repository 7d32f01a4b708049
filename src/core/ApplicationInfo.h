#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The application's own description: its version, build, source revision and the deployment values
// fixed when it was built, as a small dictionary of named entries. Readers ask for an entry by key and
// check its type themselves, so an entry that is missing or of another type reads as absent.
class ApplicationInfo
{
public:
    static constexpr QStringView shortVersionKey = u"CFBundleShortVersionString";
    static constexpr QStringView buildKey = u"CFBundleVersion";
    static constexpr QStringView sourceRevisionKey = u"QuibrelSourceRevision";
    static constexpr QStringView releaseSHAKey = u"WRENIK_RELEASE_SHA";
    static constexpr QStringView requiresConfigurationKey = u"InputProductRequiresConfiguration";
    static constexpr QStringView serviceBaseURLKey = u"QuibrelServiceBaseURL";
    // The Google OAuth client of the deployment: its identifier, the identifier of the service's own
    // client, and the client secret Google gives desktop clients (not a secret for installed programs).
    static constexpr QStringView googleClientIDKey = u"GIDClientID";
    static constexpr QStringView googleServerClientIDKey = u"GIDServerClientID";
    static constexpr QStringView googleClientSecretKey = u"GIDClientSecret";
    // The real-time audio project a live room joins when its token names none.
    static constexpr QStringView roomAppIDKey = u"QuibrelRoomAppID";

    ApplicationInfo() = default;
    explicit ApplicationInfo(QVariantMap entries) : m_entries(std::move(entries)) {}

    // The running application's entries, from the build information.
    static const ApplicationInfo& main();

    QVariant value(QStringView key) const;
    // The entry when it is present and is text; otherwise none.
    std::optional<QString> text(QStringView key) const;
    // The entry when it is present and is a Boolean; otherwise none.
    std::optional<bool> boolean(QStringView key) const;

private:
    QVariantMap m_entries;
};
