#pragma once

#include <QList>
#include <QString>

#include <optional>

// A URL split into its parts exactly as written (RFC 3986), without resolving or normalising
// anything: the scheme and host keep their letter case and the path stays percent-encoded. QUrl
// lowercases both, which would let a callback address that differs only in case pass for ours.
class URLComponents
{
public:
    struct QueryItem
    {
        QString name;                 // percent-decoded
        std::optional<QString> value; // percent-decoded; none when the item has no "="
    };

    // None when the text is no URL: no scheme, a character that URLs never hold, or a percent
    // escape that is broken or decodes to no UTF-8 text.
    static std::optional<URLComponents> parse(const QString& text);

    QString scheme;
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<QString> host;
    std::optional<QString> port; // the text after the host's ":", even when empty
    QString percentEncodedPath;
    std::optional<QString> percentEncodedQuery;
    std::optional<QString> fragment;

    // The query split at "&", each item at its first "="; empty when there is no query.
    QList<QueryItem> queryItems() const;

    // The value of the only query item with that name; none when there is no such item, when there
    // are two or more, or when the only one has no value.
    std::optional<QString> queryValue(QStringView name) const;

    // Decodes percent escapes; none when an escape is broken or the bytes are no UTF-8 text.
    static std::optional<QString> percentDecoded(QStringView text);
};
