#pragma once

#include "store/RawValueCoding.h"

#include <array>

// A step of the keyboard's guided set-up. Eight of them form the guide's order; the other seven are
// older steps that a stored progress may still name, each standing for one step of the order.
enum class InputOnboardingStep
{
    welcome,
    keyboardSettings,
    microphone,
    switchKeyboard,
    firstDictation,
    email,
    whisper,
    privacy,
    languages,
    style,
    ready,
    personalize,
    incoming,
    overview,
    targetLanguage,
};

inline constexpr RawValueTable<InputOnboardingStep, 15> onboardingStepRawValues{{{
    {InputOnboardingStep::welcome, u"welcome"},
    {InputOnboardingStep::keyboardSettings, u"keyboardSettings"},
    {InputOnboardingStep::microphone, u"microphone"},
    {InputOnboardingStep::switchKeyboard, u"switchKeyboard"},
    {InputOnboardingStep::firstDictation, u"firstDictation"},
    {InputOnboardingStep::email, u"email"},
    {InputOnboardingStep::whisper, u"whisper"},
    {InputOnboardingStep::privacy, u"privacy"},
    {InputOnboardingStep::languages, u"languages"},
    {InputOnboardingStep::style, u"style"},
    {InputOnboardingStep::ready, u"ready"},
    {InputOnboardingStep::personalize, u"personalize"},
    {InputOnboardingStep::incoming, u"incoming"},
    {InputOnboardingStep::overview, u"overview"},
    {InputOnboardingStep::targetLanguage, u"targetLanguage"},
}}};

template <>
struct InputJsonCoding<InputOnboardingStep> : RawValueJsonCoding<InputOnboardingStep, onboardingStepRawValues>
{
};

// The guide's order and where each step stands in it.
namespace InputOnboardingSteps {

inline constexpr std::array<InputOnboardingStep, 8> order{
    InputOnboardingStep::overview,       InputOnboardingStep::keyboardSettings,
    InputOnboardingStep::switchKeyboard, InputOnboardingStep::targetLanguage,
    InputOnboardingStep::firstDictation, InputOnboardingStep::incoming,
    InputOnboardingStep::personalize,    InputOnboardingStep::ready,
};

// The step of the order that `step` stands for.
InputOnboardingStep current(InputOnboardingStep step);
// Position (0 to 7) of current(step) in the order.
int position(InputOnboardingStep step);
// The step after current(step); the last step stays.
InputOnboardingStep next(InputOnboardingStep step);
// The step before current(step); the first step stays.
InputOnboardingStep previous(InputOnboardingStep step);
bool needsKeyboard(InputOnboardingStep step);
// The steps after the first dictation: current(step) is incoming or personalize.
bool isPostDictation(InputOnboardingStep step);

} // namespace InputOnboardingSteps
