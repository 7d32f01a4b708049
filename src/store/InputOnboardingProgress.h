#pragma once

#include "core/OutputLanguage.h"
#include "store/InputOnboardingStep.h"

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// The user's way through the keyboard's guided set-up.
struct InputOnboardingProgress
{
    InputOnboardingStep step = InputOnboardingStep::overview;
    bool hasInsertedDictation = false;
    std::optional<OutputLanguage> practiceLanguage;

    // Moves one step forward. Switching keyboards waits for an active keyboard and the first
    // dictation for an inserted one: false, with nothing changed, until then.
    bool advance(bool keyboardActive, bool dictationInserted);

    static InputOnboardingProgress decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
