#include "translation/MediaAudioTrack.h"

#include <QLocale>

std::optional<std::int32_t> MediaAudioTrack::playbackTrackID(const QList<std::int32_t>& engineTrackIDs,
                                                             const std::vector<MediaAudioTrack>& tracks) const
{
    // The engine lists the file's tracks in the file's order, so a track's ordinal among the listed
    // tracks is its place in the engine's list.
    qsizetype ordinal = 0;
    for (const MediaAudioTrack& track : tracks) {
        if (track.id == id) {
            if (ordinal < engineTrackIDs.size()) {
                return engineTrackIDs.at(ordinal);
            }
            return std::nullopt;
        }
        ++ordinal;
    }
    return std::nullopt;
}

QSet<QString> MediaAudioTrack::codecsNeedingConversion()
{
    return {};
}

std::vector<MediaAudioTrack> MediaAudioTrack::tracks(const MediaInfo& info, const QSet<QString>& needingConversion)
{
    std::vector<MediaAudioTrack> tracks;
    int number = 0;
    for (const MediaAudioStream& stream : info.audioStreams) {
        MediaAudioTrack track;
        track.id = stream.index;
        track.audioTrackNumber = number++;
        track.isPlayable = stream.extractable;
        track.needsPlaybackAudioConversion = needingConversion.contains(stream.codecName);
        QString name = stream.title;
        if (name.isEmpty() && !stream.language.isEmpty()) {
            const QLocale locale(stream.language);
            name = locale.language() == QLocale::C ? stream.language : QLocale::languageToString(locale.language());
        }
        if (name.isEmpty()) {
            name = QStringLiteral("%1").arg(number);
        }
        track.displayName = name;
        tracks.push_back(track);
    }
    return tracks;
}
