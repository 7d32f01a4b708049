/*
 * Decides what a stored keyboard report proves at a given time, and reads and writes the report as
 * JSON. confirmsIncoming() builds on isCurrent(), while confirmsAccess() sets no age limit.
 */
#include "store/InputKeyboardPresence.h"

#include "core/InputJsonReader.h"
#include "store/InputOnboardingPractice.h"

bool InputKeyboardPresence::isCurrent(const QUuid& userId, const QDateTime& since, const QDateTime& now) const
{
    // Both ends of the range are inclusive but the age limit is strict: 4999 ms is current, 5000
    // ms is not.
    return fullAccess && this->userId == userId && since <= observedAt && observedAt <= now &&
           now.toMSecsSinceEpoch() - observedAt.toMSecsSinceEpoch() < currentWindow.count();
}

bool InputKeyboardPresence::confirmsIncoming(const InputOnboardingPractice& practice, const QUuid& userId,
                                             const QDateTime& since, const QDateTime& now) const
{
    // The check of practice.id matters: two empty optionals compare equal, so a report without a
    // practice would otherwise match a practice without an id. An absent textMode does not equal
    // true.
    return practice.id && documentId && isCurrent(userId, since, now) && practice.textMode == true &&
           practice.documentId == *documentId && practice.expiresAt > now && incomingPracticeId == practice.id;
}

bool InputKeyboardPresence::confirmsAccess(const QUuid& userId, const QDateTime& date) const
{
    return this->userId == userId && fullAccess && observedAt <= date;
}

InputKeyboardPresence InputKeyboardPresence::decode(const InputJsonReader& reader)
{
    return {reader.required<QUuid>(u"userId"), reader.required<QDateTime>(u"observedAt"),
            reader.required<bool>(u"fullAccess"), reader.optional<QUuid>(u"documentId"),
            reader.optional<QUuid>(u"incomingPracticeId")};
}

void InputKeyboardPresence::encode(InputJsonWriter& writer) const
{
    writer.set(u"userId", userId);
    writer.set(u"observedAt", observedAt);
    writer.set(u"fullAccess", fullAccess);
    writer.set(u"documentId", documentId);
    writer.set(u"incomingPracticeId", incomingPracticeId);
}
