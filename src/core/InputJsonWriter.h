#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonCoding.h"

#include <QJsonObject>

#include <optional>

// The keyed container a record writes itself into. Field coding names become snake_case keys;
// an absent optional is left out, never written as null. QJsonObject keeps keys sorted.
class InputJsonWriter
{
public:
    template <typename T>
    void set(QStringView codingName, const T& value)
    {
        m_object.insert(InputCoding::snakeCase(codingName), InputJsonCoding<T>::encode(value));
    }

    template <typename T>
    void set(QStringView codingName, const std::optional<T>& value)
    {
        if (value) {
            set(codingName, *value);
        }
    }

    void set(QStringView codingName, const char* value) = delete;

    const QJsonObject& object() const { return m_object; }

private:
    QJsonObject m_object;
};
