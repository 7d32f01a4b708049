/*
 * Turns JSON text into values along two paths, both reporting bad text as InputDecodingError. One
 * fills a JsonTree in a single pass; the other checks the grammar first and then has QJsonDocument
 * build a QJsonValue.
 */
#include "core/InputDecoder.h"

#include "core/InputEncoder.h"
#include "core/JsonSyntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

[[noreturn]] void refuse(const JsonSyntax::Fault& fault)
{
    // The path is empty because the fault lies in the text itself, not in a field of a record.
    throw InputDecodingError(
        QString(), QStringLiteral("not valid JSON: %1 at byte %2").arg(QLatin1String(fault.reason)).arg(fault.offset));
}

} // namespace

void InputDecoder::read(JsonTree& tree, QByteArray data)
{
    if (const std::optional<JsonSyntax::Fault> fault = tree.read(std::move(data))) {
        refuse(*fault);
    }
}

QByteArray InputDecoder::textOf(const QJsonValue& json)
{
    return InputEncoder::serialize(json);
}

QJsonValue InputDecoder::parse(QByteArrayView data)
{
    // Qt's parser takes some text that is no JSON; the strict grammar check comes first.
    if (const std::optional<JsonSyntax::Fault> fault = JsonSyntax::check(data)) {
        refuse(*fault);
    }
    qsizetype first = 0;
    while (first < data.size() &&
           (data[first] == ' ' || data[first] == '\n' || data[first] == '\r' || data[first] == '\t')) {
        ++first;
    }
    // The grammar check has already refused empty and blank text, so data[first] exists.
    const bool container = data[first] == '{' || data[first] == '[';
    QJsonParseError error{};
    QJsonDocument document;
    if (container) {
        // fromRawData does not copy: the caller's bytes must stay valid during this parse.
        document = QJsonDocument::fromJson(QByteArray::fromRawData(data.data(), data.size()), &error);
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
    // The text true was parsed as [true]; its one element is the value wanted.
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1) {
        throw InputDecodingError(QString(), QStringLiteral("not valid JSON"));
    }
    return wrapper.first();
}
