#include "platform/linux/DesktopSessionEvents.h"
#include "platform/linux/X11WindowTraits.h"
#include "support/FocusedTestWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// The login manager stands on a bus of the test's own: a second connection owns its name and sends
// PrepareForSleep as logind does before the machine sleeps (true) and after it wakes (false).
TEST(DesktopSessionEvents, SleepAndWakeFollowTheLoginManager)
{
    QDBusConnection manager =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("quibrel-test-login1"));
    ASSERT_TRUE(manager.isConnected());
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.login1")));

    DesktopSessionEvents events(QDBusConnection::sessionBus());
    QSignalSpy sleeping(&events, &SessionEvents::willSleep);
    QSignalSpy waking(&events, &SessionEvents::didWake);
    for (const bool start : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(manager.send(signal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (start ? sleeping : waking).size() == 1; }, 5000));
    }
    EXPECT_EQ(sleeping.size(), 1);
    EXPECT_EQ(waking.size(), 1);

    manager.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("quibrel-test-login1"));
}

// Without a bus to listen on, nothing comes and nothing breaks.
TEST(DesktopSessionEvents, WithoutASystemBusNothingHappens)
{
    DesktopSessionEvents events(QDBusConnection(QStringLiteral("no-such-bus")));
    QSignalSpy sleeping(&events, &SessionEvents::willSleep);
    // What the listener queued while it was made has been delivered; with no bus nothing else can come.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sleeping.isEmpty());
}

// The window manager names the active window on the root window; its owner's process is reported.
TEST(DesktopSessionEventsX11, ReportsTheProcessOfTheWindowThatBecomesActive)
{
    DesktopSessionEvents events(QDBusConnection(QStringLiteral("no-such-bus")));
    ASSERT_TRUE(events.followsActiveWindow());
    QSignalSpy activated(&events, &SessionEvents::applicationActivated);
    FocusedTestWindow window;
    ASSERT_TRUE(window.showFocused());
    // Windows of other programs (a test before this one closing) may become active first.
    const auto reportedOurs = [&] {
        return std::any_of(activated.cbegin(), activated.cend(), [](const QList<QVariant>& arguments) {
            return arguments.at(0).toLongLong() == QCoreApplication::applicationPid();
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(reportedOurs, 10000)) << activated.size() << " other activations";
}

// A panel asks to be on every desktop; the window manager keeps it there.
TEST(X11WindowTraitsX11, AStickyWindowIsOnEveryDesktop)
{
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(100, 40);
    panel.winId();
    X11WindowTraits::makeSticky(panel.windowHandle());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11WindowTraits::desktopOf(panel.windowHandle()).has_value(); }));
    EXPECT_EQ(X11WindowTraits::desktopOf(panel.windowHandle()), 0xFFFFFFFFu);
}
