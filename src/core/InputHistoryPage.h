#pragma once

#include "core/InputHistoryItem.h"

#include <QList>
#include <QString>

#include <optional>

class InputJsonReader;

// One page of the input history list, entries in the service's order (read only). Every page, not
// only the first, carries the token a clear request must send.
struct InputHistoryPage
{
    QList<InputHistoryItem> items;
    bool hasMore = false;
    std::optional<QString> nextCursor;
    QString clearToken;

    static InputHistoryPage decode(const InputJsonReader& reader);
};
