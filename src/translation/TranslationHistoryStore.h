#pragma once

#include "translation/TranslationHistoryAccess.h"

#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;

// Reads and writes history files on a thread of its own, one call at a time in the order they were
// made, so that the UI thread never waits on the disk and a read at sign-in is done before any save
// that follows it.
//
// Saves carry a revision: a file is only written for a revision newer than the last one this store
// wrote to it, so when saves are handed over out of order the file still ends with the newest
// snapshot. A file from an earlier run has no revision yet and is written by the first save.
//
// The history holds what people said: its folders are made owner-only (0700) with every missing
// parent, and the file is written to a temporary file that is owner-only (0600) from the moment it
// exists, then renamed over the old one, so the text is never readable by others, not even while it
// is written, and a crash leaves the old file or the new one, never a mixture.
class TranslationHistoryStore final : public TranslationHistoryAccess
{
public:
    TranslationHistoryStore();
    // Waits for the reads and saves already handed over: a save in flight at quit still lands.
    ~TranslationHistoryStore() override;
    TranslationHistoryStore(const TranslationHistoryStore&) = delete;
    TranslationHistoryStore& operator=(const TranslationHistoryStore&) = delete;

    // The records of the history file at `url` (a local file). A missing file is an empty history; a
    // file that cannot be read, is no JSON array of records or holds a record that does not decode is
    // `unreadable`, with no records.
    QCoro::Task<Reading> read(QUrl url) override;

    // Writes `records` to `url` (a local file) unless a save of this store with a revision at least
    // as high has written it already, in which case it returns without writing. Throws
    // FileSystemError when a folder cannot be made or the file cannot be written or put in place;
    // the revision then counts as not written.
    QCoro::Task<void> save(QList<TranslationRecord> records, QUrl url, qint64 revision) override;

private:
    struct Revisions;

    std::unique_ptr<QThreadPool> m_worker;
    std::shared_ptr<Revisions> m_revisions;
};
