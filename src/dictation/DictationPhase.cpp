/*
 * Gives each dictation phase its enumerator's name as text, matched by enumerator, so reordering
 * the enum does not change the strings.
 */
#include "dictation/DictationPhase.h"

QString rawValue(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return QStringLiteral("idle");
    case DictationPhase::preparing:
        return QStringLiteral("preparing");
    case DictationPhase::listening:
        return QStringLiteral("listening");
    case DictationPhase::processing:
        return QStringLiteral("processing");
    case DictationPhase::delivered:
        return QStringLiteral("delivered");
    case DictationPhase::needsPaste:
        return QStringLiteral("needsPaste");
    case DictationPhase::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators; gives a null string.
    return {};
}
