#include "translation/MediaPCMReader.h"

#include "core/CancellationError.h"
#include "support/AwaitTask.h"
#include "support/BarePcmDecode.h"
#include "support/MediaFixtures.h"
#include "translation/AudioExtractor.h"
#include "translation/MediaPlaybackError.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int bytesPerSecond = 32000;

class MediaPCMReaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        // Stream 1: a 440 Hz tone in AAC (the default); stream 2: an 880 Hz tone in Opus.
        video = folder->filePath(QStringLiteral("two tones.mkv"));
        ASSERT_TRUE(makeTwoToneVideo(video, 15));
        // Video only.
        silent = folder->filePath(QStringLiteral("silent.mp4"));
        ASSERT_TRUE(runFfmpeg({QStringLiteral("-i"), video, QStringLiteral("-map"), QStringLiteral("0:v"),
                               QStringLiteral("-c"), QStringLiteral("copy"), silent}));
        // Sound that begins 2 s into the file.
        late = folder->filePath(QStringLiteral("late.mkv"));
        ASSERT_TRUE(runFfmpeg({QStringLiteral("-i"), video, QStringLiteral("-itsoffset"), QStringLiteral("2"),
                               QStringLiteral("-i"), video, QStringLiteral("-map"), QStringLiteral("0:v"),
                               QStringLiteral("-map"), QStringLiteral("1:a:0"), QStringLiteral("-c"),
                               QStringLiteral("copy"), QStringLiteral("-t"), QStringLiteral("6"), late}));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString video;
    static inline QString silent;
    static inline QString late;
};

// A worker thread that a test holds up, so that calls are surely waiting for it while the test
// steps in.
class HeldWorker
{
public:
    HeldWorker() { pool.setMaxThreadCount(1); }
    ~HeldWorker() { release(); }

    void hold()
    {
        held = true;
        pool.start([this] { gate.acquire(); });
    }
    // Lets the worker go and waits until it has done everything queued meanwhile.
    void release()
    {
        if (held) {
            held = false;
            gate.release();
        }
        pool.waitForDone();
    }

    QThreadPool pool;

private:
    QSemaphore gate;
    bool held = false;
};

// The samples of two PCM pieces agree once one is shifted by at most `slack` samples: the same
// stretch of the same sound.
bool sameSound(const QByteArray& a, const QByteArray& b, int slack)
{
    const qsizetype count = std::min(a.size(), b.size()) / 2 - 2 * slack;
    for (int shift = -slack; shift <= slack; ++shift) {
        double product = 0;
        double energyA = 0;
        double energyB = 0;
        for (qsizetype i = slack; i < count; ++i) {
            const double x = qFromLittleEndian<qint16>(a.constData() + 2 * i);
            const double y = qFromLittleEndian<qint16>(b.constData() + 2 * (i + shift));
            product += x * y;
            energyA += x * x;
            energyB += y * y;
        }
        if (energyA > 0 && energyB > 0 && product / std::sqrt(energyA * energyB) > 0.99) {
            return true;
        }
    }
    return false;
}

TEST_F(MediaPCMReaderTest, OpensTheDefaultStreamOrTheOneAskedFor)
{
    MediaPCMReader reader;
    EXPECT_NEAR(awaitTask(reader.open(url(video), std::nullopt, 0)), 15.0, 0.1);
    EXPECT_EQ(reader.streamIndex(), 1);
    EXPECT_EQ(reader.url(), url(video));

    EXPECT_NEAR(awaitTask(reader.open(url(video), 2, -0.0)), 15.0, 0.1);
    EXPECT_EQ(reader.streamIndex(), 2);
    const std::optional<QByteArray> chunk = awaitTask(reader.nextChunk());
    ASSERT_TRUE(chunk);
    // The Opus stream, not the default one: the 880 Hz tone.
    EXPECT_TRUE(sameSound(*chunk, barePcm(video, 2, 0, 1), 0));
    EXPECT_FALSE(sameSound(*chunk, barePcm(video, 1, 0, 1), 20));
}

struct Refusal
{
    const char* name;
    const char* file; // "video", "silent", "missing" or a URL
    std::optional<int> streamIndex;
    double position;
    MediaPlaybackError::Kind kind;
    // Refused before anything is read: the task has ended when open returns.
    bool atOnce;
};

class MediaPCMReaderRefusalTest : public MediaPCMReaderTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(MediaPCMReaderRefusalTest, LeavesTheReaderClosed)
{
    const Refusal& refusal = GetParam();
    const QString file = QString::fromUtf8(refusal.file);
    QUrl target = file == u"video"     ? url(video)
                  : file == u"silent"  ? url(silent)
                  : file == u"missing" ? url(folder->filePath(QStringLiteral("missing.mkv")))
                                       : QUrl(file);
    MediaPCMReader reader;
    // Open first, so that a refused open is seen to close what was open.
    awaitTask(reader.open(url(video), std::nullopt, 3));
    QCoro::Task<double> opening = reader.open(target, refusal.streamIndex, refusal.position);
    if (refusal.atOnce) {
        EXPECT_TRUE(opening.isReady());
    }
    try {
        awaitTask(std::move(opening));
        ADD_FAILURE() << "opened";
    } catch (const MediaPlaybackError& error) {
        EXPECT_EQ(error.kind, refusal.kind);
        EXPECT_EQ(error.description(), refusal.kind == MediaPlaybackError::Kind::unreadable
                                           ? QStringLiteral("Unable to open this media file.")
                                           : QStringLiteral("Could not select the audio track."));
    }
    EXPECT_EQ(reader.url(), std::nullopt);
    EXPECT_EQ(reader.position(), 0);
    EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
using enum MediaPlaybackError::Kind;

INSTANTIATE_TEST_SUITE_P(
    Opens, MediaPCMReaderRefusalTest,
    ::testing::Values(Refusal{"noSuchStream", "video", 7, 0, audioTrack, false},
                      Refusal{"videoStream", "video", 0, 0, audioTrack, false},
                      Refusal{"noAudio", "silent", std::nullopt, 0, audioTrack, false},
                      Refusal{"missingFile", "missing", std::nullopt, 0, unreadable, false},
                      Refusal{"negativePosition", "video", std::nullopt, -1, unreadable, true},
                      Refusal{"infinitePosition", "video", std::nullopt, infinity, unreadable, true},
                      Refusal{"positionNotANumber", "video", 1, notANumber, unreadable, true},
                      Refusal{"notAFile", "https://127.0.0.1:9/film.mkv", std::nullopt, 0, unreadable, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaPCMReaderTest, NothingToReadBeforeOpenOrAfterClose)
{
    MediaPCMReader reader;
    EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
    awaitTask(reader.open(url(video), std::nullopt, 0));
    reader.close();
    EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
    EXPECT_EQ(reader.position(), 0);
}

TEST_F(MediaPCMReaderTest, AChunkAfterASeekIsOneSecondFromThere)
{
    MediaPCMReader reader;
    awaitTask(reader.open(url(video), std::nullopt, 12.0));
    const std::optional<QByteArray> chunk = awaitTask(reader.nextChunk());
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->size(), bytesPerSecond);
    EXPECT_EQ(reader.position(), 13.0);
    // The sound of 12.0 s, give or take the container's millisecond timestamps (8 samples).
    const QByteArray whole = barePcm(video, 1);
    EXPECT_TRUE(sameSound(*chunk, whole.mid(12 * bytesPerSecond, bytesPerSecond), 10));

    const std::optional<QByteArray> following = awaitTask(reader.nextChunk());
    ASSERT_TRUE(following);
    EXPECT_EQ(following->size(), bytesPerSecond);
    EXPECT_EQ(reader.position(), 14.0);
    EXPECT_TRUE(sameSound(*following, whole.mid(13 * bytesPerSecond, bytesPerSecond), 10));
}

class MediaPCMReaderStreamTest : public MediaPCMReaderTest, public ::testing::WithParamInterface<int>
{
};

// Read on from where each chunk ended, the chunks are the stream's whole decode, cut in seconds:
// nothing lost or doubled between chunks, and the decoder's and resampler's tails at the end.
TEST_P(MediaPCMReaderStreamTest, ChunksFromTheStartMakeTheWholeStream)
{
    MediaPCMReader reader;
    awaitTask(reader.open(url(video), GetParam(), 0));
    QByteArray all;
    std::vector<qsizetype> sizes;
    while (const std::optional<QByteArray> chunk = awaitTask(reader.nextChunk())) {
        ASSERT_FALSE(chunk->isEmpty());
        all += *chunk;
        sizes.push_back(chunk->size());
        ASSERT_LT(sizes.size(), 20u);
    }
    const QByteArray whole = barePcm(video, GetParam());
    ASSERT_GT(whole.size(), 14 * bytesPerSecond);
    EXPECT_TRUE(all == whole) << all.size() << " bytes read, " << whole.size() << " decoded";
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i], bytesPerSecond) << i;
    }
    // The end stays the end.
    const double end = reader.position();
    EXPECT_NEAR(end, 15.0, 0.1);
    EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
    EXPECT_EQ(reader.position(), end);
}

INSTANTIATE_TEST_SUITE_P(Streams, MediaPCMReaderStreamTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "aac" : "opus"; });

// Chunks are placed by the stream's timestamps: audio that begins 2 s into the file comes as from 2 s.
TEST_F(MediaPCMReaderTest, AudioThatBeginsLaterIsPlacedWhereItBegins)
{
    MediaPCMReader reader;
    awaitTask(reader.open(url(late), std::nullopt, 0));
    const std::optional<QByteArray> first = awaitTask(reader.nextChunk());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), bytesPerSecond);
    // (The file's clock starts with its first video frame, 21 ms in.)
    EXPECT_NEAR(reader.position(), 3.0, 0.05);
}

TEST_F(MediaPCMReaderTest, PiecesReportTheSpanTheyCover)
{
    AudioExtractor extractor(AudioFormat::pcm16kMono);
    awaitTask(extractor.mediaInfo(video));
    const AudioChunk last = awaitTask(extractor.extractAudioChunk(video, 14.5, 1.0, 1));
    EXPECT_EQ(last.startTime, 14.5);
    EXPECT_GT(last.duration, 0.4);
    EXPECT_LT(last.duration, 0.6);
    EXPECT_EQ(last.data.size(), std::llround(last.duration * bytesPerSecond));
    const AudioChunk end = awaitTask(extractor.extractAudioChunk(video, last.startTime + last.duration, 1.0, 1));
    EXPECT_TRUE(end.data.isEmpty());
    EXPECT_EQ(end.startTime, last.startTime + last.duration);
    EXPECT_EQ(end.duration, 0);
    // Back to the start: a seek, and the first second again (a decoder that starts after a seek
    // may round a little differently from one that starts at the beginning).
    const AudioChunk again = awaitTask(extractor.extractAudioChunk(video, 0, 1.0, 1));
    EXPECT_EQ(again.startTime, 0);
    EXPECT_EQ(again.data.size(), bytesPerSecond);
    EXPECT_TRUE(sameSound(again.data, barePcm(video, 1, 0, 1), 0));
}

TEST_F(MediaPCMReaderTest, ACancelledExtractorRefusesItsWork)
{
    HeldWorker worker;
    AudioExtractor extractor(AudioFormat::pcm16kMono, &worker.pool);
    worker.hold();
    QCoro::Task<AudioChunk> extracting = extractor.extractAudioChunk(video, 0, 15, 1);
    extractor.cancel();
    worker.release();
    EXPECT_THROW(awaitTask(std::move(extracting)), CancellationError);
    EXPECT_THROW(awaitTask(extractor.extractAudioChunk(video, 0, 1, 1)), CancellationError);
}

enum class Interruption
{
    close,
    reopen,
    cancelToken,
};

class MediaPCMReaderInterruptionTest : public MediaPCMReaderTest, public ::testing::WithParamInterface<Interruption>
{
};

// A chunk request that another call overtakes is discarded with a cancellation; the reader is left
// as that call made it.
TEST_P(MediaPCMReaderInterruptionTest, DiscardsTheChunkInProgress)
{
    HeldWorker worker;
    MediaPCMReader reader(&worker.pool);
    awaitTask(reader.open(url(video), std::nullopt, 4.0));
    CancellationSource cancellation;
    worker.hold();
    QCoro::Task<std::optional<QByteArray>> pending = reader.nextChunk(cancellation.token());
    std::optional<QCoro::Task<double>> reopening;
    switch (GetParam()) {
    case Interruption::close:
        reader.close();
        break;
    case Interruption::reopen:
        reopening.emplace(reader.open(url(video), 2, 9.0));
        break;
    case Interruption::cancelToken:
        cancellation.cancel();
        break;
    }
    worker.release();
    EXPECT_THROW(awaitTask(std::move(pending)), CancellationError);
    switch (GetParam()) {
    case Interruption::close:
        EXPECT_EQ(reader.position(), 0);
        EXPECT_EQ(reader.url(), std::nullopt);
        EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
        break;
    case Interruption::reopen:
        awaitTask(std::move(*reopening));
        EXPECT_EQ(reader.position(), 9.0);
        EXPECT_EQ(awaitTask(reader.nextChunk())->size(), bytesPerSecond);
        EXPECT_EQ(reader.position(), 10.0);
        break;
    case Interruption::cancelToken:
        // The position stays, and the next chunk is the one that was discarded.
        EXPECT_EQ(reader.position(), 4.0);
        EXPECT_EQ(awaitTask(reader.nextChunk())->size(), bytesPerSecond);
        EXPECT_EQ(reader.position(), 5.0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, MediaPCMReaderInterruptionTest,
                         ::testing::Values(Interruption::close, Interruption::reopen, Interruption::cancelToken),
                         [](const auto& info) {
                             switch (info.param) {
                             case Interruption::close:
                                 return "close";
                             case Interruption::reopen:
                                 return "reopen";
                             case Interruption::cancelToken:
                                 return "cancelToken";
                             }
                             return "";
                         });

TEST_F(MediaPCMReaderTest, ACloseDuringOpenCancelsIt)
{
    HeldWorker worker;
    MediaPCMReader reader(&worker.pool);
    worker.hold();
    QCoro::Task<double> opening = reader.open(url(video), std::nullopt, 0);
    reader.close();
    worker.release();
    EXPECT_THROW(awaitTask(std::move(opening)), CancellationError);
    EXPECT_EQ(reader.url(), std::nullopt);
    EXPECT_EQ(awaitTask(reader.nextChunk()), std::nullopt);
}

} // namespace
