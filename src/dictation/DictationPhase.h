#pragma once

#include <QString>

// Where the current dictation stands; the floating bar shows it.
enum class DictationPhase
{
    idle,
    preparing,
    listening,
    processing,
    delivered,
    // The text is ready but its paste was not confirmed: the user pastes it.
    needsPaste,
    failed,
};

// A dictation is in progress: preparing, listening or processing. Every test of whether a dictation
// runs uses exactly this set.
constexpr bool isBusy(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening ||
           phase == DictationPhase::processing;
}

// The case name ("needsPaste").
QString rawValue(DictationPhase phase);
