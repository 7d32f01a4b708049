/*
 * Picks the guide's language by giving a fixed list of tags and the user's preferences to the
 * shared matcher, with "en" when nothing fits.
 */
#include "core/InputGuideLocalization.h"

#include "core/InputLocalizationMatcher.h"

const QStringList& InputGuideLocalization::supported()
{
    // Built once, on the first call, so the returned reference stays valid afterwards.
    static const QStringList tags{"ar",    "bg", "ca", "cs", "da", "de", "el",    "en",      "es",      "es-419",
                                  "es-US", "fi", "fr", "he", "hi", "hr", "hu",    "id",      "it",      "ja",
                                  "kk",    "ko", "ms", "nb", "nl", "pl", "pt-BR", "pt-PT",   "ro",      "ru",
                                  "sk",    "sl", "sv", "th", "tr", "uk", "vi",    "zh-Hans", "zh-Hant", "zh-HK"};
    return tags;
}

QString InputGuideLocalization::localization(const QStringList& preferences)
{
    return InputLocalizationMatcher::bestMatch(supported(), preferences).value_or(QStringLiteral("en"));
}
