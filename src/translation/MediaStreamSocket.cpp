/*
 * Turns the signals of a WebSocket connection into coroutines that can be awaited. The signals
 * only update the shared state (connected flag, incoming messages, pong count, first failure) and
 * call changed(), which queues one wake-up; the waiting coroutines then test their own conditions
 * again. open() has to be called for the waits of sends and pings to end, since they need a
 * connection or a failure. The first failure is final, but receive() still hands out the messages
 * queued before it.
 */
#include "translation/MediaStreamSocket.h"

#include "core/CancellationError.h"
#include "core/URLError.h"

#include <QPointer>

#include <utility>

MediaStreamSocket::MediaStreamSocket(std::shared_ptr<Clock> clock, std::unique_ptr<WebSocketConnection> connection,
                                     QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_connection(std::move(connection))
{
    // A missing connection is allowed here; open() reports it as a failure.
    if (!m_connection) {
        return;
    }
    WebSocketConnection* const socket = m_connection.get();
    connect(socket, &WebSocketConnection::connected, this, [this] {
        m_connected = true;
        if (m_handshakeTimer) {
            m_handshakeTimer->cancel();
        }
        changed();
    });
    connect(socket, &WebSocketConnection::disconnected, this, [this] {
        fail(std::make_exception_ptr(
            URLError(URLError::networkConnectionLost, QStringLiteral("the service closed the connection"))));
    });
    connect(socket, &WebSocketConnection::failed, this, &MediaStreamSocket::connectionFailed);
    // Text and binary messages share one queue in their order of arrival, and receive() does not
    // tell them apart.
    connect(socket, &WebSocketConnection::textMessageReceived, this, [this](const QString& message) {
        m_incoming.push_back(message.toUtf8());
        changed();
    });
    connect(socket, &WebSocketConnection::binaryMessageReceived, this, [this](const QByteArray& message) {
        m_incoming.push_back(message);
        changed();
    });
    connect(socket, &WebSocketConnection::pong, this, [this] {
        ++m_pongs;
        changed();
    });
    // Wakes send(), which waits for the outgoing bytes to run out.
    connect(socket, &WebSocketConnection::bytesWritten, this, [this] { changed(); });
}

MediaStreamSocket::~MediaStreamSocket()
{
    if (m_handshakeTimer) {
        m_handshakeTimer->cancel();
    }
    if (m_connection) {
        // The signals are cut off before the abort, so that none of them reaches an object being
        // destroyed.
        m_connection->disconnect(this);
        m_connection->abort();
    }
}

std::shared_ptr<MediaStreamSocket> MediaStreamSocket::make(std::shared_ptr<Clock> clock,
                                                           std::unique_ptr<WebSocketConnection> connection)
{
    // With deleteLater() the last owner may let go inside a callback or a coroutine resumed by
    // this object; the deletion waits for the event loop.
    return std::shared_ptr<MediaStreamSocket>(new MediaStreamSocket(std::move(clock), std::move(connection)),
                                              [](MediaStreamSocket* socket) { socket->deleteLater(); });
}

void MediaStreamSocket::open(const WebSocketConnection::Request& request, Clock::Duration handshakeTimeout)
{
    if (!m_connection) {
        // As a service that cannot be reached: the program has no means of connecting.
        fail(std::make_exception_ptr(
            URLError(URLError::cannotConnectToHost, QStringLiteral("no WebSocket connection can be made"))));
        return;
    }
    // Started before the connection opens, so the limit covers the whole handshake.
    m_handshakeTimer.emplace();
    expireAfter(QPointer(this), m_clock, handshakeTimeout, m_handshakeTimer->token(), [](MediaStreamSocket& socket) {
        if (!socket.m_connected) {
            // The failure is recorded before the abort, so signals raised by the abort cannot
            // replace the timeout as the cause.
            socket.fail(std::make_exception_ptr(
                URLError(URLError::timedOut, QStringLiteral("the WebSocket handshake did not end in time"))));
            socket.m_connection->abort();
        }
    });
    m_connection->open(request);
}

void MediaStreamSocket::fail(std::exception_ptr error)
{
    // The first error wins: ending a connection can raise further signals, which must not hide the
    // reason.
    if (!m_failure) {
        m_failure = std::move(error);
    }
    if (m_handshakeTimer) {
        m_handshakeTimer->cancel();
    }
    changed();
}

void MediaStreamSocket::connectionFailed(WebSocketConnection::Failure failure, const QString& message)
{
    int code = URLError::networkConnectionLost;
    switch (failure) {
    case WebSocketConnection::Failure::secureHandshakeFailed:
        code = URLError::secureConnectionFailed;
        break;
    case WebSocketConnection::Failure::untrustedCertificate:
        code = URLError::serverCertificateUntrusted;
        break;
    case WebSocketConnection::Failure::refused:
        code = URLError::cannotConnectToHost;
        break;
    case WebSocketConnection::Failure::hostNotFound:
        code = URLError::cannotFindHost;
        break;
    case WebSocketConnection::Failure::timedOut:
        code = URLError::timedOut;
        break;
    case WebSocketConnection::Failure::other:
        code = URLError::networkConnectionLost;
        break;
    }
    fail(std::make_exception_ptr(URLError(code, message)));
}

void MediaStreamSocket::changed()
{
    // Without waiters nothing is lost, because a coroutine tests its condition before it suspends.
    // With a wake-up already queued, that one will see this change too.
    if (m_wakeQueued || m_waiters.empty()) {
        return;
    }
    m_wakeQueued = true;
    // Queued, so that no step runs inside a signal of the WebSocket; each waiter is resumed exactly
    // once, however often things changed meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the waiters run, so that a change made by one of them can queue another
            // wake-up.
            m_wakeQueued = false;
            // The list is emptied first, because a waiter whose condition is still false adds
            // itself again while the loop runs; it then belongs to the next wake-up.
            const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
            for (const std::coroutine_handle<> waiter : waiters) {
                waiter.resume();
            }
        },
        Qt::QueuedConnection);
}

// Returns without suspending when the condition already holds; otherwise it tests the condition
// again after each wake-up, which may have been meant for another waiter.
QCoro::Task<void> MediaStreamSocket::waitUntil(std::function<bool()> done)
{
    struct NextChange
    {
        MediaStreamSocket* socket;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { socket->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    while (!done()) {
        NextChange next{this};
        co_await next;
    }
}

QCoro::Task<void> MediaStreamSocket::waitForConnection()
{
    auto connecting = waitUntil([this] { return m_connected || m_failure; });
    co_await connecting;
    // A failure outweighs an earlier connection: a socket that connected and was then closed
    // throws here.
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

QCoro::Task<void> MediaStreamSocket::send(QByteArray data, bool binary)
{
    auto connecting = waitForConnection();
    co_await connecting;
    if (binary) {
        m_connection->sendBinary(data);
    } else {
        m_connection->sendText(QString::fromUtf8(data));
    }
    // Waiting for the buffer to empty holds back a caller that awaits each send, so its data does
    // not pile up in the connection.
    auto writing = waitUntil([this] { return m_failure || m_connection->bytesToWrite() == 0; });
    co_await writing;
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

QCoro::Task<void> MediaStreamSocket::sendText(QByteArray utf8)
{
    return send(std::move(utf8), false);
}

QCoro::Task<void> MediaStreamSocket::sendBinary(QByteArray data)
{
    return send(std::move(data), true);
}

QCoro::Task<QByteArray> MediaStreamSocket::receive()
{
    auto arriving = waitUntil([this] { return !m_incoming.empty() || m_failure; });
    co_await arriving;
    // With two messages queued before a disconnect, two calls return them and the third throws.
    if (m_incoming.empty()) {
        std::rethrow_exception(m_failure);
    }
    QByteArray message = std::move(m_incoming.front());
    m_incoming.pop_front();
    // A ping that failed waits for the messages that came before the failure (see ping()).
    changed();
    co_return message;
}

QCoro::Task<void> MediaStreamSocket::ping(Clock::Duration timeout)
{
    auto connecting = waitForConnection();
    co_await connecting;
    // Counted before the ping goes out: after 4 earlier pongs, the fifth is the answer.
    const quint64 before = m_pongs;
    // Shared with the timer's callback, which holds its own reference and does not depend on this
    // coroutine's frame.
    auto timedOut = std::make_shared<bool>(false);
    CancellationSource timer;
    expireAfter(QPointer(this), m_clock, timeout, timer.token(), [timedOut](MediaStreamSocket& socket) {
        *timedOut = true;
        socket.changed();
    });
    m_connection->ping();
    // A failure counts once the messages that arrived before it have been received: the receiver
    // learns first what they said (that the service finished the task, say).
    auto answering = waitUntil(
        [this, before, timedOut] { return m_pongs > before || (m_failure && m_incoming.empty()) || *timedOut; });
    co_await answering;
    timer.cancel();
    // Tested first, so a pong that arrived by the time of the wake-up counts even if the time ran
    // out or the connection failed as well.
    if (m_pongs > before) {
        co_return;
    }
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
    throw URLError(URLError::timedOut, QStringLiteral("no pong in time"));
}

void MediaStreamSocket::close(quint16 code)
{
    // Recorded before the connection closes, so that the disconnected signal does not turn a
    // wanted end into a lost connection.
    fail(std::make_exception_ptr(URLError(URLError::cancelled)));
    if (m_connection) {
        m_connection->close(code);
    }
}

void MediaStreamSocket::cancel()
{
    fail(std::make_exception_ptr(URLError(URLError::cancelled)));
    if (m_connection) {
        m_connection->abort();
    }
}

// Calls `expired` after the duration unless the token was cancelled. It is static and holds the
// socket weakly, so a sleeping timer does not keep the socket alive.
QCoro::Task<void> MediaStreamSocket::expireAfter(QPointer<MediaStreamSocket> self, std::shared_ptr<Clock> clock,
                                                 Clock::Duration duration, CancellationToken token,
                                                 std::function<void(MediaStreamSocket&)> expired)
{
    try {
        auto sleeping = clock->sleepFor(duration, token);
        co_await sleeping;
    } catch (const CancellationError&) {
        co_return;
    }
    // The token may have been cancelled after the sleep ended but before this line ran, so it is
    // tested once more.
    if (self && !token.isCancelled()) {
        expired(*self);
    }
}
