// Reading 31 one-second chunks of 16 kHz mono PCM, as the translation stream does before it waits
// for playback, from the start and from the middle of a one-hour AAC file: the media reader (its
// open, then 31 chunks, each decoded on its worker and awaited on the event loop) beside a bare
// FFmpeg decode-and-resample of the same span in one pass. Target: at most 1.2 times the bare
// decode's time. The time to the first chunk after a seek is reported as well.
//
// Opening the hour-long file reads megabytes of index into fresh memory each time; on a virtual
// machine each page fault of that costs tens of microseconds, and whether a run faults depends on
// where the allocator last trimmed, which is chance. The benchmark has the allocator keep freed
// memory (for both sides alike), so that it measures decoding rather than page faults. The machine
// is shared, and other work still stretches single repetitions: the ratios are given for the
// fastest repetition, which that disturbs least, and for the median.
//
// The file (stereo 44.1 kHz AAC of a tone and pink noise, made by ffmpeg's lavfi sources) takes a
// minute or two to make; it is kept in the cache home (quibrel-bench/) and reused by later runs.
#include "InterleavedStart.h"
#include "RatioReporter.h"
#include "support/AwaitTask.h"
#include "support/BarePcmDecode.h"
#include "support/MediaFixtures.h"
#include "translation/MediaPCMReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int chunks = 31;
constexpr double middle = 1800;
QString* media = nullptr;

// The same span through the reader; the number of bytes read, or -1.
qint64 readChunks(double from, int count)
{
    MediaPCMReader reader;
    awaitTask(reader.open(QUrl::fromLocalFile(*media), std::nullopt, from));
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<QByteArray> chunk = awaitTask(reader.nextChunk());
        if (!chunk) {
            return -1;
        }
        bytes += chunk->size();
    }
    return bytes;
}

void bare(benchmark::State& state, double from, int count)
{
    for (auto _ : state) {
        const QByteArray pcm = barePcm(*media, 0, from, count);
        if (pcm.size() != qsizetype(count) * 32000) {
            state.SkipWithError("bare decode came short");
            break;
        }
        benchmark::DoNotOptimize(pcm.constData());
    }
}

void reader(benchmark::State& state, double from, int count)
{
    for (auto _ : state) {
        try {
            if (readChunks(from, count) != qint64(count) * 32000) {
                state.SkipWithError("the reader came short");
                break;
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

constexpr auto configure = &timedRepetitions<25>;

// Makes the hour-long file once; its path.
QString hourLongFile()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quibrel-bench");
    const QString path = folder + QStringLiteral("/aac-hour.m4a");
    if (QFileInfo::exists(path)) {
        return path;
    }
    QDir().mkpath(folder);
    const QString partial = path + QStringLiteral(".part.m4a");
    std::printf("Making %s (a minute or two)...\n", qPrintable(path));
    std::fflush(stdout);
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("anoisesrc=color=pink:amplitude=0.1:sample_rate=44100"),
                    QStringLiteral("-filter_complex"), QStringLiteral("[0][1]amix=inputs=2,pan=stereo|c0=c0|c1=c0"),
                    QStringLiteral("-t"), QStringLiteral("3600"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                    QStringLiteral("-b:a"), QStringLiteral("96k"), partial},
                   600000) ||
        !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return {};
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    QCoreApplication app(argc, argv);
    QString path = hourLongFile();
    if (path.isEmpty()) {
        std::fprintf(stderr, "could not make the hour-long AAC file with ffmpeg\n");
        return 1;
    }
    media = &path;

    benchmark::RegisterBenchmark("BareDecodeFromStart", bare, 0.0, chunks)->Apply(configure);
    benchmark::RegisterBenchmark("MediaPCMReaderFromStart", reader, 0.0, chunks)->Apply(configure);
    benchmark::RegisterBenchmark("BareDecodeFromMiddle", bare, middle, chunks)->Apply(configure);
    benchmark::RegisterBenchmark("MediaPCMReaderFromMiddle", reader, middle, chunks)->Apply(configure);
    benchmark::RegisterBenchmark("BareFirstSecondAfterSeek", bare, middle, 1)->Apply(configure);
    benchmark::RegisterBenchmark("MediaPCMReaderFirstChunkAfterSeek", reader, middle, 1)->Apply(configure);

    initializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMilliseconds for %d one-second chunks of a one-hour AAC file (fastest and median repetition):\n",
                chunks);
    const auto compare = [&](const char* bareName, const char* readerName, bool judged) {
        const auto bareMin = reporter.time(bareName, "min");
        const auto readerMin = reporter.time(readerName, "min");
        const auto bareMedian = reporter.time(bareName);
        const auto readerMedian = reporter.time(readerName);
        if (!bareMin || !readerMin || !bareMedian || !readerMedian) {
            return;
        }
        const double ratio = *readerMin / *bareMin;
        std::printf("  %-34s %8.2f %8.2f\n  %-34s %8.2f %8.2f   %.3f x bare (median %.3f x)", bareName, *bareMin,
                    *bareMedian, readerName, *readerMin, *readerMedian, ratio, *readerMedian / *bareMedian);
        if (judged) {
            std::printf(" (target at most 1.2: %s)", ratio <= 1.2 ? "met" : "NOT met");
        }
        std::printf("\n");
    };
    compare("BareDecodeFromStart", "MediaPCMReaderFromStart", true);
    compare("BareDecodeFromMiddle", "MediaPCMReaderFromMiddle", true);
    compare("BareFirstSecondAfterSeek", "MediaPCMReaderFirstChunkAfterSeek", false);
    benchmark::Shutdown();
    return 0;
}
