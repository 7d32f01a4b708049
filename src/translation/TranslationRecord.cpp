#include "translation/TranslationRecord.h"

#include "core/InputJsonReader.h"

#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr qint64 referenceDateOffset = 978307200;

// A record's date travels as seconds since the reference date rather than since 1970.
struct ReferenceDate
{
    QDateTime value;
};

} // namespace

template <>
struct InputJsonCoding<ReferenceDate>
{
    static QJsonValue encode(const ReferenceDate& date)
    {
        const qint64 ms = date.value.toMSecsSinceEpoch() - referenceDateOffset * 1000;
        if (ms % 1000 == 0) {
            return ms / 1000;
        }
        return static_cast<double>(ms) / 1000.0;
    }

    static ReferenceDate decode(const JsonValue& json, const QString& path)
    {
        const double seconds = InputJsonCoding<double>::decode(json, path);
        // Beyond the years QDateTime can hold is no date.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e13) {
            throw InputDecodingError(path, QStringLiteral("date out of range"));
        }
        const qint64 ms = static_cast<qint64>(std::llround(seconds * 1000.0)) + referenceDateOffset * 1000;
        return ReferenceDate{QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)};
    }
};

TranslationRecord TranslationRecord::decode(const InputJsonReader& reader)
{
    return TranslationRecord{
        .id = reader.required<QUuid>(u"id"),
        .date = reader.required<ReferenceDate>(u"date").value,
        .title = reader.required<QString>(u"title"),
        .mode = reader.required<TranslationMode>(u"mode"),
        .source = reader.required<QString>(u"source"),
        .target = reader.required<QString>(u"target"),
        .lines = reader.required<QList<TranslationLine>>(u"lines"),
    };
}

void TranslationRecord::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"date", ReferenceDate{date});
    writer.set(u"title", title);
    writer.set(u"mode", mode);
    writer.set(u"source", source);
    writer.set(u"target", target);
    writer.set(u"lines", lines);
}
