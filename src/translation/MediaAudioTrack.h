#pragma once

#include "translation/MediaInfo.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One audio track of a media file as the player and the media views see it.
struct MediaAudioTrack
{
    // The stream index in the file.
    int id = -1;
    // The track's place among the file's audio tracks, counted from 0: the player's audio-track number.
    int audioTrackNumber = 0;
    QString displayName;
    // Whether the track can be selected at all.
    bool isPlayable = false;
    // The playback engine cannot play this track's codec itself; a companion file is made for it.
    bool needsPlaybackAudioConversion = false;

    // The engine track id of this track: the id at the track's ordinal in the list of the engine's
    // ids that belong to the file itself. None when the engine does not list that many yet.
    std::optional<std::int32_t> playbackTrackID(const QList<std::int32_t>& engineTrackIDs,
                                                const std::vector<MediaAudioTrack>& tracks) const;

    // The codecs (FFmpeg names) that the playback engine of this system cannot play. Empty on Debian,
    // whose libvlc decodes every audio codec that FFmpeg does.
    static QSet<QString> codecsNeedingConversion();

    // One track per audio stream of the file, in the file's order.
    static std::vector<MediaAudioTrack> tracks(const MediaInfo& info,
                                               const QSet<QString>& needingConversion = codecsNeedingConversion());

    friend bool operator==(const MediaAudioTrack&, const MediaAudioTrack&) = default;
};
