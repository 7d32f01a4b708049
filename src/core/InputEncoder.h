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

    template <typename T>
    QByteArray encode(const T& value) const
    {
        return serialize(encodeValue(value));
    }

    static QByteArray serialize(const QJsonValue& json);
};
