#pragma once

#include <array>
#include <optional>

// Where the step-by-step guide to voice input stands. The central model holds none while no guide runs.
struct InputJourney
{
    // Stored by raw value (0 to 5), in this order.
    enum class Step
    {
        overview = 0,
        permissions = 1,
        language = 2,
        shortcut = 3,
        practice = 4,
        complete = 5,
    };

    static constexpr std::array<Step, 6> allSteps{Step::overview, Step::permissions, Step::language,
                                                  Step::shortcut, Step::practice,    Step::complete};

    Step step = Step::overview;
    // The user pressed the shortcut while the guide showed its shortcut step.
    bool shortcutDetected = false;
    // A practice dictation's text has arrived.
    bool practiced = false;

    // Nothing for a raw value outside 0 to 5.
    static std::optional<Step> stepFromRawValue(int raw);

    friend bool operator==(const InputJourney&, const InputJourney&) = default;
};
