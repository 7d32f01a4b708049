#pragma once

#include "translation/AudioChunk.h"
#include "translation/AudioFormat.h"
#include "translation/MediaInfo.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;
struct AVFormatContext;
struct AVIOInterruptCB;

// Reads local media files with FFmpeg. Only plain files are opened, and only through the demuxers of
// ordinary audio and video containers: playlists, segment lists (hls, concat) and image sequences
// could make FFmpeg open other files or network addresses named inside them.
//
// An extractor object hands out a file's audio piece by piece. Its demuxer, decoder and resampler
// stay open from one piece to the next, so reading on from where the last piece ended costs only
// the decoding; a piece that starts anywhere else seeks first. Once a piece is handed out, the worker
// decodes the next two, so that reading on finds them ready and takes them without a trip to the
// worker. The decoding state is shared with the work on the worker thread, so the object may go away
// while a piece is being extracted.
class AudioExtractor
{
public:
    // Works on `worker` (the shared background pool when none), which must outlive the work.
    explicit AudioExtractor(AudioFormat outputFormat, QThreadPool* worker = nullptr);
    // Abandons any work in progress.
    ~AudioExtractor();
    AudioExtractor(const AudioExtractor&) = delete;
    AudioExtractor& operator=(const AudioExtractor&) = delete;

    // The media information of a file, read on the worker; the file stays open for the pieces that
    // follow. Throws MediaPlaybackError::unreadable as getMediaInfo does.
    QCoro::Task<MediaInfo> mediaInfo(QString file);
    // The audio of one stream from `startTime` for `duration` seconds, in the output format, read on
    // the worker. Pieces are cut by the stream's timestamps: the piece reports the span it really
    // covers, which starts later when the audio does and is shorter (empty once the audio has ended)
    // at the end. Throws MediaPlaybackError::unreadable when the file cannot be opened or read,
    // MediaPlaybackError::audioTrack when the stream is no audio or cannot be decoded, and
    // CancellationError once the extractor is cancelled.
    QCoro::Task<AudioChunk> extractAudioChunk(QString file, double startTime, double duration, int audioStreamIndex);
    // Abandons the work in progress, also a blocking read inside FFmpeg; the extractor refuses any
    // further work with CancellationError.
    void cancel();

    // The media information of a file, read off the UI thread. Throws MediaPlaybackError::unreadable
    // when the file cannot be opened or is not an allowed container.
    static QCoro::Task<MediaInfo> getMediaInfo(QString file);
    // The same, blocking: never on the UI thread.
    static MediaInfo readMediaInfo(const QString& file);

    // The demuxers that may open a file (FFmpeg's short names).
    static const char* allowedDemuxers();

    // Opens a file with the protocol and demuxer allow-lists and reads its stream information;
    // nullptr when that fails. The caller closes it with avformat_close_input. An interrupt callback,
    // when given, can abandon the opening and every later read.
    static AVFormatContext* openInput(const QString& file, const AVIOInterruptCB* interrupt = nullptr);

private:
    struct Decoding;

    static QCoro::Task<AudioChunk> extracting(std::shared_ptr<Decoding> decoding, QThreadPool* worker, QString file,
                                              double startTime, double duration, int audioStreamIndex);

    std::shared_ptr<Decoding> m_decoding;
    QThreadPool* m_worker;
};
