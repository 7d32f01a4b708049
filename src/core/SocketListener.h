#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;
class SocketConnection;

// A listening stream socket served on the event loop of the thread that made it: it tells when peers
// wait and hands each out as a SocketConnection. Every descriptor it makes is non-blocking and
// close-on-exec, so that no program this process starts inherits one.
class SocketListener : public QObject
{
    Q_OBJECT
public:
    // Listens on 127.0.0.1 at a port the system picks. Throws std::system_error.
    static std::unique_ptr<SocketListener> onLoopback();
    // Listens on a local socket at `path` that only its user may open (mode 0600 from the start: it is
    // made in a private folder beside `path` and moved into place), replacing whatever file stands at
    // `path`. The file is removed again when the listener closes. Throws std::system_error.
    static std::unique_ptr<SocketListener> atPath(const QByteArray& path);

    ~SocketListener() override;
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    bool isListening() const { return m_descriptor >= 0; }
    // The port of a listener on the loopback address; 0 for others and once closed.
    quint16 port() const;

    // The next waiting peer, a child of this listener; null when none waits. Called after
    // connectionWaiting() until it gives null. When the process runs out of descriptors, the listener
    // stops telling of waiting peers.
    SocketConnection* nextConnection();

    // Stops listening; peers already handed out stay connected.
    void close();

signals:
    void connectionWaiting();

private:
    SocketListener(int descriptor, QByteArray path);

    int m_descriptor = -1;
    QByteArray m_path;
    QSocketNotifier* m_notifier = nullptr;
};
