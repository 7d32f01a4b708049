#pragma once

#include <QString>

class InputJsonReader;
class InputJsonWriter;

// One sentence of a transcript: the unit of transcripts, subtitles, captions and exports. A later
// result for the same sentence carries the same id. Nothing is validated: empty texts, negative
// times or an end before the start are kept as the service sent them.
struct TranslationLine
{
    QString id;
    // Milliseconds on the session's time axis.
    qint64 start = 0;
    qint64 end = 0;
    QString original;
    QString translated;
    // Language tag of the original text, as the service reports it.
    QString language;
    // True once the service has closed the sentence; until then its texts may still change.
    bool final = false;

    // Every key is required; other keys are ignored.
    static TranslationLine decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

    friend bool operator==(const TranslationLine&, const TranslationLine&) = default;
};
