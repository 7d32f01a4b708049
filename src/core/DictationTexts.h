#pragma once

#include <QString>

// The user texts of dictation, in the core because the input issue carries them and every layer
// reads that record; the dictation engine and its views use them too. Each text is keyed by its
// English wording in one translation context, looked up in the dictation tables for the current
// locale on every call, and shown as written when the locale has no translation for it.
class DictationTexts
{
public:
    DictationTexts() = delete;

    // The translation context of every dictation text.
    static constexpr const char* context = "Dictation";

    // `key` (the English wording, UTF-8) in the current locale's language.
    static QString localized(const char* key);
};
