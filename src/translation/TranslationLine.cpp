/*
 * Maps one transcript sentence to and from a JSON object. Both directions use the same keys, and
 * reading requires each of them, so a key added to the reading side must be written too, or
 * encoded lines stop decoding.
 */
#include "translation/TranslationLine.h"

#include "core/InputJsonReader.h"

TranslationLine TranslationLine::decode(const InputJsonReader& reader)
{
    return TranslationLine{
        .id = reader.required<QString>(u"id"),
        .start = reader.required<qint64>(u"start"),
        .end = reader.required<qint64>(u"end"),
        .original = reader.required<QString>(u"original"),
        .translated = reader.required<QString>(u"translated"),
        .language = reader.required<QString>(u"language"),
        .final = reader.required<bool>(u"final"),
    };
}

void TranslationLine::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"start", start);
    writer.set(u"end", end);
    writer.set(u"original", original);
    writer.set(u"translated", translated);
    writer.set(u"language", language);
    writer.set(u"final", final);
}
