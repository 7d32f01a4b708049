/*
 * Decodes the answer from its one required field.
 */
#include "core/HistoryClearResult.h"

#include "core/InputJsonReader.h"

HistoryClearResult HistoryClearResult::decode(const InputJsonReader& reader)
{
    return {reader.required<bool>(u"hasMore")};
}
