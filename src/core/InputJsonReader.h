#pragma once

#include "core/InputJsonCoding.h"
#include "core/InputJsonWriter.h"

#include <QJsonObject>
#include <QList>

#include <optional>
#include <utility>

// The keyed container a record reads itself from. Keys of the input are converted to camel case
// before they are matched with the fields' coding names; unknown keys are ignored. A required key
// that is missing or of the wrong type throws InputDecodingError naming the key; an optional key that
// is missing or null reads as absent.
class InputJsonReader
{
public:
    InputJsonReader(const QJsonObject& object, QString path);

    // Throws InputDecodingError when the value is no JSON object.
    static InputJsonReader fromValue(const QJsonValue& json, const QString& path);

    bool contains(QStringView codingName) const;
    // The raw value under the coding name (undefined when missing).
    QJsonValue value(QStringView codingName) const;

    template <typename T>
    T required(QStringView codingName) const
    {
        const QJsonValue* value = find(codingName);
        if (!value) {
            throw InputDecodingError(pathOf(codingName), QStringLiteral("required key is missing"));
        }
        try {
            return InputJsonCoding<T>::decode(*value, QString());
        } catch (const InputDecodingError& error) {
            throw error.within(pathOf(codingName));
        }
    }

    template <typename T>
    std::optional<T> optional(QStringView codingName) const
    {
        const QJsonValue* value = find(codingName);
        if (!value || value->isNull() || value->isUndefined()) {
            return std::nullopt;
        }
        try {
            return InputJsonCoding<T>::decode(*value, QString());
        } catch (const InputDecodingError& error) {
            throw error.within(pathOf(codingName));
        }
    }

    const QString& path() const { return m_path; }
    QString pathOf(QStringView codingName) const;

private:
    // The value under the coding name, or null.
    const QJsonValue* find(QStringView codingName) const;

    // Records have a handful of keys: a short list searched in order beats a hash table. Two keys
    // that convert to the same name: the later one counts.
    QList<std::pair<QString, QJsonValue>> m_values;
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
T InputJsonCoding<T>::decode(const QJsonValue& json, const QString& path)
{
    return T::decode(InputJsonReader::fromValue(json, path));
}
