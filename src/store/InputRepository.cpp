#include "store/InputRepository.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/Clock.h"
#include "core/EmptyInputResponse.h"
#include "core/HttpRequest.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputEnvelope.h"
#include "core/InputFailure.h"
#include "core/InputPage.h"
#include "core/UuidText.h"
#include "store/InputFileLease.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcRepository, "app.quibrel.input.repository")

const QString deleteVerb = QStringLiteral("DELETE");

using Kind = InputMutation::Kind;
using Collection = InputRepository::Collection;

// JSON text parsed into an object; a parse failure is thrown, any other value reads as empty.
QJsonObject parseObject(const QByteArray& bytes)
{
    const QJsonValue value = InputDecoder::parse(bytes);
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonObject codedPreferences(const InputPreferences& preferences)
{
    return InputCoding::makeEncoder().encodeValue(preferences).toObject();
}

bool isConflict(const InputFailure& failure)
{
    return failure.status == 409 || failure.status == 410 || failure.status == 412;
}

template <typename Entry>
void removeEntries(QList<Entry>& entries, const QUuid& id)
{
    entries.removeIf([&](const Entry& entry) { return entry.id == id; });
}

// An edit or deletion queued for this entry (a creation is found by its key).
bool isChangeOfEntry(const InputMutation& change, Collection collection, const QUuid& id)
{
    return (change.target.kind == Kind::edit || change.target.kind == Kind::deletion) &&
           change.target.collection == collection && change.target.entryId == id;
}

// A creation or edit: the body's fields with the revision the entry has locally (0 when it has
// none), put at the end of the list in place of every entry of the same id. The body is text of
// another process too: it is read like any outside JSON.
template <typename Entry>
void applyEntry(QList<Entry>& entries, const QByteArray& body)
{
    JsonTree tree;
    InputDecoder::read(tree, body);
    qint64 revision = 0;
    const JsonValue idValue = tree.root().member(QLatin1StringView("id"));
    const std::optional<QByteArrayView> idText = idValue.plainText();
    const std::optional<QUuid> id = idText               ? UuidText::parse(*idText)
                                    : idValue.isString() ? UuidText::parse(idValue.toString())
                                                         : std::nullopt;
    if (id) {
        for (const Entry& entry : std::as_const(entries)) {
            if (entry.id == *id) {
                revision = entry.revision;
                break;
            }
        }
    }
    // The local revision as the object's last member: of a key given twice the later one counts, so
    // it stands in place of any revision the body names. Any other value reads as an empty object.
    QByteArray withRevision = tree.root().isObject() ? body.trimmed() : QByteArray("{}");
    withRevision.chop(1);
    withRevision = withRevision.trimmed();
    withRevision += withRevision.endsWith('{') ? "\"revision\":" : ",\"revision\":";
    withRevision += QByteArray::number(revision);
    withRevision += '}';
    Entry entry = InputCoding::makeDecoder().decode<Entry>(withRevision);
    removeEntries(entries, entry.id);
    entries.append(std::move(entry));
}

// The change of a preferences edit: queues the keys that differ and stores the new preferences.
void recordPreferences(InputCache& cache, const InputPreferences& preferences)
{
    const QJsonObject old = codedPreferences(cache.preferences.preferences);
    const QJsonObject updated = codedPreferences(preferences);
    QJsonObject changed;
    for (auto it = updated.begin(); it != updated.end(); ++it) {
        if (!old.contains(it.key()) || old.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    if (changed.isEmpty()) {
        return;
    }
    cache.outbox.append(InputMutation::preferencesChange(InputEncoder::serialize(changed), cache.preferences.revision));
    cache.preferences.preferences = preferences;
}

QByteArray dictionaryBody(const DictionaryEntry& entry)
{
    return InputEncoder::serialize(QJsonObject{
        {QStringLiteral("id"), UuidText::format(entry.id)},
        {QStringLiteral("term"), entry.term},
        {QStringLiteral("language_tag"), entry.languageTag},
        {QStringLiteral("spoken_forms"), QJsonArray::fromStringList(entry.spokenForms)},
    });
}

QByteArray snippetBody(const InputSnippet& snippet)
{
    return InputEncoder::serialize(QJsonObject{
        {QStringLiteral("id"), UuidText::format(snippet.id)},
        {QStringLiteral("trigger"), snippet.trigger},
        {QStringLiteral("expansion"), snippet.expansion},
    });
}

void markFirst(InputCache& cache, const QUuid& id, bool InputMutation::*flag, bool* found = nullptr)
{
    for (InputMutation& change : cache.outbox) {
        if (change.id == id) {
            change.*flag = true;
            if (found) {
                *found = true;
            }
            return;
        }
    }
}

void removeChange(InputCache& cache, const QUuid& id)
{
    cache.outbox.removeIf([&](const InputMutation& change) { return change.id == id; });
}

// The answer to a preferences change: the change leaves, the answered preferences are stored, the
// next preferences change is tagged with the new revision and the rest of the outbox is laid over.
void applyPreferencesAnswer(InputCache& cache, const QUuid& sent, const PreferencesResource& answer)
{
    removeChange(cache, sent);
    cache.preferences = answer;
    for (InputMutation& change : cache.outbox) {
        if (change.target.kind == Kind::preferences && !change.conflict) {
            change.retag(answer.revision);
            break;
        }
    }
    for (const InputMutation& change : std::as_const(cache.outbox)) {
        InputCacheChanges::replay(change, cache);
    }
}

// The answer to an entry change: the change leaves; when the service moved the entry exactly one
// revision on, the next queued change of that entry is tagged with the new revision. The lists
// learn the revision from the next pull.
void applyEntryAnswer(InputCache& cache, const InputMutation& sent,
                      const std::optional<InputRepository::EntryRevision>& answer)
{
    removeChange(cache, sent.id);
    if (!answer) {
        return;
    }
    qint64 expected = 1;
    if (sent.target.kind != Kind::creation && __builtin_add_overflow(sent.target.revision.value_or(0), 1, &expected)) {
        return;
    }
    if (answer->revision != expected) {
        return;
    }
    for (InputMutation& change : cache.outbox) {
        if ((change.target.kind == Kind::edit || change.target.kind == Kind::deletion) &&
            change.target.entryId == answer->id) {
            change.retag(answer->revision);
            break;
        }
    }
}

template <typename T>
T decodeData(const QByteArray& answer)
{
    return InputCoding::makeDecoder().decode<InputEnvelope<T>>(answer).data;
}

// An answer whose data may be null (or missing).
std::optional<InputRepository::EntryRevision> decodeEntryRevision(const QByteArray& answer)
{
    JsonTree tree;
    InputDecoder::read(tree, answer);
    const InputJsonReader envelope = InputJsonReader::fromValue(tree.root(), QString());
    return envelope.optional<InputRepository::EntryRevision>(u"data");
}

} // namespace

struct InputRepository::Context
{
    Context(InputSharedStorage storage, RequestSender send, std::shared_ptr<Clock> clock)
        : storage(std::move(storage)), send(std::move(send)), clock(std::move(clock))
    {
        // One thread: the cache changes of this repository happen in the order they were asked for.
        diskQueue.setMaxThreadCount(1);
        diskQueue.setExpiryTimeout(30'000);
    }

    const InputSharedStorage storage;
    const RequestSender send;
    const std::shared_ptr<Clock> clock;
    QThreadPool diskQueue;
};

namespace {

using Context = InputRepository::Context;

// A note on the coroutines below: GCC 12 destroys a temporary of a co_await expression (a lambda, a
// brace-initialised value, or a by-value argument of the awaited call) twice once the call suspends.
// Every awaited task is therefore made as a named local first and awaited after.

// One read-modify-write of the cache under "cache.lock", off the UI thread. The context is held
// until the work is done, so its queue outlives the work.
QCoro::Task<InputCache> updateCache(std::shared_ptr<Context> context, std::function<void(InputCache&)> change)
{
    const auto work = [storage = context->storage, change] { return storage.updateCache(change); };
    auto updating = Background::run(&context->diskQueue, work);
    InputCache written = co_await std::move(updating);
    co_return written;
}

QCoro::Task<InputCache> readSnapshot(InputSharedStorage storage)
{
    const auto work = [storage] { return storage.read<InputCache>(InputCache::fileName).value_or(InputCache()); };
    auto reading = Background::run(work);
    InputCache cache = co_await std::move(reading);
    co_return cache;
}

// Sends one request for the repository's user and reads its answer with `decode`. The sender reads
// it on a background thread and reports a failure of the reading like any failed request.
template <typename T>
QCoro::Task<T> request(std::shared_ptr<Context> context, InputRequest call, T (*decode)(const QByteArray&))
{
    const auto result = std::make_shared<std::optional<T>>();
    call.userId = context->storage.userId();
    call.read = [result, decode](const QByteArray& answer) { result->emplace(decode(answer)); };
    auto sending = context->send(std::move(call));
    const QByteArray answer = co_await std::move(sending);
    if (!*result) {
        // A sender that returned the answer unread: read it here, still off the UI thread.
        const auto work = [answer, decode] { return decode(answer); };
        auto reading = Background::run(work);
        result->emplace(co_await std::move(reading));
    }
    T data = std::move(**result);
    co_return data;
}

// Sends one queued change and applies the service's answer to the cache.
QCoro::Task<void> pushChange(std::shared_ptr<Context> context, InputMutation change)
{
    if (change.target.kind == Kind::preferences) {
        auto sending = request(
            context, {.path = change.path, .method = change.method, .body = change.body, .ifMatch = change.etag},
            &decodeData<PreferencesResource>);
        const PreferencesResource resource = co_await std::move(sending);
        const auto apply = [id = change.id, resource](InputCache& cache) {
            applyPreferencesAnswer(cache, id, resource);
        };
        auto updating = updateCache(context, apply);
        co_await std::move(updating);
    } else if (change.target.kind == Kind::deletion) {
        // A deletion's answer carries nothing the cache needs, but it must be an answer.
        auto sending =
            request(context, {.path = change.path, .method = deleteVerb, .body = change.body, .ifMatch = change.etag},
                    &decodeData<EmptyInputResponse>);
        co_await std::move(sending);
        const auto apply = [change](InputCache& cache) { applyEntryAnswer(cache, change, std::nullopt); };
        auto updating = updateCache(context, apply);
        co_await std::move(updating);
    } else {
        auto sending = request(context,
                               {.path = change.path,
                                .method = change.method,
                                .body = change.body,
                                .ifMatch = change.etag,
                                .idempotencyKey = change.key},
                               &decodeEntryRevision);
        const std::optional<InputRepository::EntryRevision> revision = co_await std::move(sending);
        const auto apply = [change, revision](InputCache& cache) { applyEntryAnswer(cache, change, revision); };
        auto updating = updateCache(context, apply);
        co_await std::move(updating);
    }
}

// Sends the outbox, oldest first, one change at a time, reading it afresh before each change so
// that edits made meanwhile (here or in the other process) are seen.
QCoro::Task<void> push(std::shared_ptr<Context> context)
{
    auto reading = readSnapshot(context->storage);
    InputCache copy = co_await std::move(reading);
    while (!copy.outbox.isEmpty()) {
        const InputMutation change = copy.outbox.first();
        if (change.conflict) {
            break;
        }
        if (change.target.kind == Kind::foreign) {
            qCWarning(lcRepository) << "dropped a queued change that is no request of the repository:" << change.method
                                    << change.path;
            const auto drop = [id = change.id](InputCache& cache) { removeChange(cache, id); };
            auto dropping = updateCache(context, drop);
            co_await std::move(dropping);
            auto rereading = readSnapshot(context->storage);
            copy = co_await std::move(rereading);
            continue;
        }
        auto found = std::make_shared<bool>(false);
        const auto markSubmitted = [id = change.id, found](InputCache& cache) {
            markFirst(cache, id, &InputMutation::submitted, found.get());
        };
        auto marking = updateCache(context, markSubmitted);
        co_await std::move(marking);
        if (*found) {
            std::optional<InputFailure> conflict;
            try {
                auto pushing = pushChange(context, change);
                co_await std::move(pushing);
            } catch (const InputFailure& failure) {
                if (!isConflict(failure)) {
                    throw;
                }
                conflict = failure;
            }
            if (conflict) {
                const auto markConflict = [id = change.id](InputCache& cache) {
                    markFirst(cache, id, &InputMutation::conflict);
                };
                auto markingConflict = updateCache(context, markConflict);
                co_await std::move(markingConflict);
                break;
            }
        }
        auto rereading = readSnapshot(context->storage);
        copy = co_await std::move(rereading);
    }
}

QCoro::Task<PreferencesResource> fetchPreferences(std::shared_ptr<Context> context)
{
    auto sending = request(context, {.path = InputRepository::preferencesPath}, &decodeData<PreferencesResource>);
    PreferencesResource preferences = co_await std::move(sending);
    co_return preferences;
}

// Reads a whole list page by page. A list whose revision moves while it is read is read again from
// its first page, at most maximumListRestarts times.
template <typename Item>
QCoro::Task<QList<Item>> fetchAll(std::shared_ptr<Context> context, QString path, CancellationToken cancel)
{
    QList<Item> items;
    std::optional<QUuid> cursor;
    bool firstPage = true;
    qint64 keptRevision = 0;
    int restarts = 0;
    while (true) {
        cancel.throwIfCancelled();
        QString pagePath = path + QStringLiteral("?limit=%1").arg(InputRepository::pageSize);
        if (cursor) {
            pagePath += QStringLiteral("&cursor=") + UuidText::format(*cursor);
        }
        auto sending = request(context, {.path = pagePath, .cancel = cancel}, &decodeData<InputPage<Item>>);
        InputPage<Item> page = co_await std::move(sending);
        if (!firstPage && page.revision != keptRevision) {
            if (restarts == InputRepository::maximumListRestarts) {
                throw InputFailure(QStringLiteral("INPUT_REVISION_CONFLICT"));
            }
            ++restarts;
            items.clear();
            cursor.reset();
            firstPage = true;
            continue;
        }
        items.append(std::move(page.items));
        if (items.size() > InputRepository::maximumListItems) {
            throw InputFailure(QStringLiteral("INPUT_INVALID_RESPONSE"));
        }
        if (!page.hasMore) {
            co_return items;
        }
        if (!page.lastId || (cursor && *page.lastId == *cursor)) {
            throw InputFailure(QStringLiteral("INPUT_INVALID_RESPONSE"));
        }
        cursor = page.lastId;
        firstPage = false;
        keptRevision = page.revision;
    }
}

// Waits for a task and drops its outcome. The task is awaited in place: it may have been awaited
// before, and then only gives its outcome once more.
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T>& task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

struct Pulled
{
    PreferencesResource preferences;
    QList<DictionaryEntry> dictionary;
    QList<InputSnippet> snippets;
};

// The three reads run at once and are awaited in order; when the one awaited has failed, the others
// are cancelled and awaited before the failure is passed on.
QCoro::Task<Pulled> pull(std::shared_ptr<Context> context)
{
    CancellationSource cancel;
    auto preferencesTask = fetchPreferences(context);
    auto dictionaryTask = fetchAll<DictionaryEntry>(context, InputRepository::dictionaryPath, cancel.token());
    auto snippetsTask = fetchAll<InputSnippet>(context, InputRepository::snippetsPath, cancel.token());
    Pulled pulled;
    std::exception_ptr failure;
    try {
        pulled.preferences = co_await preferencesTask;
        pulled.dictionary = co_await dictionaryTask;
        pulled.snippets = co_await snippetsTask;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A list read stops at once, also while it waits for a page.
        cancel.cancel();
        auto settlingDictionary = settle(dictionaryTask);
        co_await std::move(settlingDictionary);
        auto settlingSnippets = settle(snippetsTask);
        co_await std::move(settlingSnippets);
        std::rethrow_exception(failure);
    }
    co_return pulled;
}

QCoro::Task<InputCache> runSync(std::shared_ptr<Context> context)
{
    auto acquiring = InputFileLease::acquire(context->storage.filePath(InputRepository::syncLockFileName),
                                             InputRepository::syncLockTimeoutSeconds, context->clock);
    const std::unique_ptr<InputFileLease> lease = co_await std::move(acquiring);
    auto pushing = push(context);
    co_await std::move(pushing);
    auto pulling = pull(context);
    const Pulled pulled = co_await std::move(pulling);
    const auto merge = [pulled, now = context->clock->now()](InputCache& cache) {
        InputCacheChanges::mergePull(cache, pulled.preferences, pulled.dictionary, pulled.snippets, now);
    };
    auto merging = updateCache(context, merge);
    InputCache merged = co_await std::move(merging);
    co_return merged;
}

QCoro::Task<InputCache> runDiscardConflictsAndSync(std::shared_ptr<Context> context)
{
    const auto discard = [](InputCache& cache) {
        cache.outbox.removeIf([](const InputMutation& change) { return change.conflict; });
    };
    auto discarding = updateCache(context, discard);
    co_await std::move(discarding);
    auto syncing = runSync(context);
    InputCache synced = co_await std::move(syncing);
    co_return synced;
}

} // namespace

InputRepository::EntryRevision InputRepository::EntryRevision::decode(const InputJsonReader& reader)
{
    return {reader.required<QUuid>(u"id"), reader.required<qint64>(u"revision")};
}

InputRepository::InputRepository(InputSharedStorage storage, RequestSender send, std::shared_ptr<Clock> clock)
    : m_context(std::make_shared<Context>(std::move(storage), std::move(send), std::move(clock)))
{
}

InputRepository::~InputRepository() = default;

const InputSharedStorage& InputRepository::storage() const
{
    return m_context->storage;
}

QCoro::Task<InputCache> InputRepository::snapshot() const
{
    return readSnapshot(m_context->storage);
}

QCoro::Task<InputCache> InputRepository::updatePreferences(InputPreferences preferences)
{
    return updateCache(m_context, [preferences = std::move(preferences)](InputCache& cache) {
        recordPreferences(cache, preferences);
    });
}

QCoro::Task<InputCache> InputRepository::saveDictionaryEntry(DictionaryEntry entry)
{
    return updateCache(m_context,
                       [id = entry.id, revision = entry.revision, body = dictionaryBody(entry)](InputCache& cache) {
                           InputCacheChanges::queueEntrySave(cache, dictionaryPath, id, revision, body);
                       });
}

QCoro::Task<InputCache> InputRepository::saveSnippet(InputSnippet snippet)
{
    return updateCache(m_context,
                       [id = snippet.id, revision = snippet.revision, body = snippetBody(snippet)](InputCache& cache) {
                           InputCacheChanges::queueEntrySave(cache, snippetsPath, id, revision, body);
                       });
}

QCoro::Task<InputCache> InputRepository::deleteEntry(QUuid id, qint64 revision, Collection collection)
{
    return updateCache(m_context, [id, revision, collection](InputCache& cache) {
        InputCacheChanges::queueEntryDeletion(cache, collection, id, revision);
    });
}

QCoro::Task<InputCache> InputRepository::sync()
{
    return runSync(m_context);
}

QCoro::Task<InputCache> InputRepository::discardConflictsAndSync()
{
    return runDiscardConflictsAndSync(m_context);
}

void InputCacheChanges::replay(const InputMutation& change, InputCache& cache)
{
    const InputMutation::Target& target = change.target;
    switch (target.kind) {
    case Kind::foreign:
        return;
    case Kind::preferences:
        if (change.body) {
            const QJsonObject body = parseObject(*change.body);
            QJsonObject current = codedPreferences(cache.preferences.preferences);
            for (auto it = body.begin(); it != body.end(); ++it) {
                current.insert(it.key(), it.value());
            }
            cache.preferences.preferences = InputCoding::makeDecoder().decodeValue<InputPreferences>(current);
        }
        return;
    case Kind::deletion:
        if (target.collection == Collection::dictionary) {
            removeEntries(cache.dictionary, *target.entryId);
        } else {
            removeEntries(cache.snippets, *target.entryId);
        }
        return;
    case Kind::creation:
    case Kind::edit:
        if (change.body) {
            if (target.collection == Collection::dictionary) {
                applyEntry(cache.dictionary, *change.body);
            } else {
                applyEntry(cache.snippets, *change.body);
            }
        }
        return;
    }
}

void InputCacheChanges::mergePull(InputCache& cache, const PreferencesResource& preferences,
                                  const QList<DictionaryEntry>& dictionary, const QList<InputSnippet>& snippets,
                                  const QDateTime& now)
{
    cache.preferences = preferences;
    cache.dictionary = dictionary;
    cache.snippets = snippets;
    for (const InputMutation& change : std::as_const(cache.outbox)) {
        replay(change, cache);
    }
    cache.lastSynced = now;
}

void InputCacheChanges::queueEntrySave(InputCache& cache, const QString& collectionPath, const QUuid& id,
                                       qint64 revision, const QByteArray& body)
{
    const Collection collection =
        collectionPath == InputRepository::snippetsPath ? Collection::snippets : Collection::dictionary;
    for (const InputMutation& queued : std::as_const(cache.outbox)) {
        if (isChangeOfEntry(queued, collection, id) || queued.key == id) {
            throw InputFailure(QStringLiteral("INPUT_EDIT_PENDING"));
        }
    }
    cache.outbox.append(revision != 0 ? InputMutation::entryEdit(collection, id, revision, body)
                                      : InputMutation::entryCreation(collection, id, body));
    replay(cache.outbox.last(), cache);
}

void InputCacheChanges::queueEntryDeletion(InputCache& cache, InputRepository::Collection collection, const QUuid& id,
                                           qint64 revision)
{
    if (revision != 0) {
        cache.outbox.removeIf(
            [&](const InputMutation& change) { return isChangeOfEntry(change, collection, id) && !change.submitted; });
        cache.outbox.append(InputMutation::entryDeletion(collection, id, revision));
    } else {
        const auto creation = std::find_if(cache.outbox.cbegin(), cache.outbox.cend(),
                                           [&](const InputMutation& change) { return change.key == id; });
        if (creation != cache.outbox.cend() && creation->submitted) {
            // The service may have made the entry already; revision 1 is what a creation gives it.
            cache.outbox.append(InputMutation::entryDeletion(collection, id, 1));
        } else {
            cache.outbox.removeIf([&](const InputMutation& change) { return change.key == id; });
        }
    }
    if (collection == InputRepository::Collection::dictionary) {
        removeEntries(cache.dictionary, id);
    } else {
        removeEntries(cache.snippets, id);
    }
}
