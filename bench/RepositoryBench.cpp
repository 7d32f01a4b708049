// The offline cache's two hot paths: merging a pull into a cache whose outbox is full, and one local
// edit (read the cache, change it, write both files atomically). A local edit should stay under 5 ms.
#include "core/Clock.h"
#include "store/InputCache.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QUuid userId = QUuid::fromString(QStringLiteral("{0b6f1c2a-3d4e-4f50-8a6b-7c8d9e0f1a2b}"));

QList<DictionaryEntry> serviceDictionary(int count)
{
    QList<DictionaryEntry> entries;
    for (int n = 0; n < count; ++n) {
        DictionaryEntry entry;
        entry.term = QStringLiteral("term %1").arg(n);
        entry.languageTag = QStringLiteral("en");
        entry.spokenForms = {QStringLiteral("spoken %1").arg(n), QStringLiteral("said %1").arg(n)};
        entry.revision = 3;
        entries.append(entry);
    }
    return entries;
}

// A full outbox: edits of listed entries, new entries, deletions and preference changes.
InputCache cacheWithFullOutbox(const QList<DictionaryEntry>& listed)
{
    InputCache cache;
    cache.dictionary = listed;
    for (int n = 0; n < 40; ++n) {
        const DictionaryEntry entry = listed[n];
        const QByteArray body =
            QStringLiteral(R"({"id":"%1","term":"edited %2","language_tag":"en","spoken_forms":[]})")
                .arg(entry.id.toString(QUuid::WithoutBraces).toUpper())
                .arg(n)
                .toUtf8();
        InputRepository::queueEntrySave(cache, InputRepository::dictionaryPath, entry.id, entry.revision, body);
    }
    for (int n = 0; n < 30; ++n) {
        const QUuid id = QUuid::createUuid();
        const QByteArray body = QStringLiteral(R"({"id":"%1","term":"new %2","language_tag":"en","spoken_forms":[]})")
                                    .arg(id.toString(QUuid::WithoutBraces).toUpper())
                                    .arg(n)
                                    .toUtf8();
        InputRepository::queueEntrySave(cache, InputRepository::dictionaryPath, id, 0, body);
    }
    for (int n = 0; n < 20; ++n) {
        InputRepository::queueEntryDeletion(cache, InputRepository::Collection::dictionary, listed[100 + n].id, 3);
    }
    for (int n = 0; n < 10; ++n) {
        InputMutation change;
        change.path = InputRepository::preferencesPath;
        change.method = QStringLiteral("PATCH");
        change.body = QStringLiteral(R"({"custom_prompt":"prompt %1"})").arg(n).toUtf8();
        change.etag = QStringLiteral("\"prefs-1\"");
        cache.outbox.append(change);
    }
    return cache;
}

void mergePullInMemory(benchmark::State& state)
{
    const QList<DictionaryEntry> pulled = serviceDictionary(500);
    const InputCache queued = cacheWithFullOutbox(pulled);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        InputCache cache = queued;
        InputRepository::mergePull(cache, PreferencesResource(), pulled, {}, now);
        benchmark::DoNotOptimize(cache);
    }
}
BENCHMARK(mergePullInMemory)->Unit(benchmark::kMillisecond);

// The merge as a sync makes it: one read-modify-write of the files under "cache.lock".
void mergePullWithFiles(benchmark::State& state)
{
    QTemporaryDir dir;
    const InputSharedStorage storage(userId, dir.path(), *Clock::system());
    const QList<DictionaryEntry> pulled = serviceDictionary(500);
    storage.write(cacheWithFullOutbox(pulled), InputCache::fileName);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage.updateCache(
            [&](InputCache& cache) { InputRepository::mergePull(cache, PreferencesResource(), pulled, {}, now); }));
    }
}
BENCHMARK(mergePullWithFiles)->Unit(benchmark::kMillisecond);

// A new dictionary entry saved into a cache of as many entries as the argument says, as the
// repository's edit does it. The CPU column leaves out the waits for the disk (two flushes).
void localEdit(benchmark::State& state)
{
    QTemporaryDir dir;
    const InputSharedStorage storage(userId, dir.path(), *Clock::system());
    InputCache base;
    base.dictionary = serviceDictionary(static_cast<int>(state.range(0)));
    storage.write(base, InputCache::fileName);
    int queued = 0;
    for (auto _ : state) {
        if (queued == InputCache::maximumQueuedChanges) {
            state.PauseTiming();
            storage.write(base, InputCache::fileName);
            queued = 0;
            state.ResumeTiming();
        }
        const QUuid id = QUuid::createUuid();
        const QByteArray body = QStringLiteral(R"({"id":"%1","term":"word","language_tag":"en","spoken_forms":[]})")
                                    .arg(id.toString(QUuid::WithoutBraces).toUpper())
                                    .toUtf8();
        benchmark::DoNotOptimize(storage.updateCache([&](InputCache& cache) {
            InputRepository::queueEntrySave(cache, InputRepository::dictionaryPath, id, 0, body);
        }));
        ++queued;
    }
}
BENCHMARK(localEdit)->Arg(0)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
