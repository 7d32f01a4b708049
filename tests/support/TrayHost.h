#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A tray host for tests and benchmarks: a stand-in StatusNotifierWatcher on the session bus, which is
// what Qt's tray icon looks for before it shows an item over D-Bus. It records the items that
// register, and reads and clicks their menus (com.canonical.dbusmenu at /MenuBar). Programs that want
// to find it must start after it; it must not serve a tray icon of its own process (Qt asks the
// watcher with a blocking call).
class TrayHost : public QObject
{
    Q_OBJECT
public:
    explicit TrayHost(QObject* parent = nullptr);
    ~TrayHost() override;

    // Owns the watcher's name; false when another watcher has it.
    bool isServing() const { return m_serving; }

    // Bus names of the items that registered, in order.
    const QStringList& items() const { return m_items; }
    // Milliseconds from the host's creation (or the last restartClock) to the first registration.
    std::optional<qint64> firstRegistrationMs() const { return m_firstRegistration; }
    void restartClock() { m_clock.restart(); }
    void forget();

    struct MenuItem
    {
        int id = 0;
        QString label;
        bool separator = false;
        QString shortcut;
    };
    // The top level of the item's menu; empty when it cannot be read.
    static QList<MenuItem> menu(const QString& item);
    // Clicks the menu entry `id` of the item's menu.
    static bool click(const QString& item, int id);

signals:
    void registered(const QString& item);

private:
    friend class TrayWatcherAdaptor;
    void registerItem(const QString& service, const QString& sender);

    bool m_serving = false;
    QStringList m_items;
    QElapsedTimer m_clock;
    std::optional<qint64> m_firstRegistration;
};
