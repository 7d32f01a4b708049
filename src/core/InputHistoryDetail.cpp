/*
 * Builds a history entry from JSON in the order of its fields; only inputText may be absent.
 */
#include "core/InputHistoryDetail.h"

#include "core/InputJsonReader.h"

InputHistoryDetail InputHistoryDetail::decode(const InputJsonReader& reader)
{
    return {reader.required<QUuid>(u"id"), reader.optional<QString>(u"inputText"),
            reader.required<QString>(u"transcript"), reader.required<QString>(u"text"),
            reader.required<QString>(u"customPrompt")};
}
