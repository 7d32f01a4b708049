/*
 * Gives callers a named function for a text, so they hold neither English wording nor lookup
 * rules. Two members take a raw key; the rest fix their text themselves, and three of those also
 * take a value to fill in. The class stores nothing: an answer depends on the locale and the
 * registered product at the moment of the call. Both therefore have to be set before a text is
 * shown, and a text already on screen has to be asked for again after either changes.
 */
#pragma once

#include <QString>

// The general table of the voice-input core's texts: failure messages, labels, actions, hints and
// settings of the voice-input features. Every member reads its text afresh: the English wording is
// looked up in the user's language, then every "Quibrel" becomes the registered product's name.
class InputStrings
{
public:
    // The members are static and there is no state to hold, so an object would have no use.
    // Deleting the constructor turns an attempt to create one into a compile error.
    InputStrings() = delete;

    // The one lookup of the core's texts: `key` (the English wording, UTF-8) in the localization of
    // the current locale (the wording itself when it has no entry), then the product name applied.
    static QString localized(const char* key);
    // The same lookup without the product name applied: the texts of screens that always speak of
    // the service's own features (the input history), whatever product carries them.
    static QString unbranded(const char* key);

    // Prefer these named members to calling localized with a literal: a misspelt member name fails
    // to compile, while a misspelt key still compiles and appears as untranslated text.
    static QString microphonePermissionMessage();
    static QString localAudioBusyMessage();
    static QString noSpeechMessage();
    static QString revisionConflictMessage();
    static QString signInRequiredMessage();
    static QString targetChangedMessage();
    static QString interruptedMessage();
    static QString notEnabledMessage();
    static QString rateLimitedMessage();
    static QString providerUnavailableMessage();
    static QString expressYourselfPrompt();
    static QString usageTutorial();
    static QString continueAction();
    // `language` is put into the text as it is, without a lookup, so pass a name already written
    // in the user's language and not a language code. The same holds for pasteToTranslateInto.
    static QString translateInto(const QString& language);
    static QString copyTranslation();
    static QString clearTranslation();
    static QString pasteLimit();
    static QString pasteToTranslateInto(const QString& language);
    static QString understand();
    static QString speak();
    static QString characterLimit();
    static QString dark();
    static QString light();
    static QString followSystem();
    static QString appearance();
    static QString speakNaturallyAnywhere();
    static QString keyboardTranslation();
    static QString giveItATry();
    static QString translationStyleExamples();
    static QString vocabularyLimit();
    static QString languageLimit();
    static QString immediately();
    // `minutes` may have a fraction. The wording speaks of this month, so the caller has to pass a
    // total for that period.
    static QString minutesSaved(double minutes);
    static QString translationStyle();
    static QString wordsThisMonth();
    static QString aLittleMoreInSync();
    static QString autoDetectedDetail();
    static QString vocabularyDetail();
    static QString snippetsDetail();
    static QString keyboardTranslationSettings();
    static QString microphone();
    static QString microphoneIsOn();
    static QString microphoneIsOff();
    static QString turnOnMicrophone();
    static QString turnOffMicrophone();
    static QString turnOffMicrophoneAutomatically();
    static QString never();
    static QString frequentInputLanguages();
    static QString whenYouSay();
    static QString insertThisText();
    static QString tryAShortcut();
    static QString microphoneTimeoutDetail();
    static QString microphoneNeverDetail();
    static QString microphonePermissionDetail();
    static QString sourceText();
    static QString tapToSpeak();
    // Several members, such as this one, undo() and save(), are named like actions but return
    // captions. Calling them changes nothing.
    static QString send();
    static QString search();
    static QString go();
    static QString retryInput();
    static QString original();
    // The title of the voice-input history screen.
    static QString inputHistory();
    // Takes its text from InputTargetLanguages, so a change to localized does not reach it.
    static QString originalLanguage();
    static QString natural();
    static QString formal();
    static QString casual();
    static QString voiceKeyboard();
    static QString voiceKeyboardTagline();
    static QString voiceKeyboardDetail();
    static QString endVoiceSession();
    static QString activateVoiceInput();
    static QString voiceInputReady();
    static QString setUpYourKeyboard();
    static QString keyboardSetupSteps();
    static QString openSettings();
    static QString fullAccessExplanation();
    static QString tryYourKeyboardHere();
    static QString output();
    static QString outputLanguage();
    static QString makeItYours();
    static QString preferences();
    static QString personalDictionary();
    static QString snippets();
    static QString discardConflictingEdits();
    static QString settingsSavedInCloud();
    static QString localChangesWaiting();
    static QString sync();
    static QString favorites();
    static QString recent();
    static QString allLanguages();
    static QString searchLanguages();
    static QString done();
    static QString keyboard();
    static QString showLetterKeys();
    static QString correctTypedWords();
    static QString hapticFeedback();
    static QString keyboardSounds();
    static QString voiceSessionDuration();
    // The durations exist here as captions and not as numbers. The caller keeps the real values
    // and has to pair each with the right caption.
    static QString oneMinute();
    static QString fiveMinutes();
    static QString fifteenMinutes();
    static QString oneHour();
    static QString voiceSessionExplanation();
    static QString spokenLanguages();
    static QString spokenLanguagesDetail();
    static QString dictionaryDetail();
    static QString add();
    static QString correctSpelling();
    static QString spokenForms();
    static QString language();
    static QString anyLanguage();
    static QString cancel();
    static QString save();
    static QString snippetHint();
    static QString snippetName();
    static QString snippetText();
    static QString listening();
    static QString writing();
    static QString openProduct();
    static QString openProductToActivate();
    static QString fullAccessRequired();
    static QString insert();
    static QString undo();
    static QString redo();
    static QString translateSelectedText();
    static QString selectTextToTranslate();
    static QString space();
    // `return` is a C++ keyword, so the member cannot carry the plain name of its text; deleteKey
    // and continueAction are in the same position.
    static QString returnKey();
    static QString nextKeyboard();
    static QString deleteKey();
    static QString shift();
    static QString letters();
    static QString numbers();
    static QString hideKeyboard();
    static QString finishRecording();
    static QString cancelInput();
    static QString inserted();
    static QString insertionMayHaveHappened();
    static QString languageAppliesWhenFinished();
    static QString languageAppliesToNextInput();
    static QString addSnippetsInProduct();
    static QString settings();
    static QString close();
};
