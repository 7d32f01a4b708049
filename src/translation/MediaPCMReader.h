#pragma once

#include "core/CancellationToken.h"

#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QThreadPool;

// Hands out a media file's audio for the translation stream: one second at a time, as 16 kHz mono
// 16-bit PCM (32000 bytes a second), from a chosen audio stream and start position. It lives on the
// UI thread, where its calls run one at a time between their waits; the decoding runs on the media
// decoding thread, one piece after another, and the calls await it. That one thread serves every
// reader of the process and stays: each start of the translation stream makes a new reader, and a
// thread made and joined for each would cost more than the first second of decoding.
//
// Every close (and every open, which closes first) takes a new generation; a call that was waiting
// under an older one fails with CancellationError and leaves the reader alone. The state lives in a
// context shared with the waiting calls, so the reader may go away while one of them waits.
class MediaPCMReader
{
public:
    static constexpr double chunkLength = 1.0;

    // Decodes on `worker` when one is given (it must outlive the work queued on it), else on the media
    // decoding thread.
    explicit MediaPCMReader(QThreadPool* worker = nullptr);
    // Closes: a piece in progress gives up at its next packet, without being waited for.
    ~MediaPCMReader();
    MediaPCMReader(const MediaPCMReader&) = delete;
    MediaPCMReader& operator=(const MediaPCMReader&) = delete;

    // Closes, then opens a local file at `position` seconds, reading `streamIndex` (the file's
    // default audio stream when none). Returns the media's duration in seconds. Throws
    // MediaPlaybackError::unreadable for a URL that is not a local file or a position that is not a
    // finite number of at least 0, before anything is read; the media kit's error when the file
    // cannot be read; MediaPlaybackError::audioTrack for a duration that is not a positive finite
    // number, a stream the file does not have or one that cannot be decoded; CancellationError when
    // the reader was closed or reopened meanwhile or `cancellation` was cancelled.
    QCoro::Task<double> open(QUrl url, std::optional<int> streamIndex, double position,
                             CancellationToken cancellation = {});
    // The next second of PCM, and the position moved past it; none when the reader is not open or
    // the audio has ended. Throws the media kit's error (the position stays) and CancellationError as
    // open does.
    QCoro::Task<std::optional<QByteArray>> nextChunk(CancellationToken cancellation = {});
    // Abandons any opening and any piece in progress and returns to the initial state.
    void close();

    // The open file; none when closed.
    std::optional<QUrl> url() const;
    std::optional<int> streamIndex() const;
    // Where the next chunk starts, in seconds.
    double position() const;

private:
    struct State;

    // The media decoding thread: one, made on first use and kept for the life of the process.
    static QThreadPool* decodingThread();
    static QCoro::Task<double> opening(std::shared_ptr<State> state, QThreadPool* worker, QUrl url,
                                       std::optional<int> wanted, double position, CancellationToken cancellation);
    static QCoro::Task<std::optional<QByteArray>> reading(std::shared_ptr<State> state, CancellationToken cancellation);

    QThreadPool* m_worker;
    std::shared_ptr<State> m_state;
};
