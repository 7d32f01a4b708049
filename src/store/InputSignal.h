#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QObject;

// A payload-free signal between the processes of the product that share the store: it only says
// that a channel fired, and the receiver reads what it needs from the store. Signals travel on the
// D-Bus session bus, named after the channel's notification name (interface = the name up to its
// last dot, member = the rest). Without a session bus, posting does nothing and observing reports
// itself unavailable.
//
// An InputSignal object is the token of one handler registration: while it lives, every delivery of
// its channel in this process calls the handler once.
class InputSignal
{
public:
    enum class Channel
    {
        command,
        capture,
    };
    // Both channels, in their fixed order.
    static constexpr Channel allChannels[] = {Channel::command, Channel::capture};

    static QString rawValue(Channel channel);
    // Accepts exactly the two raw values.
    static std::optional<Channel> channelFromRawValue(QStringView raw);
    // The registered product's notification prefix plus ".command" or ".capture"; without a product
    // the raw value. Worked out anew on every call.
    static QString notificationName(Channel channel);

    // Posts the channel's signal. Never fails; a no-op without a session bus.
    static void post(Channel channel);

    using Handler = std::function<void()>;

    InputSignal(Channel channel, Handler handler);
    ~InputSignal();
    InputSignal(const InputSignal&) = delete;
    InputSignal& operator=(const InputSignal&) = delete;

    const QUuid& id() const { return m_id; }

    // The process's fan-out of received signals to the registered handlers. Created on first use,
    // never destroyed; creating it starts listening on the session bus for both channels under the
    // names in force at that moment.
    class Hub
    {
    public:
        static Hub& shared();

        // Calls, on the calling thread and after the hub's lock is released, every handler whose
        // channel's current notification name equals `notificationName`. An empty name is ignored.
        void deliver(const QString& notificationName);

        // True when the hub listens on a session bus for both channels.
        bool isObserving() const { return m_observing; }

    private:
        friend class InputSignal;
        Hub();
        QUuid add(Channel channel, Handler handler);
        void remove(const QUuid& id);

        std::mutex m_lock;
        QHash<QUuid, std::pair<Channel, Handler>> m_observers;
        std::unique_ptr<QObject> m_receiver;
        bool m_observing = false;
    };

private:
    QUuid m_id;
};
