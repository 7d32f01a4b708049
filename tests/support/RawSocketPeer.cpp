#include "support/RawSocketPeer.h"

#include "support/ServeUntil.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

RawSocketPeer RawSocketPeer::local(const QString& path)
{
    RawSocketPeer peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (peer.m_descriptor < 0 || static_cast<size_t>(bytes.size()) >= sizeof(address.sun_path)) {
        return peer;
    }
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    peer.m_connected = ::connect(peer.m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    return peer;
}

RawSocketPeer RawSocketPeer::loopback(quint16 port, std::optional<int> receiveBuffer)
{
    RawSocketPeer peer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (peer.m_descriptor < 0) {
        return peer;
    }
    if (receiveBuffer) {
        ::setsockopt(peer.m_descriptor, SOL_SOCKET, SO_RCVBUF, &*receiveBuffer, sizeof(*receiveBuffer));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    peer.m_connected = ::connect(peer.m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    return peer;
}

RawSocketPeer::RawSocketPeer(int descriptor) : m_descriptor(descriptor) {}

RawSocketPeer::RawSocketPeer(RawSocketPeer&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_connected(std::exchange(other.m_connected, false))
{
}

RawSocketPeer& RawSocketPeer::operator=(RawSocketPeer&& other) noexcept
{
    if (this != &other) {
        hangUp();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_connected = std::exchange(other.m_connected, false);
    }
    return *this;
}

RawSocketPeer::~RawSocketPeer()
{
    hangUp();
}

bool RawSocketPeer::send(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t count =
            ::send(m_descriptor, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            bytes = bytes.sliced(count);
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            QCoreApplication::processEvents();
        } else {
            return false;
        }
    }
    // What is queued here and not yet taken: a local peer's count falls when the other end read it, a
    // loopback peer's when the other end's kernel acknowledged it.
    const bool taken = serveUntil([this] {
        int queued = 0;
        return ::ioctl(m_descriptor, SIOCOUTQ, &queued) != 0 || queued == 0;
    });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return taken;
}

void RawSocketPeer::finishSending()
{
    ::shutdown(m_descriptor, SHUT_WR);
}

void RawSocketPeer::hangUp()
{
    if (m_descriptor >= 0) {
        ::close(std::exchange(m_descriptor, -1));
    }
    m_connected = false;
}

std::optional<QByteArray> RawSocketPeer::readToEnd()
{
    QByteArray received;
    const bool done = serveUntil([&] {
        std::array<char, 64 * 1024> chunk{};
        for (;;) {
            const ssize_t count = ::recv(m_descriptor, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (count > 0) {
                received.append(chunk.data(), count);
                continue;
            }
            // A reset after the answer counts as the end as well: what arrived is what counts.
            return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
    });
    if (!done) {
        return std::nullopt;
    }
    return received;
}
