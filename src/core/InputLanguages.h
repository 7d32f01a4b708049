#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// The core's language operations: the name shown for a language tag, the tags the language pickers
// offer and their search filter. Tags are in the interface spelling ("zh-Hans", "he"); the service
// and the output-language catalogue spell those two "zh" and "iw", every other tag is the same.
// Everything here reads constant data and locale data only, and may be called from any thread.
class InputLanguages
{
public:
    InputLanguages() = delete;

    struct Name
    {
        QStringView tag;
        QStringView name;
    };

    // 14 languages named in their own language.
    static std::span<const Name> nativeNames();
    // 61 languages with their English names, never localized, in search order.
    static std::span<const Name> englishNames();

    // The catalogue's name of the language, else its native name, else the tag itself; no tag gives
    // "Original language".
    static QString displayName(const std::optional<QString>& tag);
    // The catalogue's codes in catalogue order, in the interface spelling.
    static QStringList interfaceTags();
    // Whether the language passes a picker's search: the trimmed query is found, ignoring case and
    // diacritics, in the tag, its native name, its English name, or its name in the current locale
    // or in English. A blank query matches every language.
    static bool matches(const QString& tag, const QString& query);

private:
    // "zh-Hans" -> "zh", "he" -> "iw"; every other tag unchanged.
    static QString serviceTag(const QString& interfaceTag);
    // "zh" -> "zh-Hans", "iw" -> "he"; every other code unchanged.
    static QString interfaceTag(const QString& serviceTag);
};
