#pragma once

#include "translation/TranslationLine.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// The result message that both realtime sources deliver (the live room's messaging channel and the
// media translation WebSocket), turned into transcript lines. A member of the wrong JSON type counts
// as absent, and a number counts as an integer only when it has no fractional part and fits in 64
// bits. Times that would leave the 64-bit range once the source's offset is added stay at its edge.
class RealtimeResultMessage
{
public:
    // The line a result message carries: none or one. Only the first translation is read.
    static std::vector<TranslationLine> parseRealtimeLines(const QJsonObject& message, const QString& prefix,
                                                           qint64 offsetMs);

    // Builds one line from a translation and its transcription; none when both texts are empty. The
    // times are moved by the offset; the id is the prefix, a colon and the sentence number (the
    // start when the service sent no number).
    static std::optional<TranslationLine> makeTranslationLine(const QJsonObject& translation,
                                                              const QJsonObject& transcription, qint64 offsetMs,
                                                              const QString& prefix);
};
