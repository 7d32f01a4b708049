#pragma once

#include "core/InputJsonCoding.h"
#include "core/InputJsonWriter.h"

#include <QJsonValue>

#include <optional>
#include <utility>

// The keyed container a record reads itself from. Keys of the input are converted to camel case
// before they are matched with the fields' coding names; unknown keys are ignored. A required key
// that is missing or of the wrong type throws InputDecodingError naming the key; an optional key that
// is missing or null reads as absent. Of two keys that convert to the same name, the one that sorts
// later counts, and of one key given twice the later one.
class InputJsonReader
{
public:
    // Throws InputDecodingError when the value is no JSON object.
    static InputJsonReader fromValue(const JsonValue& json, const QString& path);

    bool contains(QStringView codingName) const;
    // The raw value under the coding name (undefined when missing).
    QJsonValue value(QStringView codingName) const;

    template <typename T>
    T required(QStringView codingName) const
    {
        const JsonValue value = find(codingName);
        if (value.isUndefined()) {
            throw InputDecodingError(pathOf(codingName), QStringLiteral("required key is missing"));
        }
        try {
            return InputJsonCoding<T>::decode(value, QString());
        } catch (const InputDecodingError& error) {
            throw error.within(pathOf(codingName));
        }
    }

    template <typename T>
    std::optional<T> optional(QStringView codingName) const
    {
        const JsonValue value = find(codingName);
        if (value.isNull() || value.isUndefined()) {
            return std::nullopt;
        }
        try {
            return InputJsonCoding<T>::decode(value, QString());
        } catch (const InputDecodingError& error) {
            throw error.within(pathOf(codingName));
        }
    }

    const QString& path() const { return m_path; }
    QString pathOf(QStringView codingName) const;

private:
    InputJsonReader(const JsonValue& object, QString path) : m_object(object), m_path(std::move(path)) {}

    // The value under the coding name, undefined when missing. Records have a handful of keys: the
    // object's members are searched where they stand in the text.
    JsonValue find(QStringView codingName) const;

    JsonValue m_object;
    QString m_path;
};

template <typename T>
QJsonValue InputJsonCoding<T>::encode(const T& value)
{
    InputJsonWriter writer;
    value.encode(writer);
    return writer.object();
}

template <typename T>
T InputJsonCoding<T>::decode(const JsonValue& json, const QString& path)
{
    return T::decode(InputJsonReader::fromValue(json, path));
}
