/*
 * Converts names between camel case and snake case for JSON keys. Both directions set aside the
 * outer underscores, convert the body and put them back. A round trip can lose case: requestID
 * becomes request_id, which comes back as requestId.
 */
#include "core/InputCoding.h"

#include <QList>

namespace {

// Splits off the leading and trailing underscores, which both conversions keep as they are.
struct Trimmed
{
    QStringView leading;
    QStringView body;
    QStringView trailing;
};

Trimmed trimUnderscores(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'_') {
        ++first;
    }
    qsizetype last = text.size();
    // Stopping at first makes a text of underscores only count as all leading, with nothing in the
    // body or trailing part.
    while (last > first && text[last - 1] == u'_') {
        --last;
    }
    return {text.first(first), text.sliced(first, last - first), text.sliced(last)};
}

} // namespace

QString InputCoding::snakeCase(QStringView codingName)
{
    // Twice the length is enough, since each character yields at most itself and one underscore.
    QString result(codingName.size() * 2, Qt::Uninitialized);
    result.truncate(snakeCase(codingName, reinterpret_cast<char16_t*>(result.data())));
    return result;
}

qsizetype InputCoding::snakeCase(QStringView codingName, char16_t* out)
{
    const Trimmed parts = trimUnderscores(codingName);
    const QStringView body = parts.body;
    char16_t* at = out;
    for (const QChar c : parts.leading) {
        *at++ = c.unicode();
    }
    // Coding names are ASCII: their letters are told and lowered without Unicode's tables.
    const auto isUpper = [](QChar c) { return c.unicode() < 0x80 ? c >= u'A' && c <= u'Z' : c.isUpper(); };
    const auto isLower = [](QChar c) { return c.unicode() < 0x80 ? c >= u'a' && c <= u'z' : c.isLower(); };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        const bool upper = isUpper(c);
        if (i > 0 && upper) {
            const bool followsUpper = isUpper(body[i - 1]);
            const bool lowerFollows = i + 1 < body.size() && isLower(body[i + 1]);
            if (!followsUpper || lowerFollows) {
                *at++ = u'_';
            }
        }
        if (c.unicode() >= 0x80) {
            *at++ = c.toLower().unicode();
        } else {
            *at++ = upper ? static_cast<char16_t>(c.unicode() + (u'a' - u'A')) : c.unicode();
        }
    }
    for (const QChar c : parts.trailing) {
        *at++ = c.unicode();
    }
    return at - out;
}

QString InputCoding::camelCase(QStringView key)
{
    if (!key.contains(u'_')) {
        return key.toString();
    }
    const Trimmed parts = trimUnderscores(key);
    QString result;
    result.reserve(key.size());
    result += parts.leading;
    bool first = true;
    for (QStringView word : parts.body.split(u'_')) {
        if (first) {
            result += word.toString().toLower();
            // Empty parts from doubled underscores are dropped, so a__b becomes aB.
            first = false;
        } else if (!word.isEmpty()) {
            result += word.first(1).toString().toUpper();
            result += word.sliced(1).toString().toLower();
        }
    }
    result += parts.trailing;
    return result;
}
