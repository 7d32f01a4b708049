#pragma once

#include "core/CancellationToken.h"
#include "core/DictionaryEntry.h"
#include "core/InputPreferences.h"
#include "core/InputRequest.h"
#include "core/InputSnippet.h"
#include "store/InputCache.h"
#include "store/InputSharedStorage.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class InputJsonReader;

// The offline-first store of one user's voice-input preferences, personal dictionary and snippets.
// Every edit changes the offline cache first, under "cache.lock", and queues the matching service
// request in the cache's outbox, so it shows at once and survives restarts and lost connections;
// sync() later sends the outbox and lays it over the service's current data.
//
// The repository lives on the UI thread. Its file work runs off that thread, one piece at a time
// in the order it was asked for, and is awaited. A call may outlive the repository object: what it
// needs is kept alive until it ends.
class InputRepository
{
public:
    // Reads the body of a successful answer; throws when it cannot.
    using AnswerReader = InputRequest::Reader;
    // Sends one request of the voice-input service (its path may carry a query after "?") and returns
    // the answer's body (the service's envelope) once the request's reader has read it (its failure
    // is thrown, after the sender has reported it as a failed request). A refused request throws
    // InputFailure with the HTTP status set; a request whose token is cancelled ends with the
    // transport's cancellation.
    using RequestSender = std::function<QCoro::Task<QByteArray>(InputRequest request)>;

    using Collection = InputMutation::Collection;

    // The service's answer to a change of one dictionary entry or snippet.
    struct EntryRevision
    {
        QUuid id;
        qint64 revision = 0;

        static EntryRevision decode(const InputJsonReader& reader);
    };

    static inline const QString preferencesPath = QStringLiteral("input-preferences");
    static inline const QString dictionaryPath = QStringLiteral("input-dictionary");
    static inline const QString snippetsPath = QStringLiteral("input-snippets");
    static inline const QString syncLockFileName = QStringLiteral("sync.lock");
    // How long a sync waits for another one (in this process or the keyboard's) to end.
    static constexpr double syncLockTimeoutSeconds = 3.0;
    // Items asked for per page, most items accepted per list, restarts of a list that changed while read.
    static constexpr int pageSize = 100;
    static constexpr qsizetype maximumListItems = 500;
    static constexpr int maximumListRestarts = 2;

    // Touches no file and cannot fail. `send` reaches the service for the storage's user.
    InputRepository(InputSharedStorage storage, RequestSender send, std::shared_ptr<Clock> clock);
    ~InputRepository();
    InputRepository(const InputRepository&) = delete;
    InputRepository& operator=(const InputRepository&) = delete;

    const InputSharedStorage& storage() const;

    // The stored cache, read without a lock; the default cache when none can be read. Never fails.
    QCoro::Task<InputCache> snapshot() const;

    // The edits below each run one read-modify-write of the cache under "cache.lock" and return the
    // cache as written; on failure nothing is written.

    // Queues a "PATCH" of the top-level preference keys that differ from the cached ones and stores
    // the new preferences. Nothing is queued (or stored) when no key differs.
    QCoro::Task<InputCache> updatePreferences(InputPreferences preferences);
    // A new entry (revision 0) queues a "POST", an edit of a synchronised one a "PATCH" against its
    // revision. Throws InputFailure "INPUT_EDIT_PENDING" while a change of the entry is queued.
    QCoro::Task<InputCache> saveDictionaryEntry(DictionaryEntry entry);
    QCoro::Task<InputCache> saveSnippet(InputSnippet snippet);
    // Removes the entry at once and queues its deletion where the service may know it.
    QCoro::Task<InputCache> deleteEntry(QUuid id, qint64 revision, Collection collection);

    // Sends the outbox one change at a time, oldest first, then reads the service's preferences,
    // dictionary and snippets, lays the still-queued changes over them, stamps the time and returns
    // the cache as written. A change the service refuses as stale (409, 410, 412) is marked as a
    // conflict and holds back the changes behind it; the data is still pulled. Only one sync runs
    // at a time across processes: another one waits up to syncLockTimeoutSeconds and then fails
    // with InputFailure "INPUT_LOCK_TIMEOUT".
    QCoro::Task<InputCache> sync();
    // Drops every conflicted change (the user takes the service's version), then syncs.
    QCoro::Task<InputCache> discardConflictsAndSync();

    // What a call needs (storage, sender, clock, the queue of file work); kept alive by every call
    // until it ends. Defined with the implementation.
    struct Context;

private:
    std::shared_ptr<Context> m_context;
};

// The repository's changes of a cache as plain functions: none touches a file or sends a request,
// so each is tested and measured on its own.
namespace InputCacheChanges {

// Applies one queued change's effect to a cache (never touching the outbox). Throws the parse or
// decoding error of a body that cannot be applied.
void replay(const InputMutation& change, InputCache& cache);
// The change of an entry save: refuses with "INPUT_EDIT_PENDING" while a change of the entry is
// queued, otherwise queues the creation or edit and applies it.
void queueEntrySave(InputCache& cache, const QString& collectionPath, const QUuid& id, qint64 revision,
                    const QByteArray& body);
// The change of an entry deletion.
void queueEntryDeletion(InputCache& cache, InputRepository::Collection collection, const QUuid& id, qint64 revision);
// The last change of a sync: the service's data replaces the cached data, every queued change is
// laid over it again and the sync is stamped with `now`. The outbox stays as it is.
void mergePull(InputCache& cache, const PreferencesResource& preferences, const QList<DictionaryEntry>& dictionary,
               const QList<InputSnippet>& snippets, const QDateTime& now);

} // namespace InputCacheChanges
