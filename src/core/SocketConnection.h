#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// One connected stream socket (local or TCP) served on the event loop of the thread that made it; it
// never blocks that thread on the peer. What arrives is collected for readAll(); what is written is
// queued and handed to the kernel as the peer takes it. The descriptor is closed when the connection
// ends or the object is destroyed, whichever comes first.
class SocketConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over `descriptor`: a connected, non-blocking, close-on-exec stream socket.
    explicit SocketConnection(int descriptor, QObject* parent = nullptr);
    ~SocketConnection() override;
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // The socket while the connection is open, -1 after it ended.
    int descriptor() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }

    // What arrived since the last call.
    QByteArray readAll();

    // Queues `bytes` for the peer; nothing once the connection ends or is closing.
    void write(QByteArrayView bytes);
    // Ends the connection once everything queued is written.
    void closeAfterWriting();
    // Ends the connection now; what is queued is dropped.
    void abort();

signals:
    // New bytes wait in readAll().
    void readyRead();
    // The connection ended, once: the peer hung up (after what it sent was read and what was queued
    // for it was written), it failed, or it was closed here.
    void disconnected();

private:
    void receive();
    void send();
    void end();

    int m_descriptor = -1;
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr;
    QByteArray m_input;
    QByteArray m_output;
    bool m_closing = false;
    bool m_peerFinished = false;
};
