#pragma once

#include "store/InputTarget.h"

#include <QString>
#include <QUuid>

#include <optional>

// What was inserted where, so that the insertion can be taken back. Kept in memory only.
struct InputUndo
{
    QString text;
    InputTarget target;

    // The same document, with the text before the insertion point known and ending in the inserted
    // text (an empty text matches any known text).
    bool applies(const QUuid& documentId, const std::optional<QString>& textBefore) const;
};
