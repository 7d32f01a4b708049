#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QTest>

// The last word of a test that checks that nothing more arrives on the session bus. The bus hands
// the messages of one connection to a receiver in the order they were sent, and this process passes
// its deliveries on in the order they came; so once the sentinel, sent after everything under test
// from the same connection, has arrived here, all of that has arrived too and a count taken then is
// final. Another process sends it as the store test helper's "post ... sentinel" does.
class BusSentinel : public QObject
{
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/app/quibrel/test");
    static inline const QString interface = QStringLiteral("app.quibrel.test");
    static inline const QString member = QStringLiteral("sentinel");

    BusSentinel()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_listening = bus.connect(QString(), path, interface, member, this, SLOT(arrive()));
        // A round trip to the bus: once it returns, the bus has the match rule sent before it, so a
        // sentinel sent from now on is heard.
        if (m_listening) {
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        }
    }
    ~BusSentinel() override
    {
        QDBusConnection::sessionBus().disconnect(QString(), path, interface, member, this, SLOT(arrive()));
    }

    bool isListening() const { return m_listening; }

    // Sends the sentinel on this process's connection, after whatever it sent before.
    static void post() { QDBusConnection::sessionBus().send(QDBusMessage::createSignal(path, interface, member)); }

    // Serves events until `count` sentinels have arrived; false when they have not within 5 s.
    bool waitForArrival(int count = 1)
    {
        return QTest::qWaitFor([&] { return m_arrived >= count; }, 5000);
    }

private slots:
    void arrive() { ++m_arrived; }

private:
    bool m_listening = false;
    int m_arrived = 0;
};
