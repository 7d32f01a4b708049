#pragma once

#include "core/OutputLanguage.h"
#include "core/PreferencesResource.h"

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <optional>

class InputJsonReader;
class InputJsonWriter;

// A translation practice that the guide sets up in a practice text field, stored as
// "onboarding-practice.json"; it lasts 1800 s.
struct InputOnboardingPractice
{
    static constexpr auto fileName = u"onboarding-practice.json";
    static constexpr std::chrono::seconds lifetime{1800};

    std::optional<QUuid> id;
    QUuid documentId;
    OutputLanguage language;
    // The practice translates typed text; absent or false is a dictation practice.
    std::optional<bool> textMode;
    std::optional<bool> translationCompleted;
    QDateTime expiresAt;

    // A new practice with a fresh id that expires `lifetime` after `now`.
    InputOnboardingPractice(const QUuid& documentId, const OutputLanguage& language, std::optional<bool> textMode,
                            const QDateTime& now);

    // For this document and not yet expired.
    bool isActive(const QUuid& documentId, const QDateTime& now) const;
    // The settings with the practice's language as output language, while a dictation practice for
    // this document is active; otherwise the settings unchanged.
    PreferencesResource applying(const PreferencesResource& settings, const QUuid& documentId,
                                 const QDateTime& now) const;

    bool operator==(const InputOnboardingPractice&) const = default;

    static InputOnboardingPractice decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    InputOnboardingPractice() = default;
};
