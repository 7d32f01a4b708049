#include "core/InputJsonCoding.h"

#include "core/UuidText.h"

namespace InputJsonDetail {

namespace {
const char* jsonTypeName(const JsonValue& value)
{
    switch (value.type()) {
    case JsonTree::Type::null:
        return "null";
    case JsonTree::Type::boolean:
        return "a boolean";
    case JsonTree::Type::number:
        return "a number";
    case JsonTree::Type::string:
        return "a text";
    case JsonTree::Type::list:
        return "a list";
    case JsonTree::Type::object:
        return "an object";
    case JsonTree::Type::undefined:
        break;
    }
    return "nothing";
}
} // namespace

void typeMismatch(const QString& path, const char* expected, const JsonValue& found)
{
    throw InputDecodingError(
        path, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), QLatin1String(jsonTypeName(found))));
}

} // namespace InputJsonDetail

qint64 InputJsonCoding<qint64>::decode(const JsonValue& json, const QString& path)
{
    if (!json.isNumber()) {
        InputJsonDetail::typeMismatch(path, "an integer", json);
    }
    // Fractions and numbers beyond 64 bits are refused instead of wrapped. A literal beyond 64 bits
    // reads as a double, and every literal from -9223372036854775809 down to about -2^63 - 1024
    // rounds to exactly -2^63, which is a whole number of 64 bits: the smallest value is refused as
    // well, since nothing tells it apart from those.
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    if (!json.isInteger() || json.toInteger() == smallest) {
        InputJsonDetail::typeMismatch(path, "an integer in range", json);
    }
    return json.toInteger();
}

QJsonValue InputJsonCoding<QUuid>::encode(const QUuid& value)
{
    return UuidText::format(value);
}

QUuid InputJsonCoding<QUuid>::decode(const JsonValue& json, const QString& path)
{
    if (!json.isString()) {
        InputJsonDetail::typeMismatch(path, "a UUID text", json);
    }
    const std::optional<QByteArrayView> plain = json.plainText();
    const std::optional<QUuid> uuid = plain ? UuidText::parse(*plain) : UuidText::parse(json.toString());
    if (!uuid) {
        throw InputDecodingError(path, QStringLiteral("not a UUID"));
    }
    return *uuid;
}

QJsonValue InputJsonCoding<QByteArray>::encode(const QByteArray& value)
{
    return QString::fromLatin1(value.toBase64());
}

QByteArray InputJsonCoding<QByteArray>::decode(const JsonValue& json, const QString& path)
{
    if (!json.isString()) {
        InputJsonDetail::typeMismatch(path, "a Base64 text", json);
    }
    // Base64 is ASCII: the text's own bytes when it has no escape (a byte of 0x80 and above is
    // refused by the decoding), otherwise the unescaped text, which must be ASCII.
    QByteArray ascii;
    bool latin1 = true;
    if (const std::optional<QByteArrayView> plain = json.plainText()) {
        ascii = QByteArray::fromRawData(plain->data(), plain->size());
    } else {
        const QString text = json.toString();
        for (const QChar c : text) {
            latin1 = latin1 && c.unicode() < 0x80;
        }
        ascii = text.toLatin1();
    }
    const auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!latin1 || !result) {
        throw InputDecodingError(path, QStringLiteral("not Base64"));
    }
    return *result;
}

QJsonValue InputJsonCoding<QDateTime>::encode(const QDateTime& value)
{
    const qint64 ms = value.toMSecsSinceEpoch();
    if (ms % 1000 == 0) {
        return ms / 1000;
    }
    return static_cast<double>(ms) / 1000.0;
}

QDateTime InputJsonCoding<QDateTime>::decode(const JsonValue& json, const QString& path)
{
    if (!json.isNumber() || !std::isfinite(json.toDouble())) {
        InputJsonDetail::typeMismatch(path, "seconds since 1970", json);
    }
    const double seconds = json.toDouble();
    // Beyond the years QDateTime can hold is no date.
    if (std::fabs(seconds) > 1.0e13) {
        throw InputDecodingError(path, QStringLiteral("date out of range"));
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
}
