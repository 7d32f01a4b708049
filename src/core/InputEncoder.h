#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonReader.h"

#include <QByteArray>
#include <QJsonDocument>

// The writing coder: compact JSON, sorted keys, snake_case keys, dates as seconds since 1970.
class InputEncoder
{
public:
    template <typename T>
    QJsonValue encodeValue(const T& value) const
    {
        return InputJsonCoding<T>::encode(value);
    }

    // The same bytes as serialize(encodeValue(value)), written without building the JSON values.
    template <typename T>
    QByteArray encode(const T& value) const
    {
        QByteArray text;
        InputJsonText::append(text, value);
        return text;
    }

    // The same appended to `out`.
    template <typename T>
    void encode(const T& value, QByteArray& out) const
    {
        InputJsonText::append(out, value);
    }

    static QByteArray serialize(const QJsonValue& json);
};
