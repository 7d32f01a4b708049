/*
 * Turns a JSON value into compact bytes through QJsonDocument, which takes only an object or an
 * array at its top level.
 */
#include "core/InputEncoder.h"

#include "core/InputDecoder.h"

InputEncoder InputCoding::makeEncoder()
{
    return InputEncoder();
}

InputDecoder InputCoding::makeDecoder()
{
    return InputDecoder();
}

QByteArray InputEncoder::serialize(const QJsonValue& json)
{
    if (json.isObject()) {
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    }
    if (json.isArray()) {
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    }
    // A bare scalar: write it inside a list and strip the brackets.
    QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // The scalar true is written as [true], six bytes, and mid(1, 4) leaves true.
    return wrapped.mid(1, wrapped.size() - 2);
}
