#pragma once

#include <QString>

// The user texts of translation, in the core because the translation records that lower layers read
// (a mode's name, the service error's message) carry them; the translation engine uses them too.
// Each text is keyed by its English wording in one translation context, looked up in the translation
// tables for the current locale on every call, and shown as written when the locale has no
// translation for it.
class TranslationTexts
{
public:
    TranslationTexts() = delete;

    // The translation context of every translation text.
    static constexpr const char* context = "Translation";

    // `key` (the English wording, UTF-8) in the current locale's language.
    static QString localized(const char* key);
};
