/*
 * Maps older steps onto the guide's order and moves along it by index. The other functions pass
 * their argument through current, directly or via position, so callers may hand in a stored step
 * as it is.
 */
#include "store/InputOnboardingStep.h"

#include <algorithm>

namespace InputOnboardingSteps {

InputOnboardingStep current(InputOnboardingStep step)
{
    switch (step) {
    case InputOnboardingStep::welcome:
        return InputOnboardingStep::overview;
    case InputOnboardingStep::microphone:
        return InputOnboardingStep::firstDictation;
    case InputOnboardingStep::email:
    case InputOnboardingStep::whisper:
    case InputOnboardingStep::privacy:
    case InputOnboardingStep::languages:
    case InputOnboardingStep::style:
        return InputOnboardingStep::personalize;
    default:
        return step;
    }
}

int position(InputOnboardingStep step)
{
    // Each enumerator maps to a member of order; 0 is left for values outside the enum.
    const auto found = std::find(order.begin(), order.end(), current(step));
    return found == order.end() ? 0 : static_cast<int>(found - order.begin());
}

InputOnboardingStep next(InputOnboardingStep step)
{
    // For style, personalize is at 6, giving order[7], ready; from ready, min(8, 7) stays at 7.
    return order[static_cast<std::size_t>(std::min(position(step) + 1, static_cast<int>(order.size()) - 1))];
}

InputOnboardingStep previous(InputOnboardingStep step)
{
    // Clamped before the cast, since -1 would become a huge index.
    return order[static_cast<std::size_t>(std::max(position(step) - 1, 0))];
}

bool needsKeyboard(InputOnboardingStep step)
{
    const InputOnboardingStep standsFor = current(step);
    return standsFor == InputOnboardingStep::switchKeyboard || standsFor == InputOnboardingStep::firstDictation ||
           standsFor == InputOnboardingStep::incoming;
}

bool isPostDictation(InputOnboardingStep step)
{
    const InputOnboardingStep standsFor = current(step);
    return standsFor == InputOnboardingStep::incoming || standsFor == InputOnboardingStep::personalize;
}

} // namespace InputOnboardingSteps
