/*
 * Supplies interface texts, each looked up anew on every call, since nothing is cached here. Each
 * getter hands its English wording to localized(), which passes it on to the lookup shared with
 * the rest of the core. The wording doubles as the lookup key, so editing a text here also means
 * updating its translations.
 */
#include "core/InputPolishStrings.h"

#include "core/InputStrings.h"

QString InputPolishStrings::localized(const char* key)
{
    return InputStrings::localized(key);
}

// QT_TRANSLATE_NOOP returns the literal unchanged at run time; it only marks the text for Qt's
// extraction tool under the context "VoiceInputCore". The literal must therefore stay inside the
// macro, as a variable would not be collected.
QString InputPolishStrings::setUp()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Set up"));
}

QString InputPolishStrings::tryItOut()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try it out"));
}

QString InputPolishStrings::makeItYours()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Make it yours"));
}

QString InputPolishStrings::readyToGo()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Ready to go"));
}

QString InputPolishStrings::sampleResult()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "See you tomorrow at noon."));
}

QString InputPolishStrings::automatic()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Automatic"));
}

QString InputPolishStrings::noLanguagesFound()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "No languages found"));
}

QString InputPolishStrings::languageSearchHint()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try a language name or code."));
}

QString InputPolishStrings::languageDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Write in the language you speak."));
}

QString InputPolishStrings::yourWordsSpelledRight()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your words, spelled right."));
}

QString InputPolishStrings::addAWord()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Add a word"));
}

QString InputPolishStrings::snippetsDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A shortcut for your everyday words."));
}

QString InputPolishStrings::addASnippet()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Add a snippet"));
}

QString InputPolishStrings::saveFailed()
{
    // The typographic apostrophe is part of the key; a straight one would make a different key.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Couldn’t save. Please try again."));
}

QString InputPolishStrings::gettingReady()
{
    // The ellipsis is a single character, so three full stops would not match this key.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Getting ready…"));
}

QString InputPolishStrings::nicelyDone()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Nicely done."));
}

QString InputPolishStrings::selected()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Selected"));
}
