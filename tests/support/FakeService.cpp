#include "support/FakeService.h"

#include "support/TestCertificates.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <stdexcept>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

FakeService::Reply FakeService::Reply::json(QByteArray body, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = std::move(body);
    return reply;
}

FakeService::Reply FakeService::Reply::redirect(int status, QByteArray location)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Location", std::move(location)}};
    return reply;
}

FakeService::Reply FakeService::Reply::withEnding(Ending ending)
{
    Reply reply;
    reply.ending = ending;
    return reply;
}

QByteArray FakeService::Request::header(QByteArrayView name) const
{
    for (const Header& field : headers) {
        if (sameName(field.first, name)) {
            return field.second;
        }
    }
    return {};
}

bool FakeService::Request::hasHeader(QByteArrayView name) const
{
    for (const Header& field : headers) {
        if (sameName(field.first, name)) {
            return true;
        }
    }
    return false;
}

// Everything that lives on the server thread, plus the scripted state shared under a mutex.
class FakeService::Server : public QTcpServer
{
public:
    explicit Server(bool tls) : m_tls(tls) {}

    bool isTls() const { return m_tls; }

    // Drops every connection without running its handlers (used before the server is deleted).
    void dropConnections()
    {
        close();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
            socket->disconnect();
            socket->abort();
            delete socket;
        }
    }

    struct Connection
    {
        QTcpSocket* socket = nullptr;
        int number = 0;
        QByteArray buffer;
        bool busy = false;
        int served = 0; // requests read on this connection, the one being answered included
    };

    mutable QMutex mutex;
    QHash<QByteArray, Reply> persistent;
    QHash<QByteArray, std::deque<Reply>> queued;
    std::function<Reply(const Request&)> fallback;
    QList<Request> received;
    int accepted = 0;
    int open = 0;
    int peak = 0;

    static QByteArray key(const QByteArray& method, const QString& path) { return method + ' ' + path.toUtf8(); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (m_tls) {
            auto* secure = new QSslSocket(this);
            const TestCertificates& certificates = TestCertificates::shared();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(certificates.serverCertificate, QSsl::Pem));
            configuration.setPrivateKey(QSslKey(certificates.serverKey, QSsl::Ec, QSsl::Pem));
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            secure->setSslConfiguration(configuration);
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        {
            QMutexLocker lock(&mutex);
            connection->number = ++accepted;
            ++open;
            peak = std::max(peak, open);
        }
        connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { serve(connection); });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            {
                QMutexLocker lock(&mutex);
                --open;
            }
            socket->deleteLater();
        });
        if (m_tls) {
            static_cast<QSslSocket*>(socket)->startServerEncryption();
        }
    }

private:
    // Parses and answers the requests waiting in the connection's buffer, one at a time.
    void serve(const std::shared_ptr<Connection>& connection)
    {
        connection->buffer += connection->socket->readAll();
        const char first = connection->buffer.isEmpty() ? 'A' : connection->buffer.front();
        if (first < 'A' || first > 'Z') {
            // Not HTTP (a TLS hello on a plain port, say): refuse it as a real server would.
            connection->socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            connection->socket->disconnectFromHost();
            return;
        }
        while (!connection->busy) {
            const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                return;
            }
            const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            Request request;
            request.connection = connection->number;
            request.method = requestLine.value(0);
            const QUrl target = QUrl::fromEncoded(requestLine.value(1));
            request.path = target.path();
            request.query = target.query(QUrl::FullyEncoded);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) {
                    continue;
                }
                Header field{line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
                if (sameName(field.first, "Content-Length")) {
                    length = field.second.toLongLong();
                }
                request.headers.append(std::move(field));
            }
            const qsizetype bodyStart = headEnd + 4;
            if (connection->buffer.size() - bodyStart < length) {
                return;
            }
            request.body = connection->buffer.mid(bodyStart, length);
            connection->buffer.remove(0, bodyStart + length);

            const Reply reply = record(request);
            connection->busy = true;
            ++connection->served;
            if (reply.delay.count() > 0) {
                QTimer::singleShot(reply.delay, connection->socket,
                                   [this, connection, reply] { answer(connection, reply); });
                return;
            }
            answer(connection, reply);
        }
    }

    Reply record(const Request& request)
    {
        QMutexLocker lock(&mutex);
        received.append(request);
        const QByteArray routeKey = key(request.method, request.path);
        if (auto found = queued.find(routeKey); found != queued.end() && !found->empty()) {
            Reply reply = std::move(found->front());
            found->pop_front();
            return reply;
        }
        if (auto found = persistent.constFind(routeKey); found != persistent.constEnd()) {
            return *found;
        }
        if (fallback) {
            return fallback(request);
        }
        Reply notFound;
        notFound.status = 404;
        return notFound;
    }

    void answer(const std::shared_ptr<Connection>& connection, const Reply& reply)
    {
        QTcpSocket* socket = connection->socket;
        switch (reply.ending) {
        case Reply::Ending::Hang:
            return;
        case Reply::Ending::CloseWithoutReply:
            socket->disconnectFromHost();
            return;
        case Reply::Ending::CloseWhenReused:
            if (connection->served > 1) {
                socket->disconnectFromHost();
                return;
            }
            break;
        case Reply::Ending::Complete:
        case Reply::Ending::CutBody:
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        bool hasLength = false;
        for (const Header& field : reply.headers) {
            hasLength = hasLength || sameName(field.first, "Content-Length");
            head += field.first + ": " + field.second + "\r\n";
        }
        if (!hasLength && !reply.lengthUnknown) {
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
        if (reply.closeConnection || reply.lengthUnknown) {
            head += "Connection: close\r\n";
        }
        head += "\r\n";
        socket->write(head);
        if (reply.ending == Reply::Ending::CutBody) {
            socket->write(reply.body.left(reply.cutAfter));
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply.body);
        if (reply.closeConnection || reply.lengthUnknown) {
            socket->disconnectFromHost();
            return;
        }
        connection->busy = false;
        // A request that came in while this one was being answered waits in the buffer.
        QMetaObject::invokeMethod(
            socket, [this, connection] { serve(connection); }, Qt::QueuedConnection);
    }

    bool m_tls;
};

FakeService::FakeService() : FakeService(Options{}) {}

FakeService::FakeService(Options options) : m_server(std::make_unique<Server>(options.tls))
{
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("FakeService"));
    m_server->moveToThread(thread);
    thread->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server.get(), [&] { listening = m_server->listen(QHostAddress::LocalHost, 0); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        throw std::runtime_error("FakeService could not listen on 127.0.0.1");
    }
}

FakeService::~FakeService()
{
    QThread* thread = m_server->thread();
    Server* server = m_server.release();
    // The server and its sockets end on their own thread, then the thread ends.
    QMetaObject::invokeMethod(
        server,
        [server] {
            server->dropConnections();
            delete server;
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

quint16 FakeService::port() const
{
    return m_server->serverPort();
}

QUrl FakeService::url(const QString& pathAndQuery) const
{
    const QString scheme = certificateAuthority().isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) + pathAndQuery);
}

QByteArray FakeService::certificateAuthority() const
{
    return m_server->isTls() ? TestCertificates::shared().authority : QByteArray();
}

void FakeService::on(const QByteArray& method, const QString& path, Reply reply)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->persistent.insert(Server::key(method, path), std::move(reply));
}

void FakeService::enqueue(const QByteArray& method, const QString& path, Reply reply)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->queued[Server::key(method, path)].push_back(std::move(reply));
}

void FakeService::setFallback(std::function<Reply(const Request&)> fallback)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->fallback = std::move(fallback);
}

QList<FakeService::Request> FakeService::requests() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->received;
}

qsizetype FakeService::requestCount() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->received.size();
}

int FakeService::connectionCount() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->accepted;
}

int FakeService::openConnections() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->open;
}

int FakeService::peakOpenConnections() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->peak;
}

bool FakeService::waitForRequests(qsizetype count, std::chrono::milliseconds timeout) const
{
    QDeadlineTimer deadline(timeout);
    while (requestCount() < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
