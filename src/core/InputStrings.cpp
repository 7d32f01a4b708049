/*
 * Supplies the voice-input texts, with the English wording itself as the lookup key. A text member
 * hands its literal to localized, which asks the core text bundle for it and then runs the
 * product-name step on the answer. QT_TRANSLATE_NOOP expands to the bare literal: it marks the
 * wording for Qt's extraction tool under a context and looks nothing up. Texts with a gap for a
 * language or a number go on to InputTextFormat after the lookup, and the original-language label
 * comes from InputTargetLanguages. No text is kept here, so a string held by a caller stays in its
 * old language until it is asked for again.
 */
#include "core/InputStrings.h"

#include "core/InputProduct.h"
#include "core/InputTargetLanguages.h"
#include "core/InputTextBundle.h"
#include "core/InputTextFormat.h"

// The name step works on the text that comes back, not on the key. Done first, it would turn a key
// such as "Open Quibrel" into wording that the localizations have no entry for, and the lookup
// would fall back to English.
QString InputStrings::localized(const char* key)
{
    return InputProduct::applyProductName(InputTextBundle::core().text(key));
}

// Leaves out the name step, so a "Quibrel" in the localized text stays as written. A text without
// that name reads the same from both lookups.
QString InputStrings::unbranded(const char* key)
{
    return InputTextBundle::core().text(key);
}

// A corrected letter or comma in the wording makes a new key. Until the localizations carry it,
// users of other languages see the English text, so wording and localizations have to change
// together.
QString InputStrings::microphonePermissionMessage()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Allow microphone access in Settings, then activate voice input again."));
}

// Covers a recording and a translation in one sentence, so a caller needs no separate text for the
// two cases.
QString InputStrings::localAudioBusyMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Finish the current recording or translation before starting voice input."));
}

QString InputStrings::noSpeechMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "No speech detected. Try speaking again."));
}

// The compiler joins the two adjacent literals into one key, so the space at the end of the first
// piece is part of it. The break may move freely, but the joined characters have to stay the same.
// The text also promises that the local edit is kept, so it suits a caller that has stored the
// edit before showing it.
QString InputStrings::revisionConflictMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "These settings changed on another device. Your local edit is "
                                                         "saved; review the cloud version before editing again."));
}

// Translations have to keep the name spelled "Quibrel" as well, because the name step runs on the
// translated text and replaces that spelling.
QString InputStrings::signInRequiredMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open Quibrel and sign in to use voice input."));
}

// Refers to the button labelled by insert(). The two are separate entries, so a translation has to
// use the same word in both or the user looks for a button that is not there.
QString InputStrings::targetChangedMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "The text field changed. Tap Insert to use the result here."));
}

QString InputStrings::interruptedMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Something interrupted this input. Please try again."));
}

QString InputStrings::notEnabledMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Voice input is not enabled for this account yet."));
}

// Speaks of an input that is still running, not of a used-up quota, so it fits a refusal that ends
// when the current input does.
QString InputStrings::rateLimitedMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Wait for the current input to finish, then try again."));
}

QString InputStrings::providerUnavailableMessage()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Voice processing is temporarily unavailable. Please try again later."));
}

QString InputStrings::expressYourselfPrompt()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Tell me how you like to express yourself."));
}

QString InputStrings::usageTutorial()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Usage tutorial"));
}

QString InputStrings::continueAction()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Continue"));
}

// The argument is filled in after the lookup, so a language name is never subject to the
// product name.
QString InputStrings::translateInto(const QString& language)
{
    // The marker %@ is where the language goes: with the English wording, "German" gives
    // "Translate into German". A translation may move the marker to suit its grammar but has to
    // keep it, or the language has no place to go.
    return InputTextFormat::withText(localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Translate into %@")), language);
}

QString InputStrings::copyTranslation()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Copy translation"));
}

QString InputStrings::clearTranslation()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Clear translation"));
}

// The 8000 is plain text inside the key, and no length is checked here. If the code that accepts
// pasted text gets another limit, this wording and its localizations have to follow.
QString InputStrings::pasteLimit()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Paste up to 8000 characters at a time."));
}

// A whole sentence with its own marker. Building it from a prefix and translateInto would force
// the English word order on other languages.
QString InputStrings::pasteToTranslateInto(const QString& language)
{
    return InputTextFormat::withText(localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Tap Paste to translate into %@")),
                                     language);
}

QString InputStrings::understand()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Understand"));
}

QString InputStrings::speak()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Speak"));
}

// This 100 counts characters in one entry, while the 100 in vocabularyLimit counts words in a
// list. The two numbers are equal but independent, so changing one does not call for changing the
// other.
QString InputStrings::characterLimit()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Enter up to 100 characters"));
}

QString InputStrings::dark()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Dark"));
}

QString InputStrings::light()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Light"));
}

QString InputStrings::followSystem()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Follow System"));
}

// Reads as the heading for the choice between dark(), light() and followSystem(). The captions are
// separate entries, so they can be placed in whatever order the screen needs.
QString InputStrings::appearance()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Appearance"));
}

QString InputStrings::speakNaturallyAnywhere()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Speak naturally, express yourself anywhere."));
}

QString InputStrings::keyboardTranslation()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard translation"));
}

QString InputStrings::giveItATry()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Give it a try!"));
}

// The entire list is one entry, slashes and commas included, so a translation can pick examples
// and punctuation that suit its language.
QString InputStrings::translationStyleExamples()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Verbatim / polished, formal / excited, with / without punctuation, remove fillers"));
}

// The wording describes a full list: with 99 words another still fits, and with 100 one has to go
// first. Shown earlier, the advice to remove a word would mislead.
QString InputStrings::vocabularyLimit()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Your vocabulary holds up to 100 words. Remove one to add another."));
}

// The same limit is spelled out as "three" in spokenLanguagesDetail, so a search for the digit
// does not find it there. Both texts have to change if the limit does.
QString InputStrings::languageLimit()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Choose up to 3 languages. Deselect one to add another."));
}

QString InputStrings::immediately()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Immediately"));
}

QString InputStrings::minutesSaved(double minutes)
{
    // The pattern is looked up with %.1f still in it and filled afterwards. Filling it first would
    // make a different key for each value, with no entry to find. One decimal is kept, so in
    // English 12.34 reads as 12.3 and 0.04 as 0.0.
    return InputTextFormat::withDecimal(
        localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Amazing! You saved %.1f minutes this month")), minutes);
}

QString InputStrings::translationStyle()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Translation style"));
}

QString InputStrings::wordsThisMonth()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Words this month"));
}

QString InputStrings::aLittleMoreInSync()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A little more in sync"));
}

QString InputStrings::autoDetectedDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Auto-detected, with a little help from you."));
}

QString InputStrings::vocabularyDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your names and special words, remembered."));
}

QString InputStrings::snippetsDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Say a little. Let your shortcuts do the rest."));
}

// Has its own entry and is not put together from keyboardTranslation and a second word, since
// other languages may join or reorder the two.
QString InputStrings::keyboardTranslationSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard translation settings"));
}

QString InputStrings::microphone()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone"));
}

// States and actions have separate texts. While the microphone is on, this state goes with
// turnOffMicrophone as the action; while it is off, microphoneIsOff goes with turnOnMicrophone.
// Mixing the pairs would offer the state the user already has.
QString InputStrings::microphoneIsOn()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone is on"));
}

QString InputStrings::microphoneIsOff()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone is off"));
}

QString InputStrings::turnOnMicrophone()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn on microphone"));
}

QString InputStrings::turnOffMicrophone()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn off microphone"));
}

QString InputStrings::turnOffMicrophoneAutomatically()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn off microphone automatically"));
}

// The bundle receives the wording but not the context named in the macro. Another text of the core
// with the same English word would therefore share this translation, even if its meaning called
// for a different one.
QString InputStrings::never()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Never"));
}

QString InputStrings::frequentInputLanguages()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Frequent input languages"));
}

// Forms one sentence with insertThisText across two labels, the spoken trigger and then the stored
// text, so the two translations have to fit together when read in that order.
QString InputStrings::whenYouSay()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "When you say"));
}

QString InputStrings::insertThisText()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Insert this text"));
}

QString InputStrings::tryAShortcut()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try a shortcut"));
}

// Goes with a limited time and counts time without a recording. For the choice without a limit,
// microphoneNeverDetail is the fitting text, since there is no "this time" to refer to.
QString InputStrings::microphoneTimeoutDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn off after this time without a recording."));
}

QString InputStrings::microphoneNeverDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Stays ready until you turn it off or iOS interrupts it."));
}

// The name step replaces "Quibrel" and leaves "iOS" as it is, so the platform's name stays in the
// text whatever product is registered.
QString InputStrings::microphonePermissionDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone permission is managed in iOS Settings."));
}

QString InputStrings::sourceText()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Source text"));
}

QString InputStrings::tapToSpeak()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Tap to speak"));
}

QString InputStrings::send()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Send"));
}

QString InputStrings::search()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Search"));
}

// The macro has no argument for a note to translators, so a one-word text like this reaches them
// without its use. "Go" is a caption here, and a literal translation of the verb may not suit.
QString InputStrings::go()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Go"));
}

QString InputStrings::retryInput()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Retry input"));
}

QString InputStrings::original()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Original"));
}

// Takes the localized lookup, not unbranded. The English title has no product name in it, so both
// give the same English text; a title that named the product would differ between them.
QString InputStrings::inputHistory()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Input history"));
}

// Follows the language of the application's interface, like the language names it stands among,
// and names no product.
QString InputStrings::originalLanguage()
{
    // Asking the list of target languages for its label keeps one source for it, so the label here
    // cannot drift from the one shown among the languages.
    return InputTargetLanguages::originalLanguage();
}

QString InputStrings::natural()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Natural"));
}

QString InputStrings::formal()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Formal"));
}

QString InputStrings::casual()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Casual"));
}

QString InputStrings::voiceKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Voice keyboard"));
}

QString InputStrings::voiceKeyboardTagline()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Speak naturally. Write in any language."));
}

// The name sits in the middle of a sentence, and a registered name may be longer or shorter than
// "Quibrel". The length of the English wording is therefore no guide for the space this text
// needs.
QString InputStrings::voiceKeyboardDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Dictate, translate and type in your favorite apps. Choose an "
                                                         "output language and let Quibrel handle the wording."));
}

QString InputStrings::endVoiceSession()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "End voice session"));
}

QString InputStrings::activateVoiceInput()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Activate voice input"));
}

QString InputStrings::voiceInputReady()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Voice input is ready. Return to your app and switch to the Quibrel keyboard."));
}

QString InputStrings::setUpYourKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Set up your keyboard"));
}

// The arrows are not ASCII, and keys are read as UTF-8, so the compiler has to keep these literals
// in UTF-8 or the lookup misses. The menu names are those of iOS Settings; a translation should
// use the words iOS shows in that language, or the user cannot follow the path.
QString InputStrings::keyboardSetupSteps()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "In Settings, open General → Keyboard → Keyboards → Add New "
                                                         "Keyboard, choose Quibrel, then enable Allow Full Access."));
}

QString InputStrings::openSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open Settings"));
}

// Makes a promise about behaviour: audio is recorded only during an active voice session. A change
// to when recording can start has to be checked against this text.
QString InputStrings::fullAccessExplanation()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Full Access lets the keyboard communicate with Quibrel and sync settings. Audio is recorded "
                          "only during an active voice session, shown by the iOS microphone indicator."));
}

QString InputStrings::tryYourKeyboardHere()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try your Quibrel keyboard here"));
}

QString InputStrings::output()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Output"));
}

QString InputStrings::outputLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Output language"));
}

QString InputStrings::makeItYours()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Make it yours"));
}

QString InputStrings::preferences()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Preferences"));
}

QString InputStrings::personalDictionary()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Personal dictionary"));
}

QString InputStrings::snippets()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Snippets"));
}

// Captions the way out of the state that revisionConflictMessage describes. It gives up the very
// edit which that message calls saved, so the wording has to keep the loss plain.
QString InputStrings::discardConflictingEdits()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Discard conflicting edits and use cloud settings"));
}

QString InputStrings::settingsSavedInCloud()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Settings saved in the cloud"));
}

// Describes edits that still have to be sent. For a revision conflict it would be misleading,
// because it suggests that waiting is enough while the user has a decision to make.
QString InputStrings::localChangesWaiting()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Local changes waiting to sync"));
}

QString InputStrings::sync()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Sync"));
}

QString InputStrings::favorites()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Favorites"));
}

QString InputStrings::recent()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Recent"));
}

QString InputStrings::allLanguages()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "All languages"));
}

QString InputStrings::searchLanguages()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Search languages"));
}

QString InputStrings::done()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Done"));
}

QString InputStrings::keyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard"));
}

QString InputStrings::showLetterKeys()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Show letter keys"));
}

QString InputStrings::correctTypedWords()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Correct typed words"));
}

QString InputStrings::hapticFeedback()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Haptic feedback"));
}

QString InputStrings::keyboardSounds()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard sounds"));
}

QString InputStrings::voiceSessionDuration()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Voice session duration"));
}

// The number is part of the wording, so singular and plural need no rule at run time: this text
// says "minute" and the next says "minutes". Another duration needs its own member and its own
// localization entries.
QString InputStrings::oneMinute()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "1 minute"));
}

QString InputStrings::fiveMinutes()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "5 minutes"));
}

QString InputStrings::fifteenMinutes()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "15 minutes"));
}

QString InputStrings::oneHour()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "1 hour"));
}

// Tells the user that the microphone stays available between recordings. It belongs with the
// duration choices, because a longer session also means a longer time with the microphone
// available.
QString InputStrings::voiceSessionExplanation()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "The microphone stays available during this session so recording can start "
                                       "from the keyboard. End the session at any time in Quibrel."));
}

QString InputStrings::spokenLanguages()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Spoken languages"));
}

// The languages are hints to the detection, so the wording treats an empty selection as a normal
// choice and not as a missing answer.
QString InputStrings::spokenLanguagesDetail()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Detected automatically. Optionally select up to three languages as hints."));
}

QString InputStrings::dictionaryDetail()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Add the correct spelling of names, brands and specialized words."));
}

QString InputStrings::add()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Add"));
}

QString InputStrings::correctSpelling()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Correct spelling"));
}

// Tells the user to separate the forms with commas, so the code that splits the field has to
// accept the comma that the translated text shows.
QString InputStrings::spokenForms()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Spoken forms, separated by commas"));
}

QString InputStrings::language()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Language"));
}

// Means no particular language, for one entry, whereas allLanguages names a complete list. A
// translation should not use the same words for both without checking that they fit.
QString InputStrings::anyLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Any language"));
}

QString InputStrings::cancel()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Cancel"));
}

QString InputStrings::save()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Save"));
}

QString InputStrings::snippetHint()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Say a complete shortcut phrase to insert its saved text."));
}

QString InputStrings::snippetName()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Snippet name"));
}

QString InputStrings::snippetText()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Snippet text"));
}

// Ends in the single ellipsis character, as writing() does. Three typed dots would look alike but
// form another key and miss the localization.
QString InputStrings::listening()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Listening…"));
}

QString InputStrings::writing()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Writing…"));
}

// With a product registered as "Example", the English text becomes "Open Example". The key keeps
// "Quibrel" for all products, so one localization serves them.
QString InputStrings::openProduct()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open Quibrel"));
}

// The order of the steps matters to the user, and "activate voice input" repeats the label of
// activateVoiceInput. Translations of the two should use the same words.
QString InputStrings::openProductToActivate()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Open Quibrel from your Home Screen, activate voice input, then return here."));
}

// States the requirement in one line; the reason for it and what the access is used for are in
// fullAccessExplanation.
QString InputStrings::fullAccessRequired()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Enable Full Access to use voice input."));
}

QString InputStrings::insert()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Insert"));
}

QString InputStrings::undo()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Undo"));
}

QString InputStrings::redo()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Redo"));
}

QString InputStrings::translateSelectedText()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Translate selected text"));
}

// Names a control by its caption, "Translate", so a changed caption on that control calls for a
// change here too.
QString InputStrings::selectTextToTranslate()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Select text in your app, then tap Translate."));
}

QString InputStrings::space()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Space"));
}

QString InputStrings::returnKey()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Return"));
}

QString InputStrings::nextKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Next keyboard"));
}

QString InputStrings::deleteKey()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Delete"));
}

QString InputStrings::shift()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Shift"));
}

QString InputStrings::letters()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Letters"));
}

QString InputStrings::numbers()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Numbers"));
}

QString InputStrings::hideKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Hide keyboard"));
}

// The counterpart of cancelInput: finishing keeps what was said, and cancelling gives it up. The
// two have to stay easy to tell apart in a translation.
QString InputStrings::finishRecording()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Finish recording"));
}

QString InputStrings::cancelInput()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Cancel input"));
}

QString InputStrings::inserted()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Inserted"));
}

// Fits an insertion whose outcome is unknown. The text of inserted() would claim a success nobody
// has confirmed, and a plain request to retry could put the same words in twice.
QString InputStrings::insertionMayHaveHappened()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Insertion may already have happened. Check the text before inserting again."));
}

// For a language changed while a recording is still running, when the choice can still take
// effect. Once it is too late for the current input, languageAppliesToNextInput is the fitting
// text.
QString InputStrings::languageAppliesWhenFinished()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "This language will apply when you finish recording."));
}

QString InputStrings::languageAppliesToNextInput()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "This language will apply to your next input."));
}

// Separates two places: snippets are added in the product and inserted where this hint is shown,
// so it suits a view that cannot create them itself.
QString InputStrings::addSnippetsInProduct()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Add snippets in Quibrel to insert them here."));
}

QString InputStrings::settings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Settings"));
}

// Makes no statement about edits, unlike save() and cancel(), so it suits a view where leaving
// decides nothing.
QString InputStrings::close()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Close"));
}
