#include "core/InputJsonCoding.h"

#include "core/UuidText.h"

namespace InputJsonDetail {

namespace {
const char* jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a text";
    case QJsonValue::Array:
        return "a list";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}
} // namespace

void typeMismatch(const QString& path, const char* expected, const QJsonValue& found)
{
    throw InputDecodingError(
        path, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), QLatin1String(jsonTypeName(found))));
}

} // namespace InputJsonDetail

qint64 InputJsonCoding<qint64>::decode(const QJsonValue& json, const QString& path)
{
    if (!json.isDouble()) {
        InputJsonDetail::typeMismatch(path, "an integer", json);
    }
    // toInteger() refuses fractions and numbers beyond 64 bits instead of wrapping them. Qt's parser
    // reads a literal beyond 64 bits as a double, and every literal from -9223372036854775809 down to
    // about -2^63 - 1024 rounds to exactly -2^63, which then passes for an integer: the smallest
    // value is refused as well, since nothing tells it apart from those.
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    const qint64 value = json.toInteger(smallest);
    if (value == smallest) {
        InputJsonDetail::typeMismatch(path, "an integer in range", json);
    }
    return value;
}

QJsonValue InputJsonCoding<QUuid>::encode(const QUuid& value)
{
    return UuidText::format(value);
}

QUuid InputJsonCoding<QUuid>::decode(const QJsonValue& json, const QString& path)
{
    if (!json.isString()) {
        InputJsonDetail::typeMismatch(path, "a UUID text", json);
    }
    const std::optional<QUuid> uuid = UuidText::parse(json.toString());
    if (!uuid) {
        throw InputDecodingError(path, QStringLiteral("not a UUID"));
    }
    return *uuid;
}

QJsonValue InputJsonCoding<QByteArray>::encode(const QByteArray& value)
{
    return QString::fromLatin1(value.toBase64());
}

QByteArray InputJsonCoding<QByteArray>::decode(const QJsonValue& json, const QString& path)
{
    if (!json.isString()) {
        InputJsonDetail::typeMismatch(path, "a Base64 text", json);
    }
    const QString text = json.toString();
    bool latin1 = true;
    for (const QChar c : text) {
        latin1 = latin1 && c.unicode() < 0x80;
    }
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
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

QDateTime InputJsonCoding<QDateTime>::decode(const QJsonValue& json, const QString& path)
{
    if (!json.isDouble() || !std::isfinite(json.toDouble())) {
        InputJsonDetail::typeMismatch(path, "seconds since 1970", json);
    }
    const double seconds = json.toDouble();
    // Beyond the years QDateTime can hold is no date.
    if (std::fabs(seconds) > 1.0e13) {
        throw InputDecodingError(path, QStringLiteral("date out of range"));
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
}
