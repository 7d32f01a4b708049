#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// One HTTP request as the service clients describe it before it is sent: URL, method, headers and
// body. Header names compare without regard to case; setting a header replaces every earlier value.
class HttpRequest
{
public:
    using Header = std::pair<QByteArray, QByteArray>;

    HttpRequest() = default;
    explicit HttpRequest(QUrl requestUrl, QByteArray requestMethod = QByteArrayLiteral("GET"))
        : url(std::move(requestUrl)), method(std::move(requestMethod))
    {
    }

    QUrl url;
    // Empty means GET.
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
    // How long the request may stay idle; none leaves it to the transport's default.
    std::optional<std::chrono::milliseconds> timeout;
    // The largest answer body accepted; a longer one aborts the transfer.
    qint64 maxResponseBytes = 16 * 1024 * 1024;
    // When set, the body of a successful answer (status 2xx) is handed over here block by block, on
    // the transport's worker thread and in order, instead of being kept in HttpResponse::body, so a
    // large download never sits in memory. Returning false stops the transfer, which then fails with
    // URLError::unknown. Redirect and error answers still arrive whole in HttpResponse::body.
    std::function<bool(QByteArrayView block)> bodyReceiver;

    // The first value of the header, or none.
    std::optional<QByteArray> header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const { return header(name).has_value(); }
    // Replaces every value of the header by this one.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(QByteArrayView name);
    const QList<Header>& headers() const { return m_headers; }

    // Whether a text may be sent as a header value: it has no control character, so a value that
    // came from outside (a stored file, another process) can never end its line early and add
    // headers of its own.
    static bool isSafeHeaderValue(QStringView value);

private:
    QList<Header> m_headers;
};
