/*
 * Turns the kind of a playback failure into a localized text, which what() hands out as a C
 * string.
 */
#include "translation/MediaPlaybackError.h"

#include "core/TranslationTexts.h"

QString MediaPlaybackError::description() const
{
    switch (kind) {
    case Kind::unreadable:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Unable to open this media file."));
    case Kind::audioTrack:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Could not select the audio track."));
    case Kind::unsupportedVideo:
        return TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "This video encoding is not supported."));
    }
    return {};
}

const char* MediaPlaybackError::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive the call; the next what()
    // replaces it.
    m_what = description().toStdString();
    return m_what.c_str();
}
