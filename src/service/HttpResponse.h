#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

// The answer to an HttpRequest, after any redirects were followed.
struct HttpResponse
{
    using Header = std::pair<QByteArray, QByteArray>;

    int status = 0;
    // In the order they arrived; names as the server wrote them.
    QList<Header> headers;
    QByteArray body;
    // The address that gave this answer (the last hop of a redirected request).
    QUrl url;

    // The first value of the header (any case), or none.
    std::optional<QByteArray> header(QByteArrayView name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};
