/*
 * Copies the build's constants into a key-value map once, on the first call of main(), and hands
 * out entries by key. text() and boolean() both go through value() and compare the stored type
 * exactly, so nothing is converted between types.
 */
#include "core/ApplicationInfo.h"

#include "core/BuildInfo.h"

namespace {

ApplicationInfo makeMain()
{
    QVariantMap entries;
    const auto putText = [&entries](QStringView key, const char* value) {
        const QString text = QString::fromUtf8(value);
        // An empty constant is left out, so text() reports it as absent rather than as an empty
        // string.
        if (!text.isEmpty()) {
            entries.insert(key.toString(), text);
        }
    };
    putText(ApplicationInfo::shortVersionKey, BuildInfo::version);
    putText(ApplicationInfo::buildKey, BuildInfo::buildNumber);
    putText(ApplicationInfo::sourceRevisionKey, BuildInfo::sourceRevision);
    putText(ApplicationInfo::releaseSHAKey, BuildInfo::releaseSHA);
    putText(ApplicationInfo::serviceBaseURLKey, BuildInfo::serviceBaseURL);
    putText(ApplicationInfo::googleClientIDKey, BuildInfo::googleClientID);
    putText(ApplicationInfo::googleServerClientIDKey, BuildInfo::googleServerClientID);
    putText(ApplicationInfo::googleClientSecretKey, BuildInfo::googleClientSecret);
    putText(ApplicationInfo::roomAppIDKey, BuildInfo::roomAppID);
    entries.insert(ApplicationInfo::requiresConfigurationKey.toString(), BuildInfo::productRequiresConfiguration);
    return ApplicationInfo(std::move(entries));
}

} // namespace

const ApplicationInfo& ApplicationInfo::main()
{
    static const ApplicationInfo info = makeMain();
    return info;
}

QVariant ApplicationInfo::value(QStringView key) const
{
    return m_entries.value(key.toString());
}

std::optional<QString> ApplicationInfo::text(QStringView key) const
{
    const QVariant entry = value(key);
    // A missing key gives an invalid QVariant, which fails this test as well; a Boolean entry is
    // not turned into the text "true".
    if (entry.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return entry.toString();
}

std::optional<bool> ApplicationInfo::boolean(QStringView key) const
{
    const QVariant entry = value(key);
    if (entry.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return entry.toBool();
}
