#include "HelperProcess.h"
#include "RepositoryFixture.h"

#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QJsonArray>

using namespace std::chrono_literals;
using Reply = FakeService::Reply;

namespace {

QByteArray envelope(const QJsonValue& data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

QJsonObject preferencesResource(qint64 revision, const QString& prompt = QString())
{
    PreferencesResource resource;
    resource.revision = revision;
    resource.preferences.customPrompt = prompt;
    return InputCoding::makeEncoder().encodeValue(resource).toObject();
}

QJsonObject serviceEntry(const QUuid& id, const QString& term, qint64 revision)
{
    return {{QStringLiteral("id"), uuidText(id)},
            {QStringLiteral("term"), term},
            {QStringLiteral("language_tag"), QStringLiteral("en")},
            {QStringLiteral("spoken_forms"), QJsonArray()},
            {QStringLiteral("revision"), revision}};
}

Reply page(const QJsonArray& items, bool hasMore, std::optional<QUuid> lastId, qint64 revision = 1)
{
    QJsonObject data{{QStringLiteral("items"), items},
                     {QStringLiteral("has_more"), hasMore},
                     {QStringLiteral("revision"), revision}};
    if (lastId) {
        data.insert(QStringLiteral("last_id"), uuidText(*lastId));
    }
    return Reply::json(envelope(data));
}

Reply failure(int status, const char* code)
{
    return Reply::json(QByteArray("{\"code\":\"") + code + "\"}", status);
}

class RepositorySyncTest : public RepositoryTest
{
protected:
    RepositorySyncTest()
    {
        service.on("GET", QStringLiteral("/v1/input-preferences"),
                   Reply::json(envelope(preferencesResource(3, QStringLiteral("from the service")))));
        service.on("GET", QStringLiteral("/v1/input-dictionary"), page({}, false, std::nullopt));
        service.on("GET", QStringLiteral("/v1/input-snippets"), page({}, false, std::nullopt));
    }

    InputCache sync() { return awaitTask(repository.sync()); }

    // The requests other than the pull's reads, in order.
    QList<FakeService::Request> pushed() const
    {
        QList<FakeService::Request> all = service.requests();
        all.removeIf([](const FakeService::Request& r) { return r.method == "GET"; });
        return all;
    }

    QList<FakeService::Request> requestsTo(const QString& path) const
    {
        QList<FakeService::Request> all = service.requests();
        all.removeIf([&](const FakeService::Request& r) { return r.path != path; });
        return all;
    }

    void queue(const QList<InputMutation>& changes)
    {
        storage.updateCache([&](InputCache& cache) { cache.outbox.append(changes); });
    }

    static InputMutation preferencesChange(const QString& prompt, qint64 revision = 1)
    {
        InputMutation change;
        change.path = InputRepository::preferencesPath;
        change.method = QStringLiteral("PATCH");
        change.body = QByteArray("{\"custom_prompt\":\"") + prompt.toUtf8() + "\"}";
        change.etag = QStringLiteral("\"prefs-%1\"").arg(revision);
        return change;
    }
};

TEST_F(RepositorySyncTest, AnEmptyOutboxMakesOnlyTheThreeReadsAndStampsTheSync)
{
    const InputCache cache = sync();

    const QList<FakeService::Request> requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    QStringList seen;
    for (const FakeService::Request& r : requests) {
        seen.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path + QLatin1Char('?') + r.query);
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_FALSE(r.hasHeader("If-Match") || r.hasHeader("Idempotency-Key"));
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("GET /v1/input-dictionary?limit=100"),
                                 QStringLiteral("GET /v1/input-preferences?"),
                                 QStringLiteral("GET /v1/input-snippets?limit=100")}));
    EXPECT_EQ(cache.lastSynced, clock->now());
    EXPECT_EQ(cache.preferences.revision, 3);
    EXPECT_EQ(cache.preferences.preferences.customPrompt, QStringLiteral("from the service"));
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->lastSynced, clock->now());
    EXPECT_EQ(fileBytes(InputCache::preferencesFileName), InputCoding::makeEncoder().encode(cache.preferences));
}

TEST_F(RepositorySyncTest, ThePullReplacesTheListsAndLaysQueuedEditsOverThem)
{
    const QUuid kept = QUuid::createUuid();
    const QUuid edited = QUuid::createUuid();
    InputCache seeded;
    seeded.dictionary = {DictionaryEntry{QUuid::createUuid(), QStringLiteral("gone"), QStringLiteral("en"), {}, 4}};
    store(seeded);
    service.on("GET", QStringLiteral("/v1/input-dictionary"),
               page({serviceEntry(kept, QStringLiteral("kept"), 2), serviceEntry(edited, QStringLiteral("old"), 6)},
                    false, std::nullopt));
    InputMutation conflicted;
    conflicted.path = QStringLiteral("input-dictionary/") + uuidText(edited);
    conflicted.method = QStringLiteral("PATCH");
    conflicted.body = QJsonDocument(serviceEntry(edited, QStringLiteral("mine"), 0)).toJson(QJsonDocument::Compact);
    conflicted.etag = QStringLiteral("\"entry-5\"");
    conflicted.submitted = conflicted.conflict = true;
    queue({conflicted, preferencesChange(QStringLiteral("queued"))});

    const InputCache cache = sync();

    EXPECT_TRUE(pushed().isEmpty()) << "nothing is sent past a conflicted change";
    ASSERT_EQ(cache.dictionary.size(), 2);
    EXPECT_EQ(cache.dictionary[0].term, QStringLiteral("kept"));
    EXPECT_EQ(cache.dictionary[1].term, QStringLiteral("mine"));
    EXPECT_EQ(cache.dictionary[1].revision, 6) << "the queued edit keeps the service's revision";
    EXPECT_EQ(cache.preferences.preferences.customPrompt, QStringLiteral("queued"));
    EXPECT_EQ(cache.preferences.revision, 3);
    EXPECT_EQ(cache.outbox.size(), 2);
    EXPECT_TRUE(cache.lastSynced);
}

TEST_F(RepositorySyncTest, AStaleChangeIsMarkedAsAConflictHoldsBackTheRestAndThePullStillRuns)
{
    queue({preferencesChange(QStringLiteral("first")), preferencesChange(QStringLiteral("second"))});
    service.on("PATCH", QStringLiteral("/v1/input-preferences"), failure(412, "INPUT_REVISION_CONFLICT"));

    const InputCache cache = sync();

    ASSERT_EQ(pushed().size(), 1);
    EXPECT_EQ(pushed()[0].body, QByteArray(R"({"custom_prompt":"first"})"));
    EXPECT_EQ(pushed()[0].header("If-Match"), "\"prefs-1\"");
    ASSERT_EQ(cache.outbox.size(), 2);
    EXPECT_TRUE(cache.outbox[0].conflict && cache.outbox[0].submitted);
    EXPECT_FALSE(cache.outbox[1].conflict || cache.outbox[1].submitted);
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/input-preferences")).size(), 2) << "the change and the read";
    EXPECT_EQ(cache.preferences.preferences.customPrompt, QStringLiteral("second"));
    EXPECT_TRUE(cache.lastSynced);

    // A second sync sends nothing while the conflict is first.
    sync();
    EXPECT_EQ(pushed().size(), 1);
}

TEST_F(RepositorySyncTest, AFailedSendEndsTheSyncAndTheNextSyncResendsWithTheSameKey)
{
    const QDateTime before = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    storage.updateCache([&](InputCache& cache) { cache.lastSynced = before; });
    DictionaryEntry word;
    word.term = QStringLiteral("Quibrel");
    awaitTask(repository.saveDictionaryEntry(word));
    service.enqueue("POST", QStringLiteral("/v1/input-dictionary"), failure(500, "INPUT_INTERNAL"));
    service.on(
        "POST", QStringLiteral("/v1/input-dictionary"),
        Reply::json(envelope(QJsonObject{{QStringLiteral("id"), uuidText(word.id)}, {QStringLiteral("revision"), 1}})));

    try {
        sync();
        FAIL() << "the sync succeeded";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.status, 500);
        EXPECT_EQ(failure.code, QStringLiteral("INPUT_INTERNAL"));
    }
    EXPECT_EQ(service.requestCount(), 1) << "nothing is pulled";
    ASSERT_EQ(stored()->outbox.size(), 1);
    EXPECT_TRUE(stored()->outbox[0].submitted);
    EXPECT_FALSE(stored()->outbox[0].conflict);
    EXPECT_EQ(stored()->lastSynced, before);

    const InputCache cache = sync();
    ASSERT_EQ(pushed().size(), 2);
    EXPECT_EQ(pushed()[0].header("Idempotency-Key"), uuidText(word.id).toLatin1());
    EXPECT_EQ(pushed()[1].header("Idempotency-Key"), uuidText(word.id).toLatin1());
    EXPECT_EQ(pushed()[1].body, pushed()[0].body);
    EXPECT_FALSE(pushed()[1].hasHeader("If-Match"));
    EXPECT_TRUE(cache.outbox.isEmpty());
    EXPECT_EQ(cache.lastSynced, clock->now());
}

TEST_F(RepositorySyncTest, AnsweredPreferencesTagTheNextPreferencesChange)
{
    queue({preferencesChange(QStringLiteral("first")), preferencesChange(QStringLiteral("second"), 2)});
    service.enqueue("PATCH", QStringLiteral("/v1/input-preferences"),
                    Reply::json(envelope(preferencesResource(7, QStringLiteral("first")))));
    service.enqueue("PATCH", QStringLiteral("/v1/input-preferences"),
                    Reply::json(envelope(preferencesResource(8, QStringLiteral("second")))));

    const InputCache cache = sync();

    ASSERT_EQ(pushed().size(), 2);
    EXPECT_EQ(pushed()[0].header("If-Match"), "\"prefs-1\"");
    EXPECT_EQ(pushed()[1].header("If-Match"), "\"prefs-7\"");
    EXPECT_EQ(pushed()[1].body, QByteArray(R"({"custom_prompt":"second"})"));
    EXPECT_TRUE(cache.outbox.isEmpty());
}

struct AnswerCase
{
    const char* name;
    qint64 answeredRevision;
    const char* deletionTag; // what the queued deletion is sent with
};

class EntryAnswerTest : public RepositorySyncTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(EntryAnswerTest, AnAnswerOneRevisionOnTagsTheNextChangeOfTheEntry)
{
    InputSnippet text;
    text.trigger = QStringLiteral("addr");
    awaitTask(repository.saveSnippet(text));
    InputMutation deletion;
    deletion.path = QStringLiteral("input-snippets/") + uuidText(text.id);
    deletion.method = QStringLiteral("DELETE");
    // As the keyboard's process queues it, tagged before the creation was answered.
    deletion.etag = QStringLiteral("\"entry-0\"");
    queue({deletion});
    service.on("POST", QStringLiteral("/v1/input-snippets"),
               Reply::json(envelope(QJsonObject{{QStringLiteral("id"), uuidText(text.id)},
                                                {QStringLiteral("revision"), GetParam().answeredRevision}})));
    service.on("DELETE", QStringLiteral("/v1/input-snippets/") + uuidText(text.id),
               Reply::json(envelope(QJsonObject())));

    const InputCache cache = sync();

    ASSERT_EQ(pushed().size(), 2);
    EXPECT_EQ(pushed()[1].method, "DELETE");
    EXPECT_EQ(pushed()[1].header("If-Match"), GetParam().deletionTag);
    EXPECT_FALSE(pushed()[1].hasHeader("Idempotency-Key"));
    EXPECT_TRUE(cache.outbox.isEmpty()) << "the deletion's empty answer removes it";
}

INSTANTIATE_TEST_SUITE_P(Answers, EntryAnswerTest,
                         ::testing::Values(AnswerCase{"expectedRevision", 1, "\"entry-1\""},
                                           AnswerCase{"otherRevision", 2, "\"entry-0\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepositorySyncTest, AnEditAnsweredOneRevisionOnRetagsTheNextEditAndANullAnswerTouchesNothing)
{
    const QUuid id = QUuid::createUuid();
    InputMutation edit;
    edit.path = QStringLiteral("input-dictionary/") + uuidText(id);
    edit.method = QStringLiteral("PATCH");
    edit.body = QJsonDocument(serviceEntry(id, QStringLiteral("a"), 0)).toJson(QJsonDocument::Compact);
    edit.etag = QStringLiteral("\"entry-3\"");
    InputMutation second = edit;
    second.id = QUuid::createUuid();
    InputMutation third = edit;
    third.id = QUuid::createUuid();
    queue({edit, second, third});
    const QString servicePath = QStringLiteral("/v1/") + edit.path;
    service.enqueue(
        "PATCH", servicePath,
        Reply::json(envelope(QJsonObject{{QStringLiteral("id"), uuidText(id)}, {QStringLiteral("revision"), 4}})));
    service.enqueue("PATCH", servicePath, Reply::json(envelope(QJsonValue::Null)));
    service.enqueue("PATCH", servicePath, Reply::json(envelope(QJsonValue::Null)));

    sync();

    ASSERT_EQ(pushed().size(), 3);
    EXPECT_EQ(pushed()[0].header("If-Match"), "\"entry-3\"");
    EXPECT_EQ(pushed()[1].header("If-Match"), "\"entry-4\"");
    EXPECT_EQ(pushed()[2].header("If-Match"), "\"entry-3\"");
}

struct PagingCase
{
    const char* name;
    int fullPages;       // pages of 100 items before the last one
    int lastPageItems;   // items of the last page (has_more false)
    const char* failure; // expected failure code, or empty
};

class PagingTest : public RepositorySyncTest, public ::testing::WithParamInterface<PagingCase>
{
};

TEST_P(PagingTest, ListsAreReadAHundredAtATimeUpToFiveHundredItems)
{
    const PagingCase c = GetParam();
    QList<QUuid> lastIds;
    for (int p = 0; p <= c.fullPages; ++p) {
        const bool last = p == c.fullPages;
        QJsonArray items;
        for (int i = 0; i < (last ? c.lastPageItems : 100); ++i) {
            const QUuid id = QUuid::createUuid();
            items.append(serviceEntry(id, QStringLiteral("t%1-%2").arg(p).arg(i), 1));
            if (i == 99) {
                lastIds.append(id);
            }
        }
        service.enqueue("GET", QStringLiteral("/v1/input-dictionary"),
                        page(items, !last, last ? std::nullopt : std::optional<QUuid>(lastIds.last())));
    }

    if (*c.failure) {
        EXPECT_EQ(failureCode([&] { sync(); }), QString::fromLatin1(c.failure));
        EXPECT_FALSE(stored()) << "nothing is merged";
        return;
    }
    const InputCache cache = sync();
    EXPECT_EQ(cache.dictionary.size(), c.fullPages * 100 + c.lastPageItems);
    const QList<FakeService::Request> reads = requestsTo(QStringLiteral("/v1/input-dictionary"));
    ASSERT_EQ(reads.size(), c.fullPages + 1);
    EXPECT_EQ(reads[0].query, QStringLiteral("limit=100"));
    for (int p = 1; p < reads.size(); ++p) {
        EXPECT_EQ(reads[p].query, QStringLiteral("limit=100&cursor=") + uuidText(lastIds[p - 1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PagingTest,
                         ::testing::Values(PagingCase{"fiveFullPagesAndAnEmptyOne", 5, 0, ""},
                                           PagingCase{"twoPagesAndAHalf", 2, 50, ""},
                                           PagingCase{"anItemBeyondFiveHundred", 5, 1, "INPUT_INVALID_RESPONSE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepositorySyncTest, APageThatPromisesMoreWithoutAUsableCursorIsAnInvalidResponse)
{
    const QUuid first = QUuid::createUuid();
    service.enqueue("GET", QStringLiteral("/v1/input-snippets"), page({}, true, std::nullopt));
    EXPECT_EQ(failureCode([&] { sync(); }), QStringLiteral("INPUT_INVALID_RESPONSE"));

    service.enqueue("GET", QStringLiteral("/v1/input-snippets"), page({}, true, first));
    service.enqueue("GET", QStringLiteral("/v1/input-snippets"), page({}, true, first));
    EXPECT_EQ(failureCode([&] { sync(); }), QStringLiteral("INPUT_INVALID_RESPONSE"));
    EXPECT_FALSE(stored());
}

TEST_F(RepositorySyncTest, AListThatChangesWhileReadIsReadAgainAndAThirdChangeIsAConflict)
{
    const QUuid cursor = QUuid::createUuid();
    const QJsonArray one{serviceEntry(cursor, QStringLiteral("one"), 1)};
    // First page at revision 1, second at 2: read again; then 2, 3: again; then 3, 3: done.
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page(one, true, cursor, 1));
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page({}, false, std::nullopt, 2));
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page(one, true, cursor, 2));
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page({}, false, std::nullopt, 3));
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page(one, true, cursor, 3));
    service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page({}, false, std::nullopt, 3));
    EXPECT_EQ(sync().dictionary.size(), 1);
    QStringList queries;
    for (const FakeService::Request& r : requestsTo(QStringLiteral("/v1/input-dictionary"))) {
        queries.append(r.query);
    }
    const QString next = QStringLiteral("limit=100&cursor=") + uuidText(cursor);
    EXPECT_EQ(queries, (QStringList{QStringLiteral("limit=100"), next, QStringLiteral("limit=100"), next,
                                    QStringLiteral("limit=100"), next}));

    for (int revision = 1; revision <= 3; ++revision) {
        service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page(one, true, cursor, revision));
        service.enqueue("GET", QStringLiteral("/v1/input-dictionary"), page({}, false, std::nullopt, revision + 10));
    }
    EXPECT_EQ(failureCode([&] { sync(); }), QStringLiteral("INPUT_REVISION_CONFLICT"));
}

TEST_F(RepositorySyncTest, AFailedPreferencesReadCancelsTheListReadsAndMergesNothing)
{
    const QDateTime before = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    storage.updateCache([&](InputCache& cache) { cache.lastSynced = before; });
    const QByteArray cacheBefore = fileBytes(InputCache::fileName);
    const QUuid cursor = QUuid::createUuid();
    service.on("GET", QStringLiteral("/v1/input-preferences"), failure(503, "INPUT_UNAVAILABLE"));
    // Both lists would have another page: the cancelled reads never ask for it.
    Reply slowPage = page({}, true, cursor);
    slowPage.delay = 300ms;
    service.on("GET", QStringLiteral("/v1/input-dictionary"), slowPage);
    service.on("GET", QStringLiteral("/v1/input-snippets"), slowPage);

    try {
        sync();
        FAIL() << "the sync succeeded";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.status, 503);
    }
    // A read may be cancelled before its first request even leaves; none asks for a second page.
    EXPECT_LE(requestsTo(QStringLiteral("/v1/input-dictionary")).size(), 1);
    EXPECT_LE(requestsTo(QStringLiteral("/v1/input-snippets")).size(), 1);
    EXPECT_EQ(fileBytes(InputCache::fileName), cacheBefore);
}

TEST_F(RepositorySyncTest, AFailedPreferencesReadCancelsListReadsThatAreStillWaitingForTheService)
{
    service.on("GET", QStringLiteral("/v1/input-preferences"), failure(503, "INPUT_UNAVAILABLE"));
    service.on("GET", QStringLiteral("/v1/input-dictionary"), Reply::withEnding(Reply::Ending::Hang));
    service.on("GET", QStringLiteral("/v1/input-snippets"), Reply::withEnding(Reply::Ending::Hang));

    QElapsedTimer elapsed;
    elapsed.start();
    try {
        sync();
        FAIL() << "the sync succeeded";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.status, 503);
    }
    // Not after the silent requests time out (a minute): they are cancelled.
    EXPECT_LT(elapsed.elapsed(), 10'000);
    EXPECT_LE(requestsTo(QStringLiteral("/v1/input-dictionary")).size(), 1);
    EXPECT_LE(requestsTo(QStringLiteral("/v1/input-snippets")).size(), 1);
    // Nothing was merged: the cache was never written.
    EXPECT_FALSE(stored().has_value());
}

TEST_F(RepositorySyncTest, ASyncLockHeldByAnotherProcessTimesOutAfterThreeSecondsWithoutARequest)
{
    HelperProcess holder(
        {QStringLiteral("hold-lock"), path(InputRepository::syncLockFileName), QStringLiteral("20000")});
    ASSERT_TRUE(holder.waitForLine("locked"));
    queue({preferencesChange(QStringLiteral("waiting"))});

    std::optional<QString> code;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await repository.sync();
            code = QString();
        } catch (const InputFailure& failure) {
            code = codeOf(failure);
        }
    };
    auto task = run();
    clock->advance(2950ms);
    EXPECT_FALSE(code) << "still trying before the deadline";
    clock->advance(50ms);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, QStringLiteral("INPUT_LOCK_TIMEOUT"));
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_FALSE(stored()->outbox[0].submitted);
}

TEST_F(RepositorySyncTest, DiscardingConflictsDropsOnlyConflictedChangesAndSyncs)
{
    InputMutation conflicted = preferencesChange(QStringLiteral("stale"));
    conflicted.submitted = conflicted.conflict = true;
    queue({conflicted, preferencesChange(QStringLiteral("next"))});
    service.on("PATCH", QStringLiteral("/v1/input-preferences"), Reply::json(envelope(preferencesResource(4))));

    const InputCache cache = awaitTask(repository.discardConflictsAndSync());

    ASSERT_EQ(pushed().size(), 1);
    EXPECT_EQ(pushed()[0].body, QByteArray(R"({"custom_prompt":"next"})"));
    EXPECT_TRUE(cache.outbox.isEmpty());
    EXPECT_TRUE(cache.lastSynced);

    // With nothing conflicted the outbox stays as it is and an ordinary sync follows.
    queue({preferencesChange(QStringLiteral("later"))});
    service.enqueue("PATCH", QStringLiteral("/v1/input-preferences"), failure(503, "INPUT_UNAVAILABLE"));
    EXPECT_THROW(awaitTask(repository.discardConflictsAndSync()), InputFailure);
    ASSERT_EQ(stored()->outbox.size(), 1);
    EXPECT_TRUE(stored()->outbox[0].submitted);
}

TEST_F(RepositorySyncTest, AnEditMadeWhileASyncWaitsForTheServiceIsSentByTheSameSync)
{
    queue({preferencesChange(QStringLiteral("first"))});
    Reply slow = Reply::json(envelope(preferencesResource(2, QStringLiteral("first"))));
    slow.delay = 200ms;
    service.on("PATCH", QStringLiteral("/v1/input-preferences"), slow);
    DictionaryEntry word;
    word.term = QStringLiteral("Quibrel");
    service.on(
        "POST", QStringLiteral("/v1/input-dictionary"),
        Reply::json(envelope(QJsonObject{{QStringLiteral("id"), uuidText(word.id)}, {QStringLiteral("revision"), 1}})));

    auto syncing = repository.sync();
    ASSERT_TRUE(service.waitForRequests(1));
    const InputCache edited = awaitTask(repository.saveDictionaryEntry(word));
    EXPECT_EQ(edited.outbox.size(), 2) << "the edit does not wait for the sync";
    const InputCache cache = awaitTask(std::move(syncing));

    ASSERT_EQ(pushed().size(), 2);
    EXPECT_EQ(pushed()[1].path, QStringLiteral("/v1/input-dictionary"));
    EXPECT_TRUE(cache.outbox.isEmpty());
}

TEST_F(RepositorySyncTest, ASyncOutlivesTheRepositoryThatStartedIt)
{
    queue({preferencesChange(QStringLiteral("sent"))});
    service.on("PATCH", QStringLiteral("/v1/input-preferences"), Reply::json(envelope(preferencesResource(2))));
    auto own = std::make_unique<InputRepository>(storage, serviceSender(service, transport), clock);
    auto task = own->sync();
    own.reset();
    const InputCache cache = awaitTask(std::move(task));
    EXPECT_TRUE(cache.outbox.isEmpty());
    EXPECT_EQ(cache.lastSynced, clock->now());
}

struct ForeignCase
{
    const char* name;
    const char* path;
    const char* method;
    const char* etag = nullptr;
};

class ForeignChangeTest : public RepositorySyncTest, public ::testing::WithParamInterface<ForeignCase>
{
};

// The outbox is a file another process can write, and its requests carry the user's token.
TEST_P(ForeignChangeTest, AQueuedRequestTheRepositoryNeverMakesIsDroppedUnsent)
{
    InputMutation foreign;
    foreign.path = QString::fromLatin1(GetParam().path);
    foreign.method = QString::fromLatin1(GetParam().method);
    foreign.body = QByteArray(R"({"password":"hunter2"})");
    if (GetParam().etag) {
        foreign.etag = QString::fromLatin1(GetParam().etag);
    }
    queue({foreign, preferencesChange(QStringLiteral("mine"))});
    service.on("PATCH", QStringLiteral("/v1/input-preferences"), Reply::json(envelope(preferencesResource(2))));
    LogCapture log;

    const InputCache cache = sync();

    ASSERT_EQ(pushed().size(), 1);
    EXPECT_EQ(pushed()[0].path, QStringLiteral("/v1/input-preferences"));
    for (const FakeService::Request& r : service.requests()) {
        EXPECT_FALSE(r.path.contains(QLatin1String("identity")) || r.body.contains("hunter2"));
    }
    EXPECT_TRUE(cache.outbox.isEmpty());
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.input.repository"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings[0].contains(QLatin1String("hunter2")));
}

INSTANTIATE_TEST_SUITE_P(
    Foreign, ForeignChangeTest,
    ::testing::Values(ForeignCase{"pathEscapingTheCollection", "input-dictionary/../identity/login", "POST"},
                      ForeignCase{"otherEndpoint", "identity/login", "POST"},
                      ForeignCase{"readMethod", "input-dictionary", "GET"},
                      ForeignCase{"lowerCaseMethod", "input-preferences", "patch"},
                      ForeignCase{"trailingNewline", "input-snippets\n", "POST"},
                      ForeignCase{"queryInPath", "input-snippets?limit=1", "POST"},
                      ForeignCase{"notAnId", "input-snippets/5E1B0C2A", "DELETE"},
                      ForeignCase{"lowerCaseId", "input-snippets/5e1b0c2a-3d4e-4f50-8a6b-7c8d9e0f1a2b", "DELETE"},
                      ForeignCase{"deletionOfThePreferences", "input-preferences", "DELETE"},
                      ForeignCase{"preferencesWithAnId", "input-preferences/5E1B0C2A-3D4E-4F50-8A6B-7C8D9E0F1A2B",
                                  "PATCH"},
                      ForeignCase{"replacingACollection", "input-dictionary", "PATCH"},
                      ForeignCase{"creationUnderAnId", "input-dictionary/5E1B0C2A-3D4E-4F50-8A6B-7C8D9E0F1A2B", "POST"},
                      // A tag no request may carry would be refused at every sync and hold up the outbox for good.
                      ForeignCase{"lineBreakInTheTag", "input-snippets/5E1B0C2A-3D4E-4F50-8A6B-7C8D9E0F1A2B", "PATCH",
                                  "\"3\"\r\nAuthorization: Bearer x"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
