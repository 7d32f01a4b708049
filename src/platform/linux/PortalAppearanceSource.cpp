/*
 * Turns the desktop portal's appearance settings into the three cached values that the getters
 * return. The constructor subscribes to changes and then asks for each setting once; the answers
 * and the later signals both go through unwrap() into apply(), which stores a value and emits
 * changed() only when it differs from the stored one.
 */
#include "platform/linux/PortalAppearanceSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString reducedMotionKey = QStringLiteral("reduced-motion");

// Read wraps the value in a second variant; ReadOne and SettingChanged do not.
QVariant unwrap(QVariant value)
{
    // Strips as many layers as there are: an answer to Read holding a variant of 1 loses one layer
    // here, while a plain 1 passes unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

PortalAppearanceSource::PortalAppearanceSource(QDBusConnection bus, QObject* parent)
    : AppearanceSource(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        return;
    }
    // Subscribed before the first reads, so that a change made while they are under way is not
    // missed.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    for (const QString& key : {colorSchemeKey, contrastKey, reducedMotionKey}) {
        read(key, false);
    }
}

void PortalAppearanceSource::read(const QString& key, bool legacy)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << appearanceGroup << key;
    // Child of this object, so a read still unanswered when the source is destroyed goes with it
    // and its handler never runs.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const auto answered = [this, key, legacy](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            // Portals before version 2 know only Read; any other error leaves the neutral value.
            if (!legacy && reply.error().type() == QDBusError::UnknownMethod) {
                // Asked again at most once per key, because the legacy call does not pass the
                // check above.
                read(key, true);
            }
            return;
        }
        apply(key, unwrap(reply.value().variant()));
    };
    connect(watcher, &QDBusPendingCallWatcher::finished, this, answered);
}

void PortalAppearanceSource::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // The signal carries group, key and value, and is sent for every settings group; other groups
    // may use the same key names.
    if (arguments.size() == 3 && arguments.at(0).toString() == appearanceGroup) {
        apply(arguments.at(1).toString(), unwrap(arguments.at(2)));
    }
}

void PortalAppearanceSource::apply(const QString& key, const QVariant& value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // A value that is not a number leaves the stored setting as it was.
    if (!ok) {
        return;
    }
    if (key == colorSchemeKey) {
        // 1 prefers dark, 2 prefers light, anything else states no preference.
        const ColorScheme scheme = number == 1   ? ColorScheme::dark
                                   : number == 2 ? ColorScheme::light
                                                 : ColorScheme::noPreference;
        if (scheme != m_colorScheme) {
            m_colorScheme = scheme;
            emit changed();
        }
    } else if (key == contrastKey) {
        // Only 1 counts as on. A first answer of 0 equals the initial false and so emits nothing.
        if ((number == 1) != m_increasedContrast) {
            m_increasedContrast = number == 1;
            emit changed();
        }
    } else if (key == reducedMotionKey) {
        if ((number == 1) != m_reduceMotion) {
            m_reduceMotion = number == 1;
            emit changed();
        }
    }
}
