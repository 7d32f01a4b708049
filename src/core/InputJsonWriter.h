#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonCoding.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

// The keyed container a record writes itself into. Field coding names become snake_case keys;
// an absent optional is left out, never written as null. QJsonObject keeps keys sorted.
class InputJsonWriter
{
public:
    template <typename T>
    void set(QStringView codingName, const T& value)
    {
        // Most coding names hold no upper-case letter and are their own snake_case key.
        if (std::any_of(codingName.begin(), codingName.end(), [](QChar c) { return c.isUpper(); })) {
            m_object.insert(InputCoding::snakeCase(codingName), InputJsonCoding<T>::encode(value));
        } else {
            m_object.insert(codingName, InputJsonCoding<T>::encode(value));
        }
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
