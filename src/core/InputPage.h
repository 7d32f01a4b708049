#pragma once

#include "core/InputJsonReader.h"

#include <QList>
#include <QUuid>

#include <optional>

// One page of a synchronised list; `lastId` is the cursor of the next page (read only).
template <typename T>
struct InputPage
{
    QList<T> items;
    std::optional<QUuid> lastId;
    bool hasMore = false;
    qint64 revision = 0;

    static InputPage decode(const InputJsonReader& reader)
    {
        InputPage page;
        page.items = reader.required<QList<T>>(u"items");
        page.lastId = reader.optional<QUuid>(u"lastId");
        page.hasMore = reader.required<bool>(u"hasMore");
        page.revision = reader.required<qint64>(u"revision");
        return page;
    }
};
