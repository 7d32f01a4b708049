/*
 * Incoming messages, text and binary alike, go into one list in the order they arrive, and the
 * newest connection becomes the one that send and sendText write to. The server listens from the
 * end of the constructor, at the address that base gives. Connections and messages are taken in on
 * the event loop, so a test must let it run before reading the records, and must not send until
 * client is set.
 */
#pragma once

#include "support/TestCertificates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <algorithm>

// The service's end of the task socket: a TLS WebSocket server on 127.0.0.1 that records what the
// client sends and sends what a test tells it to.
class FakeTaskServer : public QObject
{
public:
    struct Frame
    {
        bool binary = false;
        QByteArray data;

        // Gives an empty object when the data is not JSON or holds something other than an object.
        QJsonObject json() const { return QJsonDocument::fromJson(data).object(); }
    };

    explicit FakeTaskServer(const TestCertificates& certificates = TestCertificates::shared())
        : m_server(QStringLiteral("video translation"), QWebSocketServer::SecureMode)
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(certificates.serverCertificate, QSsl::Pem));
        ssl.setPrivateKey(QSslKey(certificates.serverKey, QSsl::Ec, QSsl::Pem));
        // The client is not asked for a certificate of its own.
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(ssl);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Takes connections until none is pending, so several that wait at once are all
            // accepted.
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                accept(socket);
            }
        });
        // Port 0 lets the system pick a free one, which base then reads from the server.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }

    QUrl base() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/v1").arg(m_server.serverPort())); }

    QList<QJsonObject> texts() const
    {
        QList<QJsonObject> found;
        for (const Frame& frame : frames) {
            if (!frame.binary) {
                found.append(frame.json());
            }
        }
        return found;
    }
    int binaries() const
    {
        return int(std::count_if(frames.begin(), frames.end(), [](const Frame& frame) { return frame.binary; }));
    }

    void send(const QJsonObject& object) { sendText(QJsonDocument(object).toJson(QJsonDocument::Compact)); }
    void sendText(const QByteArray& text)
    {
        client->sendTextMessage(QString::fromUtf8(text));
        client->flush();
    }

    QList<Frame> frames;
    QWebSocket* client = nullptr;
    QUrl requestUrl;
    QNetworkRequest request;
    int connections = 0;
    bool disconnected = false;
    QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;

private:
    // A later connection replaces the client and its request, while the frames and the count of
    // connections run on across all of them.
    void accept(QWebSocket* socket)
    {
        ++connections;
        client = socket;
        socket->setParent(this);
        requestUrl = socket->requestUrl();
        request = socket->request();
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            frames.append({false, text.toUtf8()});
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
            frames.append({true, data});
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            disconnected = true;
            closeCode = socket->closeCode();
        });
    }

    QWebSocketServer m_server;
};
