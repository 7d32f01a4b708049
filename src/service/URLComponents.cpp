/*
 * Splits a URL's text by hand and reads query values from it. parse() checks the characters, then
 * peels parts off in a fixed order: scheme, fragment, query, authority, with the path as what
 * remains. The parts stay as written; queryItems() and queryValue() decode on each call through
 * percentDecoded(), which parse() also uses to turn down escapes that cannot be decoded.
 */
#include "service/URLComponents.h"

#include <QStringDecoder>

namespace {

// ASCII only: a letter such as "é" does not count, in a scheme or elsewhere in a URL.
bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The characters a URL may hold as written: unreserved, reserved and "%".
bool isURLCharacter(QChar c)
{
    if (isAlpha(c) || isDigit(c)) {
        return true;
    }
    static constexpr QStringView others = u"-._~:/?#[]@!$&'()*+,;=%";
    return others.contains(c);
}

} // namespace

std::optional<QString> URLComponents::percentDecoded(QStringView text)
{
    // Escapes are gathered as bytes first because one character may span several: "%C3%A9" becomes
    // the bytes C3 A9 and only then the single letter "é".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 fails it before text[i + 2]
            // is read.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
                return std::nullopt;
            }
            bytes.append(static_cast<char>(text.mid(i + 1, 2).toString().toInt(nullptr, 16)));
            i += 2;
        } else if (c.unicode() < 0x80) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    // Meaningful only once the result has been converted to a QString, which is when decoding
    // runs.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<URLComponents> URLComponents::parse(const QString& text)
{
    for (const QChar c : text) {
        if (!isURLCharacter(c)) {
            return std::nullopt;
        }
    }

    URLComponents parts;
    const qsizetype colon = text.indexOf(u':');
    // Rejects a missing or empty scheme, and guarantees that text[0] exists.
    if (colon <= 0 || !isAlpha(text[0])) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') {
            return std::nullopt;
        }
    }
    parts.scheme = text.left(colon);
    QStringView rest = QStringView(text).mid(colon + 1);

    // The fragment goes before the query, since a "?" after the "#" belongs to the fragment.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        parts.fragment = rest.mid(hash + 1).toString();
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.percentEncodedQuery = rest.mid(question + 1).toString();
        rest = rest.left(question);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        QStringView authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QStringView();

        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            const QStringView userInfo = authority.left(at);
            authority = authority.mid(at + 1);
            const qsizetype separator = userInfo.indexOf(u':');
            parts.user = (separator >= 0 ? userInfo.left(separator) : userInfo).toString();
            if (separator >= 0) {
                parts.password = userInfo.mid(separator + 1).toString();
            }
        }
        qsizetype hostEnd = authority.size();
        // Colons inside brackets are not port separators: "[::1]:80" has its "]" at 4, so hostEnd
        // is 5, the host "[::1]" (brackets kept) and the port "80".
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0) {
                return std::nullopt;
            }
            hostEnd = close + 1;
            if (hostEnd < authority.size() && authority[hostEnd] != u':') {
                return std::nullopt;
            }
        } else if (const qsizetype portColon = authority.indexOf(u':'); portColon >= 0) {
            hostEnd = portColon;
        }
        parts.host = authority.left(hostEnd).toString();
        if (hostEnd < authority.size()) {
            parts.port = authority.mid(hostEnd + 1).toString();
        }
    }
    parts.percentEncodedPath = rest.toString();

    // Every escape must decode, so that reading the parts later cannot fail.
    for (const QString& piece : {parts.percentEncodedPath, parts.percentEncodedQuery.value_or(QString()),
                                 parts.fragment.value_or(QString()), parts.host.value_or(QString())}) {
        if (!percentDecoded(piece)) {
            return std::nullopt;
        }
    }
    return parts;
}

QList<URLComponents::QueryItem> URLComponents::queryItems() const
{
    QList<QueryItem> items;
    if (!percentEncodedQuery || percentEncodedQuery->isEmpty()) {
        return items;
    }
    // Splitting precedes decoding, so an escaped "%26" or "%3D" stays inside its item. Empty
    // pieces are kept: "a=1&&b" gives three items, the middle one with an empty name.
    for (const QStringView piece : QStringView(*percentEncodedQuery).split(u'&')) {
        QueryItem item;
        const qsizetype equals = piece.indexOf(u'=');
        item.name = percentDecoded(equals >= 0 ? piece.left(equals) : piece).value_or(QString());
        if (equals >= 0) {
            item.value = percentDecoded(piece.mid(equals + 1)).value_or(QString());
        }
        items.append(std::move(item));
    }
    return items;
}

std::optional<QString> URLComponents::queryValue(QStringView name) const
{
    std::optional<QString> found;
    int count = 0;
    for (const QueryItem& item : queryItems()) {
        if (item.name == name) {
            ++count;
            found = item.value;
        }
    }
    // Counted apart from `found`, which is also none for an item without "=": "a&a=1" counts 2 and
    // yields none instead of picking one.
    if (count != 1) {
        return std::nullopt;
    }
    return found;
}
