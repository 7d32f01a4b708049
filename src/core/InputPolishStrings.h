#pragma once

#include <QString>

// Texts of the keyboard's set-up and settings screens: the set-up stages, a sample result, the
// automatic language, an empty language search, the settings' descriptions and their actions.
class InputPolishStrings
{
public:
    InputPolishStrings() = delete;

    // The core's text lookup (InputStrings::localized): the English wording as key, then the
    // registered product's name in place of "Quibrel".
    static QString localized(const char* key);

    static QString setUp();
    static QString tryItOut();
    static QString makeItYours();
    static QString readyToGo();
    static QString sampleResult();
    static QString automatic();
    static QString noLanguagesFound();
    static QString languageSearchHint();
    static QString languageDetail();
    static QString yourWordsSpelledRight();
    static QString addAWord();
    static QString snippetsDetail();
    static QString addASnippet();
    static QString saveFailed();
    static QString gettingReady();
    static QString nicelyDone();
    static QString selected();
};
