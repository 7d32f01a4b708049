#pragma once

#include <QString>

// The dictation engine's user texts. Each text is keyed by its English wording in one translation
// context, looked up in the engine's own tables for the current locale on every call, and shown as
// written when the locale has no translation for it.
class DictationTexts
{
public:
    DictationTexts() = delete;

    // The translation context of every text of the engine.
    static constexpr const char* context = "Dictation";

    // `key` (the English wording, UTF-8) in the current locale's language.
    static QString localized(const char* key);
};
