#pragma once

#include <QString>

// The length rules of what the user types into the vocabulary and style settings. Lengths count
// Unicode scalars (code points), not user-perceived characters: a letter with a combining mark that
// has no precomposed form counts two.
class InputTextLimit
{
public:
    InputTextLimit() = delete;

    static constexpr qsizetype dictionaryTerm = 80;
    static constexpr qsizetype snippetTrigger = 80;
    static constexpr qsizetype snippetExpansion = 4000;
    // The style instructions, as their editor cuts them.
    static constexpr qsizetype customPrompt = 100;
    // Entries of the spoken-language hints and of the favourite languages.
    static constexpr qsizetype inputLanguageHints = 3;
    static constexpr qsizetype favoriteLanguages = 6;

    static qsizetype scalarCount(const QString& text);
    // Not empty, no U+0000, and at most `limit` scalars.
    static bool withinLimit(const QString& text, qsizetype limit);
    // White space and line breaks removed at both ends, then in the canonical precomposed form (NFC).
    static QString normalized(const QString& text);
    // The first `limit` scalars of the text (which may split a character made of several).
    static QString capped(const QString& text, qsizetype limit);
};
