// The offline cache's two hot paths: merging a pull into a cache whose outbox is full, and one local
// edit (read the cache, change it, write both files atomically). A local edit of a 500-entry
// dictionary should cost at most 3 ms of CPU, and at most twice what Qt's JSON parser and writer
// alone spend on the same file; the ratio is printed after the table. The edit and that floor run
// five times each and the medians are compared: the machine may be shared, and one run of either
// can be slowed by what else runs.
#include "core/Clock.h"
#include "core/InputEncoder.h"
#include "store/InputCache.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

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
        InputCacheChanges::queueEntrySave(cache, InputRepository::dictionaryPath, entry.id, entry.revision, body);
    }
    for (int n = 0; n < 30; ++n) {
        const QUuid id = QUuid::createUuid();
        const QByteArray body = QStringLiteral(R"({"id":"%1","term":"new %2","language_tag":"en","spoken_forms":[]})")
                                    .arg(id.toString(QUuid::WithoutBraces).toUpper())
                                    .arg(n)
                                    .toUtf8();
        InputCacheChanges::queueEntrySave(cache, InputRepository::dictionaryPath, id, 0, body);
    }
    for (int n = 0; n < 20; ++n) {
        InputCacheChanges::queueEntryDeletion(cache, InputRepository::Collection::dictionary, listed[100 + n].id, 3);
    }
    for (int n = 0; n < 10; ++n) {
        cache.outbox.append(
            InputMutation::preferencesChange(QStringLiteral(R"({"custom_prompt":"prompt %1"})").arg(n).toUtf8(), 1));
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
        InputCacheChanges::mergePull(cache, PreferencesResource(), pulled, {}, now);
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
            [&](InputCache& cache) { InputCacheChanges::mergePull(cache, PreferencesResource(), pulled, {}, now); }));
    }
}
BENCHMARK(mergePullWithFiles)->Unit(benchmark::kMillisecond);

// The cache a local edit starts from: `entries` listed dictionary entries and a few queued changes.
InputCache editBase(int entries)
{
    InputCache base;
    base.dictionary = serviceDictionary(entries);
    for (int n = 0; n < 10; ++n) {
        InputCacheChanges::queueEntryDeletion(base, InputRepository::Collection::snippets, QUuid::createUuid(), 2);
    }
    return base;
}

// A new dictionary entry saved into a cache of as many entries as the argument says, as the
// repository's edit does it, in a store under `base`.
void runLocalEdit(benchmark::State& state, const QString& base)
{
    QTemporaryDir dir(base + QStringLiteral("/repository-bench-XXXXXX"));
    const InputSharedStorage storage(userId, dir.path(), *Clock::system());
    const InputCache start = editBase(static_cast<int>(state.range(0)));
    storage.write(start, InputCache::fileName);
    qsizetype queued = start.outbox.size();
    for (auto _ : state) {
        if (queued == InputCache::maximumQueuedChanges) {
            state.PauseTiming();
            storage.write(start, InputCache::fileName);
            queued = start.outbox.size();
            state.ResumeTiming();
        }
        const QUuid id = QUuid::createUuid();
        const QByteArray body = QStringLiteral(R"({"id":"%1","term":"word","language_tag":"en","spoken_forms":[]})")
                                    .arg(id.toString(QUuid::WithoutBraces).toUpper())
                                    .toUtf8();
        benchmark::DoNotOptimize(storage.updateCache([&](InputCache& cache) {
            InputCacheChanges::queueEntrySave(cache, InputRepository::dictionaryPath, id, 0, body);
        }));
        ++queued;
    }
}

// The edit's own work: in a memory file system (when the machine has /dev/shm) a flush costs
// nothing, so the CPU column is the reading, JSON and writing of the files and nothing of the disk.
void localEdit(benchmark::State& state)
{
    runLocalEdit(state,
                 QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath());
}
BENCHMARK(localEdit)->Arg(0)->Arg(100)->Arg(500)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The same on the disk of the temporary directory: the CPU column then also holds the kernel's work
// for the two flushes, which depends on the file system.
void localEditOnDisk(benchmark::State& state)
{
    runLocalEdit(state, QDir::tempPath());
}
BENCHMARK(localEditOnDisk)->Arg(0)->Arg(100)->Arg(500)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The floor under a local edit: Qt's parser and writer alone, on the bytes of the same "cache.json"
// (halfway through the edits above), with no records, no checks and no files.
void bareParseAndSerialise(benchmark::State& state)
{
    InputCache cache = editBase(static_cast<int>(state.range(0)));
    for (int n = 0; n < 45; ++n) {
        const QUuid id = QUuid::createUuid();
        InputCacheChanges::queueEntrySave(
            cache, InputRepository::dictionaryPath, id, 0,
            QStringLiteral(R"({"id":"%1","term":"word","language_tag":"en","spoken_forms":[]})")
                .arg(id.toString(QUuid::WithoutBraces).toUpper())
                .toUtf8());
    }
    const QByteArray file = InputCoding::makeEncoder().encode(cache);
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(file);
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(bareParseAndSerialise)->Arg(0)->Arg(100)->Arg(500)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The cache's text as the store writes it, straight from the records, beside the way through Qt's
// JSON values and writer that gives the same bytes.
void writeCacheText(benchmark::State& state)
{
    const InputCache cache = editBase(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(InputCoding::makeEncoder().encode(cache));
    }
}
BENCHMARK(writeCacheText)->Arg(500)->Unit(benchmark::kMillisecond);

void writeCacheThroughQtValues(benchmark::State& state)
{
    const InputCache cache = editBase(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(InputEncoder::serialize(InputCoding::makeEncoder().encodeValue(cache)));
    }
}
BENCHMARK(writeCacheThroughQtValues)->Arg(500)->Unit(benchmark::kMillisecond);

// Prints the table as usual and keeps each benchmark's CPU time per iteration for the ratios: the
// median of its repetitions, or its one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_cpu[name] = run.GetAdjustedCPUTime();
                m_median.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_median.contains(name)) {
                m_cpu[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const char* name : {"localEdit", "localEditOnDisk"}) {
            for (const char* entries : {"0", "100", "500"}) {
                const auto edit = m_cpu.find(std::string(name) + "/" + entries);
                const auto floor = m_cpu.find(std::string("bareParseAndSerialise/") + entries);
                if (edit == m_cpu.end() || floor == m_cpu.end() || floor->second <= 0) {
                    continue;
                }
                std::printf("%s at %s entries: %.3f ms CPU, bare parse and serialise %.3f ms, ratio %.2fx\n", name,
                            entries, edit->second, floor->second, edit->second / floor->second);
            }
        }
    }

private:
    std::map<std::string, double> m_cpu;
    std::set<std::string> m_median;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
