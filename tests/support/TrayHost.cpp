/*
 * Plays the watcher that tray icons register with on the session bus, and acts as a menu client
 * towards the items. A registration reaches the adaptor, which passes it on with the caller's bus
 * name to registerItem(), where the item is recorded and announced by a signal; this needs a
 * running event loop. menu() and click() go the other way, as blocking calls of up to five seconds
 * to the item, and use no state of the host.
 */
#include "support/TrayHost.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDateTime>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// The watcher object; the adaptor below gives it the watcher's interface.
class WatcherObject : public QObject, protected QDBusContext
{
public:
    explicit WatcherObject(TrayHost* host) : QObject(host), host(host) {}
    // The context belongs to this object because QtDBus sets it on the registered object, not on
    // its adaptor; it is valid during a D-Bus call alone.
    QString sender() const { return calledFromDBus() ? message().service() : QString(); }
    TrayHost* host;
};

} // namespace

class TrayWatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    explicit TrayWatcherAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return watcher()->host->items(); }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        watcher()->host->registerItem(service, watcher()->sender());
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    // Relies on the TrayHost constructor, which gives the adaptor a WatcherObject as its parent.
    WatcherObject* watcher() const { return static_cast<WatcherObject*>(parent()); }
};

TrayHost::TrayHost(QObject* parent) : QObject(parent)
{
    m_clock.start();
    auto* object = new WatcherObject(this);
    // The adaptor has to exist before registerObject() to be exported, and the object goes up
    // before the name so that a program seeing the name finds it in place.
    new TrayWatcherAdaptor(object);
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_serving = bus.registerObject(watcherPath, object) && bus.registerService(watcherService);
}

TrayHost::~TrayHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(watcherService);
    bus.unregisterObject(watcherPath);
}

void TrayHost::forget()
{
    // The clock runs on: the next first registration is still measured from the old start unless
    // restartClock() is called too.
    m_items.clear();
    m_firstRegistration.reset();
}

void TrayHost::registerItem(const QString& service, const QString& sender)
{
    // An item may name itself by a path on its own connection instead of a bus name.
    const QString item = service.startsWith(u'/') ? sender : service;
    if (!m_firstRegistration) {
        m_firstRegistration = m_clock.elapsed();
    }
    // Duplicates are kept: an item that registers twice is listed and signalled twice.
    m_items.append(item);
    emit registered(item);
}

QList<TrayHost::MenuItem> TrayHost::menu(const QString& item)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"), menuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth 1 stops at its direct children, and the empty name list asks for
    // all properties.
    call << 0 << 1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    QList<MenuItem> items;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        return items;
    }
    // (ia{sv}av): the root's id, properties and children, each a variant of the same structure.
    const auto layout = reply.arguments().at(1).value<QDBusArgument>();
    // The const matters: QDBusArgument's const overloads read a structure, the others would start
    // writing one.
    layout.beginStructure();
    int rootId = 0;
    QVariantMap rootProperties;
    layout >> rootId >> rootProperties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const auto childArgument = child.variant().value<QDBusArgument>();
        childArgument.beginStructure();
        MenuItem entry;
        QVariantMap properties;
        childArgument >> entry.id >> properties;
        childArgument.endStructure();
        entry.label = properties.value(QStringLiteral("label")).toString();
        entry.separator = properties.value(QStringLiteral("type")).toString() == u"separator";
        const QVariant shortcut = properties.value(QStringLiteral("shortcut"));
        if (shortcut.isValid()) {
            const auto keys = shortcut.value<QDBusArgument>();
            // [["Control", "K"], ["Control", "S"]] becomes "Control+K,Control+S"; an entry without
            // a shortcut keeps an empty string.
            QList<QStringList> chords;
            keys >> chords;
            QStringList parts;
            for (const QStringList& chord : chords) {
                parts << chord.join(u'+');
            }
            entry.shortcut = parts.join(u',');
        }
        items.append(entry);
    }
    layout.endArray();
    layout.endStructure();
    return items;
}

bool TrayHost::click(const QString& item, int id)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"), menuInterface, QStringLiteral("Event"));
    // The call's signature is isvu: QDBusVariant sends the data as a variant instead of a plain
    // int, and the time must be unsigned.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
         << uint(QDateTime::currentSecsSinceEpoch());
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // True says that the item answered, not that the action it triggered has finished.
    return reply.type() == QDBusMessage::ReplyMessage;
}

#include "TrayHost.moc"
