/*
 * Runs the appearance source against a settings portal faked inside the test process. The fixture
 * claims the portal's name on the session bus and exports an object that answers reads from a map,
 * while emitChange sends change signals from the same connection. The source is then polled until
 * a value arrives, since reads and signals travel over the bus. Where the bus or the name cannot
 * be had, the test is skipped. A separate test gives the source a connection that was never
 * opened.
 */
#include "platform/linux/PortalAppearanceSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The portal's settings interface as a desktop serves it, on a bus connection of its own.
class FakePortalSettings : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QString, uint> values;

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || !values.contains(key)) {
            // Once an error reply is sent, Qt drops the slot's return value, so the empty variant
            // below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(values.value(key)));
    }
};

class PortalAppearanceSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here bypasses the test body, yet TearDown still runs.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus: run inside scripts/test-session";
        }
        portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        if (!portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
            GTEST_SKIP() << "a desktop portal already runs on this bus";
        }
        portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                                 QDBusConnection::ExportAllSlots);
    }
    void TearDown() override
    {
        portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void emitChange(const QString& key, uint value)
    {
        // Leaves settings.values as it was, so a new value can reach the source through the signal
        // alone.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The value is wrapped in a QDBusVariant so that it goes out as a D-Bus variant, not as a
        // bare unsigned integer.
        signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
        portalBus.send(signal);
    }

    QDBusConnection portalBus{QString()};
    FakePortalSettings settings;
};

TEST_F(PortalAppearanceSourceTest, ReadsTheSchemeAndFollowsChanges)
{
    // Contrast is left out, so reading it gets the NotFound error and must count as not increased.
    settings.values = {{QStringLiteral("color-scheme"), 1u}, {QStringLiteral("reduced-motion"), 1u}};
    PortalAppearanceSource source;
    // qWaitFor also runs the event loop, which the fake needs to answer calls because it lives in
    // this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.colorScheme() == AppearanceSource::ColorScheme::dark; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.reduceMotion(); }, 5000));
    EXPECT_FALSE(source.increasedContrast());
    // No desktop the portal speaks for draws glass: the controls keep the material look.
    EXPECT_FALSE(source.prefersGlass());

    // The spy starts after the first reads have landed, so it counts later changes alone.
    QSignalSpy changes(&source, &AppearanceSource::changed);
    emitChange(QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.colorScheme() == AppearanceSource::ColorScheme::light; }, 5000));
    EXPECT_EQ(changes.size(), 1);
    emitChange(QStringLiteral("contrast"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.increasedContrast(); }, 5000));
    emitChange(QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return source.colorScheme() == AppearanceSource::ColorScheme::noPreference; }, 5000));
}

TEST(PortalAppearanceSourceAbsentTest, WithoutAPortalEverySettingIsNeutral)
{
    PortalAppearanceSource source(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_EQ(source.colorScheme(), AppearanceSource::ColorScheme::noPreference);
    EXPECT_FALSE(source.reduceMotion());
    EXPECT_FALSE(source.reduceTransparency());
    EXPECT_FALSE(source.increasedContrast());
    EXPECT_FALSE(source.prefersGlass());
}

} // namespace

#include "PortalAppearanceSourceTest.moc"
