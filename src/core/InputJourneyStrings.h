#pragma once

#include "core/InputTextBundle.h"

#include <QString>

// Texts of the first-use journey of the product's keyboard (welcome, languages and words, turning
// the keyboard on, the microphone and a first voice message, translating a copied message,
// privacy, the end of the journey) and the sample phrases of its practice steps.
class InputJourneyStrings
{
public:
    InputJourneyStrings() = delete;

    static constexpr const char16_t* coffeeSample = u"明天见！要不要一起喝杯咖啡？";

    // The core's text lookup (InputStrings::localized): the English wording as key, then the
    // registered product's name in place of "Quibrel".
    static QString localized(const char* key);

    // The guide language: the core's localization that the user's preferred languages select, or
    // "en". Chosen anew on every use.
    static QString guideLocalization();
    // Where the guide-language texts are read: the guide language's table, or the core's texts as
    // a whole when that table is missing.
    static InputTextBundle::Table guideBundle();

    static QString productNotListed();
    static QString welcomeToProduct();
    static QString welcomeTagline();
    static QString paste();
    static QString readingCopiedText();
    static QString pasteReadFailed();
    static QString copyFirst();
    static QString nowTapPaste();
    static QString iveGotIt();
    static QString welcomeGreeting();
    static QString letsGo();
    static QString aLittleSetup();
    static QString yourVoiceTranslated();
    static QString aLittleMoreYou();
    static QString theirWordsUnderstood();
    static QString readyToExplore();
    static QString makeRoomForProduct();
    static QString turnOnKeyboardAndFullAccess();
    static QString almostReadyWaiting();
    static QString privacyMatters();
    static QString privacyDetail();
    static QString keyboardsSettingsPath();
    static QString backLetsTryIt();
    static QString letMeHearYou();
    static QString youControlRecording();
    static QString quietVoiceWelcome();
    static QString microphoneStandbyDetail();
    static QString microphoneReady();
    static QString findYourNewKeyboard();
    // "Touch and hold %@, then choose Quibrel." looked up, its "%@" left for the caller to fill.
    static QString touchAndHoldFormat();
    // The same text with the globe key "🌐" in place of "%@".
    static QString touchAndHoldGlobe();
    static QString thereYouAre();
    static QString sayItYourWay();
    static QString voiceTranslationSteps();
    static QString softlyIsFine();
    static QString youDidIt();
    static QString howAboutCoffeeTomorrow();
    static QString translationLandsInInputBox();
    static QString letsGetToKnowYou();
    static QString preferencesDetail();
    static QString aLittleHint();
    static QString languagesYouOftenSpeak();
    static QString wordsWorthRemembering();
    static QString howYouExpressYourself();
    static QString findTheseInSettings();
    static QString nowTheirTurn();
    static QString pasteTranslationSteps();
    static QString twoWaysToChat();
    static QString understandAMessage();
    static QString expressYourselfWithoutSpeaking();
    static QString yourChosenLanguage();
    static QString copyASampleMessage();
    static QString copiedTryTextKeyboard();
    static QString pastedTextLanguageDetail();
    static QString tapToOpenKeyboard();
    static QString gotIt();
    static QString goOnSayHello();
    static QString keyboardReadyEverywhere();
    static QString rightHereWhenNeeded();
    static QString startExploring();
    static QString personalizeLater();
    static QString speakAndTranslate();
    static QString pasteAndTranslate();
    static QString tryOneVoiceMessage();
    static QString startTheJourney();
    static QString whichLanguage();
    static QString wordsCanTravelFurther();
    static QString chooseMessageLanguage();
    static QString startWithAHello();
    static QString turnOnMicAndTry();
    static QString hold();
    static QString andChooseProduct();
    static QString newKeyboardStartsHere();

    // Read in the guide language, without the product name.
    static QString greetingInGuideLanguage();
    static QString farewellInGuideLanguage();

    // Practice phrases, never looked up: a guide in English practises with Chinese phrases, a guide
    // in any other language with English ones.
    static QString greetingSample();
    static QString farewellSample();
    // "欢迎来到Quibrel" when the user's first preferred language is English (or there is none),
    // otherwise "Welcome to Quibrel". The product word stays as written.
    static QString welcomeSample();
};
