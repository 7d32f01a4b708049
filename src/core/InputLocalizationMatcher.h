#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Matches a list of preferred languages (BCP 47 tags, most preferred first) against the
// localizations a resource set offers, the way the platform's own localization rules do: regional
// and script variants find their closest offered localization ("de-CH" finds "de", "zh-TW" finds
// "zh-Hant", "no" finds "nb"), and a language that nothing serves matches nothing.
class InputLocalizationMatcher
{
public:
    InputLocalizationMatcher() = delete;

    // The offered localization that best serves the preferences, or none. Tags that are no valid
    // language tag ("C", empty) are skipped on both sides.
    static std::optional<QString> bestMatch(const QStringList& offered, const QStringList& preferences);

    // The language subtag of a tag ("en" for "en-GB"), or an empty text when it has none.
    static QString languageCode(const QString& tag);
};
