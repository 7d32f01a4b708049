#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The other end of a socket that this thread's event loop serves: a plain system socket the test
// drives step by step (send a piece, stop sending, hang up), serving events while it waits, so that
// what the code under test sees can be placed exactly.
class RawSocketPeer
{
public:
    // Connects to the local socket at `path`, or to 127.0.0.1 at `port`; isConnected() tells.
    static RawSocketPeer local(const QString& path);
    // `receiveBuffer` (bytes, when set) keeps the kernel from taking more for this peer than that,
    // so that a writer meets a peer that reads slowly.
    static RawSocketPeer loopback(quint16 port, std::optional<int> receiveBuffer = std::nullopt);

    RawSocketPeer(RawSocketPeer&& other) noexcept;
    RawSocketPeer& operator=(RawSocketPeer&& other) noexcept;
    ~RawSocketPeer();

    bool isConnected() const { return m_connected; }
    int descriptor() const { return m_descriptor; }

    // Sends `bytes` and serves events until the other end had the chance to read them (local: read
    // them; loopback: they arrived), so that consecutive pieces are read apart. False on a failure.
    bool send(QByteArrayView bytes);
    // Tells the other end nothing more comes; the peer still reads.
    void finishSending();
    // Closes this end, with whatever it did not read.
    void hangUp();

    // What arrives until the other end hangs up, serving events meanwhile; none when it does not hang
    // up within the real-time guard (a hang, not a wait the test relies on).
    std::optional<QByteArray> readToEnd();

private:
    explicit RawSocketPeer(int descriptor);

    int m_descriptor = -1;
    bool m_connected = false;
};
