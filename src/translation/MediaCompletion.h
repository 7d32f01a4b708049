#pragma once

// The two end conditions of a media session, both false when it starts: the player reached the end
// of the file, and the service reported that the translation task finished. The session is
// finished only when both are true.
struct MediaCompletion
{
    bool playbackEnded = false;
    bool translationEnded = false;

    friend bool operator==(const MediaCompletion&, const MediaCompletion&) = default;
};
