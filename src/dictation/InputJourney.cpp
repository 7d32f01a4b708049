/*
 * Turns a stored number into a guide step by range-checked array lookup.
 */
#include "dictation/InputJourney.h"

std::optional<InputJourney::Step> InputJourney::stepFromRawValue(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allSteps.size())) {
        return std::nullopt;
    }
    return allSteps[static_cast<std::size_t>(raw)];
}
