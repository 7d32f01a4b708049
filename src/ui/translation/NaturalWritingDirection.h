#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The writing direction of a transcript text, from its own dominant language rather than from the
// interface's: an Arabic or Hebrew line reads right to left inside a left-to-right window and the
// other way round. The language is the detector's guess; without one, the majority of the strongly
// directional characters decides; a text with none (digits, punctuation) follows the user's
// preferred language. Each text is examined once: its answer is kept, so a repaint never runs the
// detector again. Main thread only.
class NaturalWritingDirection
{
public:
    // Finds the dominant language of a text as a language code; none when it cannot tell.
    using Detector = std::function<std::optional<QString>(const QString&)>;

    // `preferredLanguage` decides texts without directional characters; none means the first of the
    // system's interface languages at the time. `detect` is asked at most once per text.
    explicit NaturalWritingDirection(std::optional<QString> preferredLanguage = std::nullopt,
                                     Detector detect = &NaturalWritingDirection::dominantLanguage);

    // Right to left or left to right for `text`.
    Qt::LayoutDirection of(const QString& text);

    // The one the transcript's texts share: the system's preferred language and the detector below.
    static NaturalWritingDirection& shared();

    // The language detector's dominant language of `text` ("iw" read as "he"), or none when it
    // cannot tell.
    static std::optional<QString> dominantLanguage(const QString& text);

private:
    QString preferredLanguage() const;

    std::optional<QString> m_preferred;
    Detector m_detect;
    // What the examination of each text found: a direction of its own, or none (the preferred
    // language decides, and that may change after the text was examined).
    QHash<QString, std::optional<bool>> m_examined;
};
