#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A real HTTP/1.1 server on 127.0.0.1 (optionally TLS) that plays the maker's service in tests.
//
// It runs on a thread of its own, so a test may block its own thread (a bare curl loop, a lock
// wait) and the server still answers. Replies are scripted per method and path; every request is
// recorded; connections are counted. A request nothing was scripted for gets 404.
class FakeService
{
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Reply
    {
        enum class Ending
        {
            Complete,          // the whole answer
            CloseWithoutReply, // close the connection once the request is read
            CutBody,           // the head with the full length, then cutAfter body bytes, then close
            Hang,              // never answer and keep the connection open
            // On a kept-alive connection that already served a request: close once this one is read,
            // without a byte of answer (a server ending its keep-alive just as a request arrives). On a
            // fresh connection: the whole answer.
            CloseWhenReused,
        };

        int status = 200;
        QList<Header> headers;
        QByteArray body;
        // Wait this long after the request arrived before answering (or ending as scripted).
        std::chrono::milliseconds delay{0};
        Ending ending = Ending::Complete;
        qsizetype cutAfter = 0;
        // Send "Connection: close" and close once answered.
        bool closeConnection = false;
        // Send no Content-Length: the body ends when the connection closes.
        bool lengthUnknown = false;

        static Reply json(QByteArray body, int status = 200);
        static Reply redirect(int status, QByteArray location);
        static Reply withEnding(Ending ending);
    };

    struct Request
    {
        QByteArray method;
        QString path;  // decoded, without the query
        QString query; // as sent, without "?"
        QList<Header> headers;
        QByteArray body;
        int connection = 0; // 1 for the first connection accepted, and so on

        // The first header of the name (any case), or an empty array.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    struct Options
    {
        bool tls = false;
    };

    FakeService();
    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    quint16 port() const;
    // The server's address followed by `pathAndQuery` ("/v1/input?x=1").
    QUrl url(const QString& pathAndQuery = {}) const;
    // The PEM authority that signed the TLS certificate; empty without TLS.
    QByteArray certificateAuthority() const;

    // Answers every request of this method and path with `reply`.
    void on(const QByteArray& method, const QString& path, Reply reply);
    // Answers the next request of this method and path with `reply`; queued replies go first, in order.
    void enqueue(const QByteArray& method, const QString& path, Reply reply);
    // Answers requests that nothing above matches.
    void setFallback(std::function<Reply(const Request&)> fallback);

    QList<Request> requests() const;
    qsizetype requestCount() const;
    // Connections accepted so far, connections open now, and the most that were open at once.
    int connectionCount() const;
    int openConnections() const;
    int peakOpenConnections() const;

    // Serves the calling thread's events until `count` requests have arrived or the time is up.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    class Server;

private:
    std::unique_ptr<Server> m_server;
};
