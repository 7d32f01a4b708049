#pragma once

#include "translation/TranslationRecord.h"

#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

// Each account's saved translations, in the history file the model names (TranslationHistory).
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

    // Off the UI thread; a failure to read is `unreadable`, never thrown.
    virtual QCoro::Task<Reading> read(QUrl url) = 0;
    // Writes the records to the file. Of saves that overlap, the one with the highest revision is
    // what stays. Throws when the records cannot be written.
    virtual QCoro::Task<void> save(QList<TranslationRecord> records, QUrl url, qint64 revision) = 0;
};
