#pragma once

#include "translation/MediaInfo.h"

#include <QString>
#include <qcoro/qcorotask.h>

struct AVFormatContext;

// Reads local media files with FFmpeg. Only plain files are opened, and only through the demuxers of
// ordinary audio and video containers: playlists, segment lists (hls, concat) and image sequences
// could make FFmpeg open other files or network addresses named inside them.
class AudioExtractor
{
public:
    AudioExtractor() = delete;

    // The media information of a file, read off the UI thread. Throws MediaPlaybackError::unreadable
    // when the file cannot be opened or is not an allowed container.
    static QCoro::Task<MediaInfo> getMediaInfo(QString file);
    // The same, blocking: never on the UI thread.
    static MediaInfo readMediaInfo(const QString& file);

    // The demuxers that may open a file (FFmpeg's short names).
    static const char* allowedDemuxers();

    // Opens a file with the protocol and demuxer allow-lists and reads its stream information;
    // nullptr when that fails. The caller closes it with avformat_close_input.
    static AVFormatContext* openInput(const QString& file);
};
