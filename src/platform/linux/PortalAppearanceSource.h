#pragma once

#include "platform/AppearanceSource.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The desktop's appearance from the XDG desktop portal's settings (namespace
// org.freedesktop.appearance): color-scheme, contrast and reduced-motion, read once at start and
// followed through SettingChanged. Reads are asynchronous, so the UI thread never waits on the bus;
// until they answer, and when no portal runs, every setting has its neutral value. The portal has no
// reduce-transparency setting, so that one stays off; and no desktop it speaks for draws the system
// glass effect, so the controls keep the material look.
class PortalAppearanceSource final : public AppearanceSource
{
    Q_OBJECT
public:
    explicit PortalAppearanceSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    ColorScheme colorScheme() const override { return m_colorScheme; }
    bool reduceMotion() const override { return m_reduceMotion; }
    bool reduceTransparency() const override { return false; }
    bool increasedContrast() const override { return m_increasedContrast; }
    bool prefersGlass() const override { return false; }

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void read(const QString& key, bool legacy);
    void apply(const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_reduceMotion = false;
    bool m_increasedContrast = false;
};
