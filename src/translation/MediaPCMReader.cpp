/*
 * Reads a local media file as consecutive pieces of PCM. An opening makes a new extractor, reads
 * the file's information and picks the audio stream; each read then starts at the stored position
 * and moves it to where the piece ended. Both run as static coroutines on the shared state and
 * never touch the reader itself. They note the generation before they wait and compare it
 * afterwards, so a call that was overtaken throws instead of writing into the newer state.
 */
#include "translation/MediaPCMReader.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "translation/AudioExtractor.h"
#include "translation/MediaPlaybackError.h"

#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cmath>

struct MediaPCMReader::State
{
    std::unique_ptr<AudioExtractor> extractor;
    std::optional<QUrl> url;
    std::optional<int> streamIndex;
    double position = 0;
    QUuid generation = QUuid::createUuid();

    void close()
    {
        // Renewed before the extractor is cancelled, so a call that wakes up because of the
        // cancelling already finds itself stale.
        generation = QUuid::createUuid();
        if (extractor) {
            extractor->cancel();
            extractor.reset();
        }
        url.reset();
        streamIndex.reset();
        position = 0;
    }
};

QThreadPool* MediaPCMReader::decodingThread()
{
    // Idle between media sessions, its thread goes after a minute and comes back when needed.
    static QThreadPool* const pool = Background::makePool(1, 60'000);
    return pool;
}

MediaPCMReader::MediaPCMReader(QThreadPool* worker)
    : m_worker(worker ? worker : decodingThread()), m_state(std::make_shared<State>())
{
}

MediaPCMReader::~MediaPCMReader()
{
    m_state->close();
}

void MediaPCMReader::close()
{
    m_state->close();
}

std::optional<QUrl> MediaPCMReader::url() const
{
    return m_state->url;
}

std::optional<int> MediaPCMReader::streamIndex() const
{
    return m_state->streamIndex;
}

double MediaPCMReader::position() const
{
    return m_state->position;
}

QCoro::Task<double> MediaPCMReader::open(QUrl url, std::optional<int> streamIndex, double position,
                                         CancellationToken cancellation)
{
    return opening(m_state, m_worker, std::move(url), streamIndex, position, std::move(cancellation));
}

QCoro::Task<std::optional<QByteArray>> MediaPCMReader::nextChunk(CancellationToken cancellation)
{
    return reading(m_state, std::move(cancellation));
}

QCoro::Task<double> MediaPCMReader::opening(std::shared_ptr<State> state, QThreadPool* worker, QUrl url,
                                            std::optional<int> wanted, double position, CancellationToken cancellation)
{
    // Closing comes before the checks, so a rejected URL or position still drops the file that was
    // open.
    state->close();
    // -0 counts as 0.
    if (!url.isLocalFile() || !std::isfinite(position) || position < 0) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
    }
    // Taken after close() has renewed it; an earlier value would never match after the wait.
    const QUuid token = state->generation;
    state->extractor = std::make_unique<AudioExtractor>(AudioFormat::pcm16kMono, worker);
    auto reading = state->extractor->mediaInfo(url.toLocalFile());
    const MediaInfo info = co_await reading;
    if (state->generation != token || cancellation.isCancelled()) {
        throw CancellationError();
    }

    // A file without audio gives -1 and an empty list: the search finds nothing and the check
    // below throws.
    const int index = wanted.value_or(info.defaultAudioStreamIndex);
    const auto chosen = std::find_if(info.audioStreams.begin(), info.audioStreams.end(),
                                     [index](const MediaAudioStream& stream) { return stream.index == index; });
    if (!std::isfinite(info.duration) || info.duration <= 0 || chosen == info.audioStreams.end() ||
        !chosen->extractable) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
    }
    // Set only after the checks, so a failed opening leaves no URL and later reads return nothing.
    state->url = url;
    state->streamIndex = chosen->index;
    state->position = position;
    co_return info.duration;
}

QCoro::Task<std::optional<QByteArray>> MediaPCMReader::reading(std::shared_ptr<State> state,
                                                               CancellationToken cancellation)
{
    // While an opening waits, the extractor exists but the URL does not, so a read at that time
    // returns nothing.
    if (!state->extractor || !state->url) {
        co_return std::nullopt;
    }
    const QUuid token = state->generation;
    // The position moves only after the wait, so one read has to end before the next begins. A
    // piece that starts at 4.0 and lasts 0.6 leaves it at 4.6, not 5.0.
    auto extracting = state->extractor->extractAudioChunk(state->url->toLocalFile(), state->position, chunkLength,
                                                          *state->streamIndex);
    const AudioChunk chunk = co_await extracting;
    if (state->generation != token || cancellation.isCancelled()) {
        throw CancellationError();
    }
    // Where the piece really ended, so an empty last piece moves the position too.
    state->position = chunk.startTime + chunk.duration;
    if (chunk.data.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chunk.data;
}
