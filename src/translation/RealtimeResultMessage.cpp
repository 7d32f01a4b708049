#include "translation/RealtimeResultMessage.h"

#include <QJsonArray>
#include <QJsonValue>

#include <limits>

namespace {

// The member as an integer: absent when it is not a number, has a fractional part or does not fit.
std::optional<qint64> integer(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // toInteger answers its default for a fraction or a number out of range; two different defaults
    // tell that apart from a number that equals one of them.
    const qint64 whole = value.toInteger(0);
    if (whole == 0 && value.toInteger(1) != 0) {
        return std::nullopt;
    }
    return whole;
}

std::optional<QString> string(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> boolean(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<QJsonObject> object(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// The member as an array of objects: an array holding anything else is of the wrong type.
std::optional<QJsonArray> objectArray(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            return std::nullopt;
        }
    }
    return array;
}

// Service times are milliseconds and never come near the 64-bit range; a hostile or broken message
// must still not overflow, so sums stop at the range's edge.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) {
        return sum;
    }
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

std::vector<TranslationLine> RealtimeResultMessage::parseRealtimeLines(const QJsonObject& message,
                                                                       const QString& prefix, qint64 offsetMs)
{
    if (message.isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> payload = object(message, u"payload");
    if (!payload) {
        return {};
    }
    const std::optional<QJsonObject> output = object(*payload, u"output");
    if (!output) {
        return {};
    }
    const QJsonObject transcription = object(*output, u"transcription").value_or(QJsonObject());
    const std::optional<QJsonArray> translations = objectArray(*output, u"translations");
    const QJsonObject translation =
        translations && !translations->isEmpty() ? translations->first().toObject() : QJsonObject();

    std::optional<TranslationLine> line = makeTranslationLine(translation, transcription, offsetMs, prefix);
    if (!line) {
        return {};
    }
    std::vector<TranslationLine> lines;
    lines.push_back(std::move(*line));
    return lines;
}

std::optional<TranslationLine> RealtimeResultMessage::makeTranslationLine(const QJsonObject& translation,
                                                                          const QJsonObject& transcription,
                                                                          qint64 offsetMs, const QString& prefix)
{
    const auto either = [&](QStringView key) {
        std::optional<qint64> value = integer(translation, key);
        return value ? value : integer(transcription, key);
    };
    const qint64 start = saturatingAdd(either(u"begin_time").value_or(0), offsetMs);
    const qint64 end = saturatingAdd(either(u"end_time").value_or(0), offsetMs);
    QString language = string(translation, u"lang").value_or(QString());
    QString original = string(transcription, u"text").value_or(QString());
    QString translated = string(translation, u"text").value_or(QString());
    if (original.isEmpty() && translated.isEmpty()) {
        return std::nullopt;
    }
    const qint64 sentence = either(u"sentence_id").value_or(start);
    const bool final = !translated.isEmpty() && boolean(transcription, u"sentence_end").value_or(true) &&
                       boolean(translation, u"sentence_end").value_or(true);
    return TranslationLine{
        .id = prefix + u':' + QString::number(sentence),
        .start = std::max<qint64>(start, 0),
        // Compared with the start before it is raised to 0, so that only a negative start can give
        // a line no longer than nothing.
        .end = std::max(end, saturatingAdd(start, 1)),
        .original = std::move(original),
        .translated = std::move(translated),
        .language = std::move(language),
        .final = final,
    };
}
