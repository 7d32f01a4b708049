/*
 * Reads one history page from JSON in field order; only nextCursor may be absent.
 */
#include "core/InputHistoryPage.h"

#include "core/InputJsonReader.h"

InputHistoryPage InputHistoryPage::decode(const InputJsonReader& reader)
{
    return {reader.required<QList<InputHistoryItem>>(u"items"), reader.required<bool>(u"hasMore"),
            reader.optional<QString>(u"nextCursor"), reader.required<QString>(u"clearToken")};
}
