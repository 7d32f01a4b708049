#pragma once

#include <QString>

// The user texts of software updates. Each text is keyed by its English wording in one translation
// context, looked up in the update tables for the current locale on every call, and shown as
// written when the locale has no translation for it.
class UpdateTexts
{
public:
    UpdateTexts() = delete;

    // The translation context of every update text.
    static constexpr const char* context = "Updates";

    // `key` (the English wording, UTF-8) in the current locale's language.
    static QString localized(const char* key);
};
