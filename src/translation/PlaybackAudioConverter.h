#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Makes a companion audio file for a track the playback engine cannot play: the track's audio
// decoded and written losslessly as FLAC (same rate, at most 8 channels) into a folder of the
// caller's, owner-only (0600).
class PlaybackAudioConverter
{
public:
    PlaybackAudioConverter() = delete;

    // Runs off the UI thread; returns the new file's path. Throws MediaPlaybackError::audioTrack when
    // the stream cannot be read or written (no file is left then).
    static QCoro::Task<QString> prepare(QString mediaFile, int streamIndex, QString folder);
    // The same, blocking.
    static QString convert(const QString& mediaFile, int streamIndex, const QString& folder);
};
