#pragma once

#include <QString>

#include <optional>

// The writing direction of a transcript text, from its own dominant language rather than from the
// interface's: an Arabic or Hebrew line reads right to left inside a left-to-right window and the
// other way round. The language is the detector's guess ("iw" read as "he"); without one, the
// majority of the strongly directional characters decides; a text with none (digits, punctuation)
// follows the user's preferred language. Each text is examined once: its answer is kept, so a
// repaint never runs the detector again. Main thread only.
class NaturalWritingDirection
{
public:
    NaturalWritingDirection() = delete;

    // Right to left or left to right for `text`.
    static Qt::LayoutDirection of(const QString& text);
    // The detected dominant language of `text` as a language code, or none when it cannot tell.
    static std::optional<QString> dominantLanguage(const QString& text);
    // Whether a language is written right to left.
    static bool isRightToLeft(const QString& language);

    // The language that decides texts without directional characters; none means the first of the
    // system's interface languages. Tests set it; changing it keeps the examined texts.
    static void setPreferredLanguage(std::optional<QString> language);
    static QString preferredLanguage();

    // How many texts were examined so far (the detector's runs).
    static int examinations();
};
