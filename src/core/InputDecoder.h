#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonReader.h"
#include "core/JsonTree.h"

#include <QByteArrayView>
#include <QJsonValue>

// The reading coder. Untrusted input never crashes it: text that is no JSON, nesting beyond the
// parser's limit, wrong types and out-of-range numbers all end in InputDecodingError.
class InputDecoder
{
public:
    // Reads the text once, checking it and building the values the record reads in one pass.
    template <typename T>
    T decode(QByteArrayView data) const
    {
        JsonTree tree;
        read(tree, QByteArray::fromRawData(data.data(), data.size()));
        return InputJsonCoding<T>::decode(tree.root(), QString());
    }

    // A value built in memory decodes as its compact text would.
    template <typename T>
    T decodeValue(const QJsonValue& json) const
    {
        JsonTree tree;
        if (!json.isUndefined()) {
            read(tree, textOf(json));
        }
        return InputJsonCoding<T>::decode(tree.root(), QString());
    }

    // Parses any JSON text, a bare scalar included; throws InputDecodingError when it is none.
    static QJsonValue parse(QByteArrayView data);

    // Reads any JSON text into `tree`; throws InputDecodingError when it is none.
    static void read(JsonTree& tree, QByteArray data);

private:
    static QByteArray textOf(const QJsonValue& json);
};
