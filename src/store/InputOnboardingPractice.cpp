/*
 * Creates a time-limited practice bound to one document, and lays its language over the user's
 * settings while it is active. applying() relies on isActive(), so another document or a passed
 * expiry leaves the settings as they were.
 */
#include "store/InputOnboardingPractice.h"

#include "core/InputJsonReader.h"

InputOnboardingPractice::InputOnboardingPractice(const QUuid& documentId, const OutputLanguage& language,
                                                 std::optional<bool> textMode, const QDateTime& now)
    : id(QUuid::createUuid()), documentId(documentId), language(language), textMode(textMode),
      expiresAt(now.addSecs(lifetime.count()))
{
}

bool InputOnboardingPractice::isActive(const QUuid& documentId, const QDateTime& now) const
{
    // The expiry itself is outside the active time: at exactly expiresAt the practice is over.
    return this->documentId == documentId && expiresAt > now;
}

PreferencesResource InputOnboardingPractice::applying(const PreferencesResource& settings, const QUuid& documentId,
                                                      const QDateTime& now) const
{
    // Only an explicit true skips the language; an absent or false textMode lets it apply.
    if (textMode == true || !isActive(documentId, now)) {
        return settings;
    }
    // Works on a copy, so the caller's settings keep their own language.
    PreferencesResource applied = settings;
    applied.preferences.output.language = language;
    return applied;
}

InputOnboardingPractice InputOnboardingPractice::decode(const InputJsonReader& reader)
{
    InputOnboardingPractice practice;
    // The id may be absent in stored data and then stays empty;
    // InputKeyboardPresence::confirmsIncoming() never confirms such a practice.
    practice.id = reader.optional<QUuid>(u"id");
    practice.documentId = reader.required<QUuid>(u"documentId");
    practice.language = reader.required<OutputLanguage>(u"language");
    practice.textMode = reader.optional<bool>(u"textMode");
    practice.translationCompleted = reader.optional<bool>(u"translationCompleted");
    practice.expiresAt = reader.required<QDateTime>(u"expiresAt");
    return practice;
}

void InputOnboardingPractice::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"documentId", documentId);
    writer.set(u"language", language);
    writer.set(u"textMode", textMode);
    writer.set(u"translationCompleted", translationCompleted);
    writer.set(u"expiresAt", expiresAt);
}
