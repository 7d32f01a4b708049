#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonReader.h"

#include <QByteArrayView>
#include <QJsonValue>

// The reading coder. Untrusted input never crashes it: text that is no JSON, nesting beyond the
// parser's limit, wrong types and out-of-range numbers all end in InputDecodingError.
class InputDecoder
{
public:
    template <typename T>
    T decode(QByteArrayView data) const
    {
        return decodeValue<T>(parse(data));
    }

    template <typename T>
    T decodeValue(const QJsonValue& json) const
    {
        return InputJsonCoding<T>::decode(json, QString());
    }

    // Parses any JSON text, a bare scalar included; throws InputDecodingError when it is none.
    static QJsonValue parse(QByteArrayView data);
};
