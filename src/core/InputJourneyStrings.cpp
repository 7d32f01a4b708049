/*
 * Turns the English wording of the first-use journey into text for the screen, along three
 * separate routes. Interface texts hand their wording as key to localized(), which passes it on to
 * InputStrings. The two guide-language phrases are read from the table that guideBundle() picks
 * for guideLocalization(). The practice samples skip the lookup and choose between two fixed
 * literals with isEnglish(). The class keeps no text or language between calls, so the methods can
 * be called in any order.
 */
#include "core/InputJourneyStrings.h"

#include "core/InputLocalizationMatcher.h"
#include "core/InputStrings.h"
#include "core/InputTextFormat.h"

namespace {

// The comparison is exact and case-sensitive, so it relies on languageCode() giving "en" in lower
// case. The sample methods below use this test to decide which of their two literals to return.
bool isEnglish(const QString& tag)
{
    return InputLocalizationMatcher::languageCode(tag) == u"en";
}

} // namespace

// The key is the wording itself, so changing one character of a literal below makes a different
// key, and translations filed under the old one no longer match. The literals hold characters such
// as ’, … and →, so a change of this source's encoding would alter the keys as well.
QString InputJourneyStrings::localized(const char* key)
{
    return InputStrings::localized(key);
}

// guideBundle() and the greeting and farewell samples each call this for themselves. If the
// preferred languages change between two calls, a greeting and its sample can follow different
// languages, so texts shown as a pair are best fetched together.
QString InputJourneyStrings::guideLocalization()
{
    const InputTextBundle& bundle = InputTextBundle::core();
    return bundle.localizationFor(InputTextBundle::preferredLanguages());
}

InputTextBundle::Table InputJourneyStrings::guideBundle()
{
    return InputTextBundle::core().table(guideLocalization());
}

QString InputJourneyStrings::productNotListed()
{
    // The literal has to stand inside QT_TRANSLATE_NOOP, because Qt's lupdate finds strings by
    // scanning the source and cannot follow a variable. At run time the macro leaves just the
    // literal and drops the context. "Quibrel" is part of the key and must stay in it for the
    // lookup to match.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Don’t see Quibrel? Open Settings"));
}

QString InputJourneyStrings::welcomeToProduct()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Welcome to Quibrel"));
}

QString InputJourneyStrings::welcomeTagline()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Speak your mind. Understand theirs."));
}

QString InputJourneyStrings::paste()
{
    // The key carries no hint of where it is used, so this one word has a single translation per
    // language wherever it is shown.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Paste"));
}

QString InputJourneyStrings::readingCopiedText()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Reading copied text…"));
}

QString InputJourneyStrings::pasteReadFailed()
{
    // The sentence names the button by the wording of paste(), as do nowTapPaste() and
    // pasteTranslationSteps(). If that label changes, in English or in a translation, these texts
    // must change with it or they point to a button nobody sees.
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "Couldn’t read the copied text. Copy it again, then tap Paste."));
}

QString InputJourneyStrings::copyFirst()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Copy first"));
}

QString InputJourneyStrings::nowTapPaste()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Now tap Paste"));
}

QString InputJourneyStrings::iveGotIt()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "I’ve got it!"));
}

QString InputJourneyStrings::welcomeGreeting()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Hi! Let’s make chatting a little easier."));
}

QString InputJourneyStrings::letsGo()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let’s go"));
}

QString InputJourneyStrings::aLittleSetup()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A little setup"));
}

QString InputJourneyStrings::yourVoiceTranslated()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your voice, translated"));
}

QString InputJourneyStrings::aLittleMoreYou()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A little more you"));
}

QString InputJourneyStrings::theirWordsUnderstood()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Their words, understood"));
}

QString InputJourneyStrings::readyToExplore()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Ready to explore"));
}

QString InputJourneyStrings::makeRoomForProduct()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Make room for Quibrel"));
}

QString InputJourneyStrings::turnOnKeyboardAndFullAccess()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn on the keyboard and Allow Full Access."));
}

QString InputJourneyStrings::almostReadyWaiting()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Almost ready. I’ll wait right here!"));
}

QString InputJourneyStrings::privacyMatters()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your privacy matters to us"));
}

QString InputJourneyStrings::privacyDetail()
{
    // This tells the user when content is submitted, so the wording has to be kept in step with
    // what recording and pasting do.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Content is submitted for translation only when you choose to record or paste."));
}

QString InputJourneyStrings::keyboardsSettingsPath()
{
    // The whole path is one key, arrows included, so a translation can replace each step with the
    // name the system's settings show in that language. The product name stands in the middle of
    // it, not at the end.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Settings → Apps → Quibrel → Keyboards"));
}

QString InputJourneyStrings::backLetsTryIt()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Back? Let’s try it."));
}

QString InputJourneyStrings::letMeHearYou()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let me hear you"));
}

QString InputJourneyStrings::youControlRecording()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You start and finish every recording."));
}

QString InputJourneyStrings::quietVoiceWelcome()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A quiet voice is welcome, too."));
}

QString InputJourneyStrings::microphoneStandbyDetail()
{
    // Both sentences form one key, so a translator sees the reassurance and the setting it refers
    // to together and may order them freely.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore",
        "Microphone standby isn’t continuous recording. Auto-close is available in keyboard settings."));
}

QString InputJourneyStrings::microphoneReady()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone ready"));
}

QString InputJourneyStrings::findYourNewKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Find your new keyboard"));
}

QString InputJourneyStrings::touchAndHoldFormat()
{
    // "%@" is not a placeholder QString::arg() knows, as that expects "%1" and the like, so the
    // text has to be filled through InputTextFormat, as touchAndHoldGlobe() does. A translation
    // must keep the "%@", but may move it to where its grammar needs it.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Touch and hold %@, then choose Quibrel."));
}

QString InputJourneyStrings::thereYouAre()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "There you are!"));
}

QString InputJourneyStrings::sayItYourWay()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Say it your way"));
}

QString InputJourneyStrings::voiceTranslationSteps()
{
    // The "✓" is part of the text and stands for the button to tap, so translations need to carry
    // the same sign.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Choose a target language. Tap the mic, speak, then tap ✓."));
}

QString InputJourneyStrings::softlyIsFine()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Softly is fine. Take your time."));
}

QString InputJourneyStrings::youDidIt()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Look at that — you did it!"));
}

QString InputJourneyStrings::howAboutCoffeeTomorrow()
{
    // This goes through the lookup and so follows the interface language, unlike coffeeSample, a
    // fixed Chinese text that also suggests a coffee.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "How about coffee tomorrow?"));
}

QString InputJourneyStrings::translationLandsInInputBox()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "The translation lands in the input box; your original stays in the keyboard."));
}

QString InputJourneyStrings::letsGetToKnowYou()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Let’s get to know you"));
}

QString InputJourneyStrings::preferencesDetail()
{
    return localized(
        QT_TRANSLATE_NOOP("VoiceInputCore", "These preferences are for voice input. Change them anytime."));
}

QString InputJourneyStrings::aLittleHint()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "A little hint goes a long way."));
}

QString InputJourneyStrings::languagesYouOftenSpeak()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "The languages you often speak"));
}

QString InputJourneyStrings::wordsWorthRemembering()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Names and words worth remembering"));
}

QString InputJourneyStrings::howYouExpressYourself()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "How you like to express yourself"));
}

QString InputJourneyStrings::findTheseInSettings()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You can find these in Keyboard translation settings."));
}

QString InputJourneyStrings::nowTheirTurn()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Now, their turn"));
}

QString InputJourneyStrings::pasteTranslationSteps()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore",
                                       "Copy a message. Switch to the text icon, choose a language, and tap Paste."));
}

QString InputJourneyStrings::twoWaysToChat()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Two ways to chat. One little swipe."));
}

QString InputJourneyStrings::understandAMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Understand a message"));
}

QString InputJourneyStrings::expressYourselfWithoutSpeaking()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Express yourself without speaking"));
}

QString InputJourneyStrings::yourChosenLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your chosen language"));
}

QString InputJourneyStrings::copyASampleMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Copy a sample message"));
}

QString InputJourneyStrings::copiedTryTextKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Copied! Try the text keyboard."));
}

QString InputJourneyStrings::pastedTextLanguageDetail()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Pasted text uses its own target language, separate from your voice preferences."));
}

QString InputJourneyStrings::tapToOpenKeyboard()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Tap here to open your keyboard"));
}

// A key of its own beside iveGotIt(): the wordings differ, so the two are translated separately
// and one cannot stand in for the other.
QString InputJourneyStrings::gotIt()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Got it!"));
}

QString InputJourneyStrings::goOnSayHello()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Go on, say hello"));
}

QString InputJourneyStrings::keyboardReadyEverywhere()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your keyboard is ready wherever you type."));
}

QString InputJourneyStrings::rightHereWhenNeeded()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "I’m right here when you need me."));
}

QString InputJourneyStrings::startExploring()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Start exploring"));
}

QString InputJourneyStrings::personalizeLater()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Personalize later"));
}

QString InputJourneyStrings::speakAndTranslate()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Speak and translate"));
}

QString InputJourneyStrings::pasteAndTranslate()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Paste and translate"));
}

QString InputJourneyStrings::tryOneVoiceMessage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Try one voice message first"));
}

QString InputJourneyStrings::startTheJourney()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Start the journey"));
}

QString InputJourneyStrings::whichLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Which language shall we translate into?"));
}

QString InputJourneyStrings::wordsCanTravelFurther()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your words can travel further."));
}

QString InputJourneyStrings::chooseMessageLanguage()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Choose the language your message will be written in."));
}

QString InputJourneyStrings::startWithAHello()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Start with a hello…"));
}

QString InputJourneyStrings::turnOnMicAndTry()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turn on the mic and try it"));
}

QString InputJourneyStrings::hold()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Hold"));
}

// A fragment that starts in lower case and ends the sentence. Its beginning is a separate text, so
// a translation cannot move words across the two and has to read well as the closing part.
QString InputJourneyStrings::andChooseProduct()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "and choose Quibrel."));
}

QString InputJourneyStrings::newKeyboardStartsHere()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Your new keyboard starts here"));
}

QString InputJourneyStrings::touchAndHoldGlobe()
{
    // The symbol is put in after the lookup, so it is not part of the key and one translation
    // serves both this method and callers that fill in something else. The English wording gives
    // "Touch and hold 🌐, then choose" followed by the product's name.
    return InputTextFormat::withText(touchAndHoldFormat(), QStringLiteral("🌐"));
}

QString InputJourneyStrings::greetingInGuideLanguage()
{
    // Read straight from the guide's table, past InputStrings. The result is meant to pair with
    // greetingSample(): with a German guide this asks for the German wording while the sample is
    // "Nice to meet you!", and with an English guide the sample is the Chinese phrase.
    return guideBundle().text(QT_TRANSLATE_NOOP("VoiceInputCore", "Nice to meet you!"));
}

QString InputJourneyStrings::farewellInGuideLanguage()
{
    // The key equals the English literal in farewellSample(). If one is reworded, the other and
    // its Chinese counterpart have to follow, or the phrase and its meaning drift apart.
    return guideBundle().text(QT_TRANSLATE_NOOP("VoiceInputCore", "See you tomorrow!"));
}

QString InputJourneyStrings::greetingSample()
{
    // The two literals say the same thing in two languages. Testing the guide language keeps the
    // sample different from the language in which greetingInGuideLanguage() explains it.
    return isEnglish(guideLocalization()) ? QStringLiteral("很高兴认识你！") : QStringLiteral("Nice to meet you!");
}

QString InputJourneyStrings::farewellSample()
{
    return isEnglish(guideLocalization()) ? QStringLiteral("明天见！") : QStringLiteral("See you tomorrow!");
}

// This follows the user's first preferred language, not the guide language, and the two can
// differ. If the only preferred language is one the core has no localization for, the guide falls
// back to "en" and greetingSample() is Chinese, yet this method returns the English welcome.
QString InputJourneyStrings::welcomeSample()
{
    const QStringList preferred = InputTextBundle::preferredLanguages();
    // QStringList::first() must not be called on an empty list, so the empty case is settled
    // before it and counts as English.
    const QString first = preferred.isEmpty() ? QStringLiteral("en") : preferred.first();
    return isEnglish(first) ? QStringLiteral("欢迎来到Quibrel") : QStringLiteral("Welcome to Quibrel");
}
