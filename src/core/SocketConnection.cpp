#include "core/SocketConnection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one readiness report reads at most, so that a peer that sends without pause cannot hold the
// event loop: the rest is read on the next pass.
constexpr qsizetype readBudgetPerPass = 64 * 1024;

} // namespace

SocketConnection::SocketConnection(int descriptor, QObject* parent)
    : QObject(parent), m_descriptor(descriptor),
      m_readable(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      m_writable(new QSocketNotifier(descriptor, QSocketNotifier::Write, this))
{
    m_writable->setEnabled(false);
    connect(m_readable, &QSocketNotifier::activated, this, &SocketConnection::receive);
    connect(m_writable, &QSocketNotifier::activated, this, &SocketConnection::send);
}

SocketConnection::~SocketConnection()
{
    if (isOpen()) {
        m_readable->setEnabled(false);
        m_writable->setEnabled(false);
        ::close(m_descriptor);
    }
}

QByteArray SocketConnection::readAll()
{
    return std::exchange(m_input, QByteArray());
}

void SocketConnection::write(QByteArrayView bytes)
{
    if (!isOpen() || m_closing || bytes.isEmpty()) {
        return;
    }
    // Sent when the event loop next sees the socket writable (at once for a peer that keeps up), so
    // that a failure never ends the connection inside the caller's own call.
    m_output.append(bytes);
    m_writable->setEnabled(true);
}

void SocketConnection::closeAfterWriting()
{
    if (!isOpen() || m_closing) {
        return;
    }
    m_closing = true;
    m_readable->setEnabled(false);
    m_writable->setEnabled(true);
}

void SocketConnection::abort()
{
    end();
}

void SocketConnection::receive()
{
    const QPointer<SocketConnection> alive(this);
    bool arrived = false;
    bool failed = false;
    std::array<char, 16 * 1024> chunk{};
    for (qsizetype budget = readBudgetPerPass; budget > 0;) {
        const auto wanted = std::min(static_cast<qsizetype>(chunk.size()), budget);
        const ssize_t count = ::recv(m_descriptor, chunk.data(), static_cast<size_t>(wanted), 0);
        if (count > 0) {
            m_input.append(chunk.data(), count);
            budget -= count;
            arrived = true;
        } else if (count == 0) {
            m_peerFinished = true;
            m_readable->setEnabled(false);
            break;
        } else if (errno == EINTR) {
            continue;
        } else {
            failed = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
    }
    if (arrived) {
        emit readyRead();
        if (!alive || !isOpen()) {
            return;
        }
    }
    // A peer that finished sending still gets what is queued for it (send() ends the connection then).
    if (failed || (m_peerFinished && m_output.isEmpty())) {
        end();
    }
}

void SocketConnection::send()
{
    while (!m_output.isEmpty()) {
        const ssize_t count =
            ::send(m_descriptor, m_output.constData(), static_cast<size_t>(m_output.size()), MSG_NOSIGNAL);
        if (count >= 0) {
            m_output.remove(0, count);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else {
            end();
            return;
        }
    }
    m_writable->setEnabled(false);
    if (m_closing || m_peerFinished) {
        end();
    }
}

void SocketConnection::end()
{
    if (!isOpen()) {
        return;
    }
    // The notifiers stay (disabled) until this object goes: one may be the sender of this very call.
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    ::close(std::exchange(m_descriptor, -1));
    m_output.clear();
    emit disconnected();
}
