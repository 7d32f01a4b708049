#include "core/InputDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

QJsonValue InputDecoder::parse(QByteArrayView data)
{
    qsizetype first = 0;
    while (first < data.size() && QChar::isSpace(static_cast<unsigned char>(data[first]))) {
        ++first;
    }
    const bool container = first < data.size() && (data[first] == '{' || data[first] == '[');
    QJsonParseError error{};
    QJsonDocument document;
    if (container) {
        document = QJsonDocument::fromJson(data.toByteArray(), &error);
    } else {
        // QJsonDocument holds only objects and lists: read a bare value as the one element of a list.
        document = QJsonDocument::fromJson("[" + data.toByteArray() + "]", &error);
    }
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        throw InputDecodingError(QString(), QStringLiteral("not valid JSON: %1").arg(error.errorString()));
    }
    if (container) {
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1) {
        throw InputDecodingError(QString(), QStringLiteral("not valid JSON"));
    }
    return wrapper.first();
}
