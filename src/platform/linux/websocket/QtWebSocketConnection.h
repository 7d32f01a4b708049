#pragma once

#include "platform/WebSocketConnection.h"

#include <QAbstractSocket>
#include <QWebSocket>

// A WebSocket connection through Qt WebSockets, its TLS through Qt Network: the system's authorities
// and the extra ones it was given.
class QtWebSocketConnection final : public WebSocketConnection
{
    Q_OBJECT

public:
    QtWebSocketConnection(const Trust& trust, qint64 maxIncomingMessage);
    ~QtWebSocketConnection() override;

    void open(const Request& request) override;
    void sendText(const QString& message) override;
    void sendBinary(const QByteArray& message) override;
    qint64 bytesToWrite() const override;
    void ping() override;
    void close(quint16 code) override;
    void abort() override;

private:
    void socketFailed(QAbstractSocket::SocketError error);

    QWebSocket m_socket;
    // The TLS handshake reported certificate errors: a failure after them is an untrusted peer.
    bool m_untrusted = false;
};
