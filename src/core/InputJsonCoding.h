#pragma once

#include "core/InputDecodingError.h"
#include "core/InputEncodingError.h"
#include "core/JsonTree.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <cmath>
#include <limits>
#include <optional>

class InputJsonReader;
class InputJsonWriter;

// How one value type travels as a JSON value under the core's coding convention: written as a
// QJsonValue (or straight as text, see InputJsonWriter.h), read from a value of parsed JSON text.
// Records provide `void encode(InputJsonWriter&) const` and `static T decode(const InputJsonReader&)`;
// the primary template turns them into object coding. Other types specialise it.
template <typename T>
struct InputJsonCoding
{
    static QJsonValue encode(const T& value);
    static T decode(const JsonValue& json, const QString& path);
};

namespace InputJsonDetail {
[[noreturn]] void typeMismatch(const QString& path, const char* expected, const JsonValue& found);
} // namespace InputJsonDetail

template <>
struct InputJsonCoding<QString>
{
    static QJsonValue encode(const QString& value) { return value; }
    static QString decode(const JsonValue& json, const QString& path)
    {
        if (!json.isString()) {
            InputJsonDetail::typeMismatch(path, "a text", json);
        }
        return json.toString();
    }
};

template <>
struct InputJsonCoding<bool>
{
    static QJsonValue encode(bool value) { return value; }
    static bool decode(const JsonValue& json, const QString& path)
    {
        if (!json.isBool()) {
            InputJsonDetail::typeMismatch(path, "true or false", json);
        }
        return json.toBool();
    }
};

template <>
struct InputJsonCoding<qint64>
{
    static QJsonValue encode(qint64 value) { return value; }
    static qint64 decode(const JsonValue& json, const QString& path);
};

template <>
struct InputJsonCoding<int>
{
    static QJsonValue encode(int value) { return value; }
    static int decode(const JsonValue& json, const QString& path)
    {
        const qint64 wide = InputJsonCoding<qint64>::decode(json, path);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
            InputJsonDetail::typeMismatch(path, "an integer in range", json);
        }
        return static_cast<int>(wide);
    }
};

template <>
struct InputJsonCoding<double>
{
    // JSON has no infinity or NaN (Qt would write null): such a value cannot be encoded.
    static QJsonValue encode(double value)
    {
        if (!std::isfinite(value)) {
            throw InputEncodingError();
        }
        return value;
    }
    static double decode(const JsonValue& json, const QString& path)
    {
        if (!json.isNumber()) {
            InputJsonDetail::typeMismatch(path, "a number", json);
        }
        return json.toDouble();
    }
};

// UUIDs are written upper-case, 8-4-4-4-12, and read from that form (either case).
template <>
struct InputJsonCoding<QUuid>
{
    static QJsonValue encode(const QUuid& value);
    static QUuid decode(const JsonValue& json, const QString& path);
};

// Bytes are Base64 text (standard alphabet, padded); anything else in the text fails to decode.
template <>
struct InputJsonCoding<QByteArray>
{
    static QJsonValue encode(const QByteArray& value);
    static QByteArray decode(const JsonValue& json, const QString& path);
};

// Dates are seconds since 1970 as a JSON number, with a fraction when there is one.
template <>
struct InputJsonCoding<QDateTime>
{
    static QJsonValue encode(const QDateTime& value);
    static QDateTime decode(const JsonValue& json, const QString& path);
};

template <typename T>
struct InputJsonCoding<QList<T>>
{
    static QJsonValue encode(const QList<T>& values)
    {
        QJsonArray array;
        for (const T& value : values) {
            array.append(InputJsonCoding<T>::encode(value));
        }
        return array;
    }
    static QList<T> decode(const JsonValue& json, const QString& path)
    {
        if (!json.isList()) {
            InputJsonDetail::typeMismatch(path, "a list", json);
        }
        QList<T> values;
        values.reserve(json.size());
        qsizetype i = 0;
        for (const JsonValue element : json) {
            try {
                values.append(InputJsonCoding<T>::decode(element, QString()));
            } catch (const InputDecodingError& error) {
                throw error.within(path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
            }
            ++i;
        }
        return values;
    }
};
