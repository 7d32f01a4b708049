/*
 * Carries notifications without a payload over the D-Bus session bus. post() splits a channel's
 * dotted name into interface and member and broadcasts it; the hub, created on first use,
 * subscribes to both channels' names. An arriving signal is joined back into the dotted name, and
 * deliver() calls the handlers registered for the matching channel. An InputSignal registers its
 * handler when constructed and withdraws it when destroyed, both under the hub's lock.
 */
#include "store/InputSignal.h"

#include "core/InputProduct.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSignal, "app.quibrel.input.signal")

// Every signal travels on this object path; the interface and member carry the name.
const QString signalPath = QStringLiteral("/app/quibrel/input");

struct BusName
{
    QString interface;
    QString member;
};

// One dot-separated part of a name: ASCII letters, digits and underscores, not empty and not
// starting with a digit. The ranges are spelled out because QChar's own letter test also accepts
// other scripts, which D-Bus refuses.
bool isBusNameElement(QStringView element)
{
    if (element.isEmpty() || element.front().isDigit()) {
        return false;
    }
    for (const QChar c : element) {
        const bool allowed =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// A notification name that splits into a valid D-Bus interface (two or more elements) and member.
// The default names always do; a product whose prefix does not cannot carry its signals.
std::optional<BusName> busName(const QString& notificationName)
{
    const qsizetype dot = notificationName.lastIndexOf(QLatin1Char('.'));
    // Zero or less covers both a missing dot (-1) and a leading one, which would leave the
    // interface empty. D-Bus limits each name to 255 characters; holding the whole text to that
    // keeps both parts within it.
    if (dot <= 0 || notificationName.size() > 255) {
        return std::nullopt;
    }
    BusName name{notificationName.left(dot), notificationName.mid(dot + 1)};
    const QStringList elements = name.interface.split(QLatin1Char('.'));
    // "app.input.command" passes as "app.input" and "command"; "app.command" fails because "app"
    // alone is one element. A trailing dot fails through its empty member.
    if (elements.size() < 2 || !isBusNameElement(name.member)) {
        return std::nullopt;
    }
    for (const QString& element : elements) {
        if (!isBusNameElement(element)) {
            return std::nullopt;
        }
    }
    return name;
}

QString suffix(InputSignal::Channel channel)
{
    // The leading dot makes the channel's word the last element, which busName() takes as the
    // member.
    return channel == InputSignal::Channel::command ? QStringLiteral(".command") : QStringLiteral(".capture");
}

} // namespace

// Receives the bus signals of both channels and hands their names to the hub.
class InputSignalReceiver : public QObject
{
    Q_OBJECT
public slots:
    void receive(const QDBusMessage& message)
    {
        if (message.interface().isEmpty() || message.member().isEmpty()) {
            return;
        }
        InputSignal::Hub::shared().deliver(message.interface() + QLatin1Char('.') + message.member());
    }
};

QString InputSignal::rawValue(Channel channel)
{
    // Built on the default prefix, whereas notificationName() asks for the current one; only the
    // latter goes onto the bus.
    return InputProduct::defaultNotificationPrefix.toString() + suffix(channel);
}

std::optional<InputSignal::Channel> InputSignal::channelFromRawValue(QStringView raw)
{
    for (const Channel channel : allChannels) {
        if (raw == rawValue(channel)) {
            return channel;
        }
    }
    return std::nullopt;
}

QString InputSignal::notificationName(Channel channel)
{
    return InputProduct::notificationPrefix() + suffix(channel);
}

void InputSignal::post(Channel channel)
{
    const QString name = notificationName(channel);
    const std::optional<BusName> bus = busName(name);
    if (!bus) {
        qCWarning(lcSignal) << "cannot carry the signal" << name << "on D-Bus";
        return;
    }
    QDBusConnection connection = QDBusConnection::sessionBus();
    // Without a session bus the signal is dropped unlogged, and the caller is not told.
    if (!connection.isConnected()) {
        return;
    }
    connection.send(QDBusMessage::createSignal(signalPath, bus->interface, bus->member));
}

InputSignal::InputSignal(Channel channel, Handler handler) : m_id(Hub::shared().add(channel, std::move(handler))) {}

InputSignal::~InputSignal()
{
    Hub::shared().remove(m_id);
}

InputSignal::Hub& InputSignal::Hub::shared()
{
    // Never destroyed: handlers may still be released while the process ends.
    static Hub* const hub = new Hub();
    return *hub;
}

InputSignal::Hub::Hub() : m_receiver(std::make_unique<InputSignalReceiver>())
{
    // Deliveries arrive through the event loop of the application's main thread, whichever thread
    // happens to create the hub.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_receiver->moveToThread(app->thread());
    }
    QDBusConnection connection = QDBusConnection::sessionBus();
    // Stays true only if both subscriptions succeed. After one failure no further subscription is
    // tried, though each remaining name is still checked and logged if unusable.
    bool observing = connection.isConnected() && QCoreApplication::instance() != nullptr;
    for (const Channel channel : allChannels) {
        const QString name = notificationName(channel);
        const std::optional<BusName> bus = busName(name);
        if (!bus) {
            qCWarning(lcSignal) << "cannot observe the signal" << name << "on D-Bus";
            observing = false;
            continue;
        }
        if (observing) {
            // The empty service name accepts the signal from any sender. Names are subscribed only
            // here, so a product's prefix must be settled before the hub is first used.
            observing = connection.connect(QString(), signalPath, bus->interface, bus->member, m_receiver.get(),
                                           SLOT(receive(QDBusMessage)));
        }
    }
    m_observing = observing;
}

void InputSignal::Hub::deliver(const QString& notificationName)
{
    if (notificationName.isEmpty()) {
        return;
    }
    // Matching handlers are copied under the lock and called after its release, so a handler may
    // itself create or destroy an InputSignal, which takes the same lock.
    std::vector<Handler> matching;
    {
        const std::lock_guard guard(m_lock);
        const QString commandName = InputSignal::notificationName(Channel::command);
        const QString captureName = InputSignal::notificationName(Channel::capture);
        for (auto it = m_observers.cbegin(); it != m_observers.cend(); ++it) {
            const QString& name = it->first == Channel::command ? commandName : captureName;
            if (name == notificationName) {
                matching.push_back(it->second);
            }
        }
    }
    for (const Handler& handler : matching) {
        handler();
    }
}

QUuid InputSignal::Hub::add(Channel channel, Handler handler)
{
    const std::lock_guard guard(m_lock);
    // A fresh id per registration lets several observers share a channel and be removed
    // independently.
    const QUuid id = QUuid::createUuid();
    m_observers.insert(id, {channel, std::move(handler)});
    return id;
}

void InputSignal::Hub::remove(const QUuid& id)
{
    const std::lock_guard guard(m_lock);
    m_observers.remove(id);
}

#include "InputSignal.moc"
