/*
 * Supplies the texts of the keyboard setup guide, from the first steps in Settings through
 * microphone access and practice to language, style and the closing screen, and the location of
 * the logo. Each text method hands one English literal to localized, which passes it on to
 * InputStrings. The literal is both the lookup key and the source text for translators. Nothing is
 * stored here, so the methods can be called in any order and each call looks its text up anew.
 */
#include "core/InputOnboardingStrings.h"

#include "core/InputStrings.h"
#include "core/InputTextBundle.h"

// Expects one of the literals below, complete and unchanged. Only the text arrives here: the
// translation context named in QT_TRANSLATE_NOOP is dropped when the macro expands.
QString InputOnboardingStrings::localized(const char* key)
{
    return InputStrings::localized(key);
}

// The result may be empty, so callers need a way to do without the logo.
std::optional<QUrl> InputOnboardingStrings::logoURL()
{
    return InputTextBundle::core().resource(QStringLiteral("quibrel_logo.png"));
}

QString InputOnboardingStrings::okAllSet()
{
    // QT_TRANSLATE_NOOP expands to its second argument and translates nothing; it marks the
    // literal for lupdate, which reads the source text. Both arguments therefore have to be
    // literals in place, not variables. Changing a single character makes a new key, and the
    // translations filed under the old one no longer belong to it.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "OK, all set!"));
}

QString InputOnboardingStrings::apps()
{
    // A single word with no note for translators: any other use of "Apps" in the same context
    // shares this entry and its translation.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Apps"));
}

QString InputOnboardingStrings::yourPrivacyThoughtfullyProtected()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your privacy, thoughtfully protected."));
}

QString InputOnboardingStrings::almostReady()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Almost ready!"));
}

QString InputOnboardingStrings::turnOnFullAccessThenSpeak()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn on Full Access, then come back and speak."));
}

QString InputOnboardingStrings::fullAccessSettingsPath()
{
    // The whole path is one key, arrows included. Its steps "Apps", "Keyboards" and "Allow Full
    // Access" also have entries of their own in this class, so their translations should agree
    // with the words used here.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Settings → Apps → Quibrel → Keyboards → Allow Full Access"));
}

QString InputOnboardingStrings::keyboards()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboards"));
}

QString InputOnboardingStrings::allowFullAccess()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Allow Full Access"));
}

QString InputOnboardingStrings::allowFullAccessQuestion()
{
    // The question mark alone makes this a different key from the text of allowFullAccess(), with
    // a translation of its own.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Allow Full Access?"));
}

QString InputOnboardingStrings::allow()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Allow"));
}

QString InputOnboardingStrings::openProductSettings()
{
    // The apostrophe is the typographic one, as in the other texts here. A straight one would look
    // much the same and yet be another key.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open Quibrel’s settings and follow the steps above."));
}

QString InputOnboardingStrings::letsSetUpYourKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let’s set up your keyboard."));
}

QString InputOnboardingStrings::aFewSimpleSteps()
{
    // The line break before the macro is only layout; the key is the literal alone.
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "A few simple steps. Then speak naturally, anywhere you type."));
}

QString InputOnboardingStrings::setUpProduct()
{
    // The product name is part of the key, not a value filled in later. Renaming the product means
    // new keys for each text that holds the name, and translations have to carry the name
    // themselves.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Set up Quibrel"));
}

QString InputOnboardingStrings::enableProductInSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Enable Quibrel in Settings"));
}

QString InputOnboardingStrings::floatingGuideStaysWithYou()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "The floating guide stays with you while you turn on the keyboard and Full Access."));
}

QString InputOnboardingStrings::goToSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Go to Settings"));
}

QString InputOnboardingStrings::backFromSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Back from Settings? Let’s check your keyboard."));
}

QString InputOnboardingStrings::testMyKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Test my keyboard"));
}

QString InputOnboardingStrings::floatingGuideUnavailable()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "The floating guide isn’t available right now. You can still follow the steps below."));
}

QString InputOnboardingStrings::keyboardsSettingsPath()
{
    // Separate from fullAccessSettingsPath(): this path is a sentence with a verb and a full stop,
    // and it ends one step earlier, at "Keyboards". A change to the route through Settings
    // concerns both texts.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open iPhone Settings → Apps → Quibrel → Keyboards."));
}

QString InputOnboardingStrings::openSettingsWithoutGuide()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Open Settings without the guide"));
}

QString InputOnboardingStrings::fullAccessPrivacy()
{
    // The compiler and lupdate join the two literals into one key. The space that ends the first
    // keeps the sentences apart: "service. We only".
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Full Access connects the keyboard to Quibrel and our processing service. "
                                       "We only upload the audio you choose to record."));
}

QString InputOnboardingStrings::letProductHearYou()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let Quibrel hear you"));
}

QString InputOnboardingStrings::microphonePermissionExplanation()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore",
        "Allow microphone access to turn your speech into text. You choose when each recording starts and ends."));
}

QString InputOnboardingStrings::allowMicrophone()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Allow microphone"));
}

QString InputOnboardingStrings::holdTheGlobe()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Hold the globe. Choose Quibrel."));
}

QString InputOnboardingStrings::switchKeyboardSteps()
{
    // Repeats the globe step of holdTheGlobe() in full, as an entry of its own; if the gesture is
    // reworded, both have to change.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Tap the text box below. Touch and hold the globe on your keyboard, then choose Quibrel."));
}

QString InputOnboardingStrings::productKeyboardIsReady()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Quibrel keyboard is ready"));
}

QString InputOnboardingStrings::productNotListed()
{
    // A text about both switches: it names the keyboard and Full Access, the two things the
    // earlier steps turn on.
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Don’t see Quibrel? Check that the keyboard and Full Access are enabled."));
}

QString InputOnboardingStrings::saySomething()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Say something. See it written."));
}

QString InputOnboardingStrings::dictationSteps()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Tap the microphone on the keyboard, say a sentence, then tap the checkmark."));
}

QString InputOnboardingStrings::wordsWillAppearHere()
{
    // Ends in the single ellipsis character; three full stops would be another key. The same holds
    // for preparingYourGuide().
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your words will appear here…"));
}

QString InputOnboardingStrings::youJustTypedWithYourVoice()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "That’s it. You just typed with your voice."));
}

QString InputOnboardingStrings::next()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Next"));
}

QString InputOnboardingStrings::skipPractice()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Skip practice"));
}

QString InputOnboardingStrings::tryDictatingAMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try dictating a message"));
}

QString InputOnboardingStrings::changeYourMindMidSentence()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Change your mind mid-sentence. Quibrel helps tidy up the wording."));
}

QString InputOnboardingStrings::changeOfMindSample()
{
    // The sample has to contain the correction itself, first "three" and then "four", or it would
    // not show a change of mind. A translation needs both times as well.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let’s meet Friday at three. Actually, make that four."));
}

QString InputOnboardingStrings::youCanSpeakSoftly()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You can speak softly, too."));
}

QString InputOnboardingStrings::quietSentenceHint()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Bring your iPhone closer and try a quiet sentence."));
}

QString InputOnboardingStrings::youreInControl()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You’re in control."));
}

QString InputOnboardingStrings::voiceSessionPrivacy()
{
    // Three sentences in one key, so that translators see them together. The literal is split
    // inside the second one, and the space after "Waiting" belongs to the text.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "During an active voice session, the microphone stays available between recordings. Waiting "
                          "audio is not saved or uploaded. End the session at any time."));
}

QString InputOnboardingStrings::yourVoiceYourLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your voice. Your language."));
}

QString InputOnboardingStrings::languagesExplanation()
{
    // Split in the middle of a sentence: without the space after "want to" the joined text would
    // read "towrite".
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Choose the languages you speak and the language you want to "
                                                         "write in. Change them from the keyboard anytime."));
}

QString InputOnboardingStrings::makeItSoundLikeYou()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Make it sound like you."));
}

QString InputOnboardingStrings::writingStyleExplanation()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Choose a default writing style. The keyboard’s menu lets you change it anytime."));
}

// This sample and the two after it give the same invitation in three styles: lunch, tomorrow, at
// noon. Translations should keep those facts equal, so that only the style differs.
QString InputOnboardingStrings::casualStyleSample()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Are you free for lunch tomorrow? We could meet at noon."));
}

QString InputOnboardingStrings::formalStyleSample()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Would you be available for lunch tomorrow at noon?"));
}

QString InputOnboardingStrings::conciseStyleSample()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Lunch tomorrow? How about noon?"));
}

QString InputOnboardingStrings::youreReady()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You’re ready."));
}

QString InputOnboardingStrings::useProductWhereverYouType()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Use Quibrel wherever you type. Your language and style settings sync across devices."));
}

QString InputOnboardingStrings::startUsingProduct()
{
    // A key of its own beside setUpProduct() and continueSetup(); no wording is shared or put
    // together from parts, which leaves translators free in word order.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Start using Quibrel"));
}

QString InputOnboardingStrings::tryInAnotherApp()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try in another app"));
}

QString InputOnboardingStrings::tryInAnotherAppSteps()
{
    // One entry for the three actions and the closing remark, so a translation may reorder or join
    // the sentences.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Swipe home, open an app, and tap a text field. The floating guide will show the way."));
}

QString InputOnboardingStrings::replayTheGuide()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Replay the guide"));
}

QString InputOnboardingStrings::back()
{
    // As short as "Next" and just as open to several meanings; without a note for translators,
    // each use of "Back" in this context gets the same translation.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Back"));
}

QString InputOnboardingStrings::preparingYourGuide()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Preparing your guide…"));
}

QString InputOnboardingStrings::completeOneVoiceInput()
{
    // States a condition but does not check it: this method only returns the text, and whether a
    // voice input was completed is up to the caller.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Complete one voice input with Quibrel to continue."));
}

QString InputOnboardingStrings::continueSetup()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Continue setup"));
}

QString InputOnboardingStrings::activateVoiceInput()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Activate voice input"));
}
