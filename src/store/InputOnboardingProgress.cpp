/*
 * Moves the guide's progress on when the current step's condition holds, and stores it as JSON
 * under three keys.
 */
#include "store/InputOnboardingProgress.h"

#include "core/InputJsonReader.h"

bool InputOnboardingProgress::advance(bool keyboardActive, bool dictationInserted)
{
    // An older stored step is judged by the one it stands for: microphone needs an inserted
    // dictation, then moves to incoming.
    const InputOnboardingStep standsFor = InputOnboardingSteps::current(step);
    if (standsFor == InputOnboardingStep::switchKeyboard && !keyboardActive) {
        return false;
    }
    if (standsFor == InputOnboardingStep::firstDictation) {
        if (!dictationInserted) {
            return false;
        }
        hasInsertedDictation = true;
    }
    // At ready, next gives ready again, so the result is true though the step stays.
    step = InputOnboardingSteps::next(standsFor);
    return true;
}

InputOnboardingProgress InputOnboardingProgress::decode(const InputJsonReader& reader)
{
    return {reader.required<InputOnboardingStep>(u"step"), reader.required<bool>(u"hasInsertedDictation"),
            reader.optional<OutputLanguage>(u"practiceLanguage")};
}

void InputOnboardingProgress::encode(InputJsonWriter& writer) const
{
    writer.set(u"step", step);
    writer.set(u"hasInsertedDictation", hasInsertedDictation);
    writer.set(u"practiceLanguage", practiceLanguage);
}
