#pragma once

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <optional>

class InputJsonReader;
class InputJsonWriter;
struct InputOnboardingPractice;

// The keyboard's report that it runs for a user, with or without full access, in a document.
struct InputKeyboardPresence
{
    // A report is current for less than this after it was observed.
    static constexpr std::chrono::milliseconds currentWindow{5000};

    QUuid userId;
    QDateTime observedAt;
    bool fullAccess = false;
    std::optional<QUuid> documentId;
    std::optional<QUuid> incomingPracticeId;

    // With full access, for this user, observed within [since, now] and less than currentWindow ago.
    bool isCurrent(const QUuid& userId, const QDateTime& since, const QDateTime& now) const;
    // A current report from the practice's document that has taken up this typed-text practice
    // while it is active.
    bool confirmsIncoming(const InputOnboardingPractice& practice, const QUuid& userId, const QDateTime& since,
                          const QDateTime& now) const;
    // This user with full access, observed no later than `date`.
    bool confirmsAccess(const QUuid& userId, const QDateTime& date) const;

    static InputKeyboardPresence decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
