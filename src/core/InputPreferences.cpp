/*
 * Keeps the list of recent output languages in order and converts the preferences to and from
 * JSON. decode() and encode() use the same keys, so a renamed key has to change in both.
 */
#include "core/InputPreferences.h"

#include "core/InputJsonReader.h"

void InputPreferences::setOutput(const QString& kind, const std::optional<QString>& tag)
{
    output.language = OutputLanguage{kind, tag};
    // A choice without a tag changes the output but leaves the recent languages as they were.
    if (!tag) {
        return;
    }
    // Starting with the tag and skipping its older copy avoids duplicates. From en, ja, fr, de,
    // choosing ja gives ja, en, fr, de; choosing es instead gives es, en, ja, fr and drops de. The
    // comparison is case-sensitive.
    QStringList recent{*tag};
    for (const QString& language : std::as_const(recentLanguages)) {
        if (language != *tag) {
            recent.append(language);
        }
    }
    constexpr qsizetype maxRecent = 4;
    if (recent.size() > maxRecent) {
        recent.resize(maxRecent);
    }
    recentLanguages = recent;
}

InputPreferences InputPreferences::decode(const InputJsonReader& reader)
{
    InputPreferences p;
    p.customPrompt = reader.required<QString>(u"customPrompt");
    p.output = reader.required<InputOutput>(u"output");
    p.inputLanguageHints = reader.required<QStringList>(u"inputLanguageHints");
    p.favoriteLanguages = reader.required<QStringList>(u"favoriteLanguages");
    p.recentLanguages = reader.required<QStringList>(u"recentLanguages");
    p.showQwerty = reader.required<bool>(u"showQwerty");
    p.autocorrect = reader.required<bool>(u"autocorrect");
    p.haptics = reader.required<bool>(u"haptics");
    p.interactionSounds = reader.required<bool>(u"interactionSounds");
    p.sessionTimeoutSeconds = reader.required<qint64>(u"sessionTimeoutSeconds");
    p.onboardingCompleted = reader.required<bool>(u"onboardingCompleted");
    // Read as optional so that "never chosen" stays distinct from false; saveHistory() then
    // answers true.
    p.savedHistoryPreference = reader.optional<bool>(u"saveHistory");
    return p;
}

void InputPreferences::encode(InputJsonWriter& writer) const
{
    writer.set(u"customPrompt", customPrompt);
    writer.set(u"output", output);
    writer.set(u"inputLanguageHints", inputLanguageHints);
    writer.set(u"favoriteLanguages", favoriteLanguages);
    writer.set(u"recentLanguages", recentLanguages);
    writer.set(u"showQwerty", showQwerty);
    writer.set(u"autocorrect", autocorrect);
    writer.set(u"haptics", haptics);
    writer.set(u"interactionSounds", interactionSounds);
    writer.set(u"sessionTimeoutSeconds", sessionTimeoutSeconds);
    writer.set(u"onboardingCompleted", onboardingCompleted);
    writer.set(u"saveHistory", savedHistoryPreference);
}
