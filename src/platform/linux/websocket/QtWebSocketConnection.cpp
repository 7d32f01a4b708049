#include "platform/linux/websocket/QtWebSocketConnection.h"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

QtWebSocketConnection::QtWebSocketConnection(const Trust& trust, qint64 maxIncomingMessage)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!trust.extraCertificateAuthorities.isEmpty()) {
        ssl.addCaCertificates(QSslCertificate::fromData(trust.extraCertificateAuthorities, QSsl::Pem));
    }
    m_socket.setSslConfiguration(ssl);
    m_socket.setMaxAllowedIncomingMessageSize(maxIncomingMessage);
    m_socket.setMaxAllowedIncomingFrameSize(maxIncomingMessage);
    connect(&m_socket, &QWebSocket::connected, this, &WebSocketConnection::connected);
    connect(&m_socket, &QWebSocket::disconnected, this, &WebSocketConnection::disconnected);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &QtWebSocketConnection::socketFailed);
    connect(&m_socket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>&) { m_untrusted = true; });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &WebSocketConnection::textMessageReceived);
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &WebSocketConnection::binaryMessageReceived);
    connect(&m_socket, &QWebSocket::pong, this, [this] { emit pong(); });
    connect(&m_socket, &QWebSocket::bytesWritten, this, [this] { emit bytesWritten(); });
}

QtWebSocketConnection::~QtWebSocketConnection()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

void QtWebSocketConnection::open(const Request& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    m_socket.open(networkRequest);
}

void QtWebSocketConnection::sendText(const QString& message)
{
    m_socket.sendTextMessage(message);
}

void QtWebSocketConnection::sendBinary(const QByteArray& message)
{
    m_socket.sendBinaryMessage(message);
}

qint64 QtWebSocketConnection::bytesToWrite() const
{
    return m_socket.bytesToWrite();
}

void QtWebSocketConnection::ping()
{
    m_socket.ping();
}

void QtWebSocketConnection::close(quint16 code)
{
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.close(static_cast<QWebSocketProtocol::CloseCode>(code));
    } else {
        m_socket.abort();
    }
}

void QtWebSocketConnection::abort()
{
    m_socket.abort();
}

void QtWebSocketConnection::socketFailed(QAbstractSocket::SocketError error)
{
    Failure failure = Failure::other;
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError:
        failure = m_untrusted ? Failure::untrustedCertificate : Failure::secureHandshakeFailed;
        break;
    case QAbstractSocket::ConnectionRefusedError:
        // Qt WebSockets reports a handshake answered without the switch of protocols so too.
        failure = Failure::refused;
        break;
    case QAbstractSocket::HostNotFoundError:
        failure = Failure::hostNotFound;
        break;
    case QAbstractSocket::SocketTimeoutError:
        failure = Failure::timedOut;
        break;
    default:
        failure = m_untrusted ? Failure::untrustedCertificate : Failure::other;
        break;
    }
    emit failed(failure, m_socket.errorString());
}
