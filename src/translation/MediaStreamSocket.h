#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "platform/WebSocketConnection.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The WebSocket of one start of the media translation stream, with the steps the stream awaits on
// it: sending until the bytes are written, receiving the next message, pinging until the pong. It
// connects when opened, and the first send waits for the connection. Every failure is a URLError:
// an untrusted certificate, a refused or lost connection, a handshake that took too long, a message
// over the size limit, or the socket closed or cancelled here (URLError::cancelled). Messages that
// arrived before a failure are still received; then every step fails with it. A socket made without
// a connection (the program cannot make any) fails as a refused one.
//
// Lives on the UI thread; its time-outs run on the injected clock. Whoever awaits a step keeps the
// socket alive until the step ends (the stream's loops share it through a shared_ptr that deletes
// it later).
class MediaStreamSocket : public QObject
{
public:
    // The largest message taken in; a larger one closes the connection.
    static constexpr qint64 maxIncomingMessage = 1 << 20;

    // The closing code of a client that goes away.
    static constexpr quint16 closeGoingAway = 1001;

    // Over `connection`, made to take in messages up to maxIncomingMessage; none fails as refused.
    MediaStreamSocket(std::shared_ptr<Clock> clock, std::unique_ptr<WebSocketConnection> connection,
                      QObject* parent = nullptr);
    ~MediaStreamSocket() override;

    // A socket owned by shared pointers, deleted on the event loop once the last one lets go (never
    // inside one of its own signals).
    static std::shared_ptr<MediaStreamSocket> make(std::shared_ptr<Clock> clock,
                                                   std::unique_ptr<WebSocketConnection> connection);

    // Starts connecting; the handshake fails with URLError::timedOut when it has not ended within
    // `handshakeTimeout`.
    void open(const WebSocketConnection::Request& request, Clock::Duration handshakeTimeout);

    // Sends one message and returns once all of it is written to the connection.
    QCoro::Task<void> sendText(QByteArray utf8);
    QCoro::Task<void> sendBinary(QByteArray data);
    // The next message: a text message's UTF-8 bytes or a binary message's bytes.
    QCoro::Task<QByteArray> receive();
    // Sends a ping and returns when its pong arrives; URLError::timedOut after `timeout`. A failure of
    // the connection is thrown once the messages that arrived before it have been received.
    QCoro::Task<void> ping(Clock::Duration timeout);

    // Closes the connection with `code` and fails every step from now on with URLError::cancelled.
    void close(quint16 code);
    // Drops the connection at once, without a closing handshake; steps fail as after close.
    void cancel();

    bool isConnected() const { return m_connected; }

private:
    // Something a step may be waiting for happened (connected, written, received, pong, failed):
    // every step waiting now looks again, on the event loop, once.
    void changed();

    void fail(std::exception_ptr error);
    void connectionFailed(WebSocketConnection::Failure failure, const QString& message);
    QCoro::Task<void> waitUntil(std::function<bool()> done);
    QCoro::Task<void> waitForConnection();
    QCoro::Task<void> send(QByteArray data, bool binary);
    // Fails with `error` after `duration` unless `source` is cancelled first.
    static QCoro::Task<void> expireAfter(QPointer<MediaStreamSocket> self, std::shared_ptr<Clock> clock,
                                         Clock::Duration duration, CancellationToken token,
                                         std::function<void(MediaStreamSocket&)> expired);

    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<WebSocketConnection> m_connection;
    bool m_connected = false;
    std::exception_ptr m_failure;
    std::deque<QByteArray> m_incoming;
    quint64 m_pongs = 0;
    std::optional<CancellationSource> m_handshakeTimer;
    // The coroutines waiting for the next change, and whether their wake is queued already.
    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_wakeQueued = false;
};
