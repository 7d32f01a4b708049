#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

// One WebSocket connection to a service. The real one (Qt WebSockets over Qt Network's TLS) comes
// from a plugin, so that a program that never opens one maps neither library; this interface holds
// only Qt Core types for that reason.
//
// Lives on the thread that made it and reports there. After failed() or disconnected() it reports
// nothing more.
class WebSocketConnection : public QObject
{
    Q_OBJECT

public:
    // The address of the opening handshake and its headers.
    struct Request
    {
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    // Whom a connection trusts: the system's certificate authorities, and these besides (PEM). The
    // peer's certificate is always checked.
    struct Trust
    {
        QByteArray extraCertificateAuthorities;
    };

    // What ended a connection that failed.
    enum class Failure
    {
        // The TLS handshake failed for another reason than the peer's certificate.
        secureHandshakeFailed,
        // The peer's certificate was not trusted.
        untrustedCertificate,
        // The connection was refused, or the handshake was answered with something else than the
        // switch of protocols.
        refused,
        hostNotFound,
        timedOut,
        other
    };

    using QObject::QObject;
    ~WebSocketConnection() override;

    // Starts connecting; connected() or failed() follows.
    virtual void open(const Request& request) = 0;
    virtual void sendText(const QString& message) = 0;
    virtual void sendBinary(const QByteArray& message) = 0;
    // The bytes of sent messages not yet written to the connection.
    virtual qint64 bytesToWrite() const = 0;
    virtual void ping() = 0;
    // Closes with the closing handshake, carrying `code`, once connected; before that, as abort().
    virtual void close(quint16 code) = 0;
    // Drops the connection at once, without a closing handshake.
    virtual void abort() = 0;

signals:
    void connected();
    // The connection ended after it was established (closed by either side or lost).
    void disconnected();
    void failed(WebSocketConnection::Failure failure, const QString& message);
    void textMessageReceived(const QString& message);
    void binaryMessageReceived(const QByteArray& message);
    // The pong of a ping.
    void pong();
    // Some bytes of the sent messages were written.
    void bytesWritten();
};
