#pragma once

#include "translation/TranslationRecord.h"

#include <QList>
#include <QUuid>
#include <qcoro/qcorotask.h>

// Each account's saved translations.
class TranslationHistoryAccess
{
public:
    struct Reading
    {
        // Newest first, as saved. Empty for an account without saved translations.
        QList<TranslationRecord> records;
        // The saved translations exist but cannot be read; they must then never be overwritten.
        bool unreadable = false;
    };

    virtual ~TranslationHistoryAccess() = default;

    virtual Reading read(const QUuid& userID) = 0;
    // Writes the account's records. Of saves that overlap, the one with the highest revision is what
    // stays. Throws when the records cannot be written.
    virtual QCoro::Task<void> save(QUuid userID, QList<TranslationRecord> records, qint64 revision) = 0;
};
