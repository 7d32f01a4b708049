#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure of local media playback, thrown by the media player, the media reader and the media
// session. Its description is a user text in the current locale.
class MediaPlaybackError : public std::exception
{
public:
    enum class Kind
    {
        unreadable,
        audioTrack,
        unsupportedVideo,
    };

    explicit MediaPlaybackError(Kind kind) : kind(kind) {}

    Kind kind;

    // "Unable to open this media file.", "Could not select the audio track." or "This video encoding
    // is not supported.", in the current locale.
    QString description() const;
    const char* what() const noexcept override;

    friend bool operator==(const MediaPlaybackError& a, const MediaPlaybackError& b) { return a.kind == b.kind; }

private:
    mutable std::string m_what;
};
