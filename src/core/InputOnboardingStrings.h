#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Texts for setting up the product's keyboard and its first use: the welcome, Full Access, the
// microphone, the globe key, a first dictation, languages and writing style, the closing screen.
class InputOnboardingStrings
{
public:
    InputOnboardingStrings() = delete;

    // The core's text lookup (InputStrings::localized): the English wording as key, then the
    // registered product's name in place of "Quibrel".
    static QString localized(const char* key);

    // The product's logo "quibrel_logo.png" among the core's resources, or none when it is not there.
    static std::optional<QUrl> logoURL();

    static QString okAllSet();
    static QString apps();
    static QString yourPrivacyThoughtfullyProtected();
    static QString almostReady();
    static QString turnOnFullAccessThenSpeak();
    static QString fullAccessSettingsPath();
    static QString keyboards();
    static QString allowFullAccess();
    static QString allowFullAccessQuestion();
    static QString allow();
    static QString openProductSettings();
    static QString letsSetUpYourKeyboard();
    static QString aFewSimpleSteps();
    static QString setUpProduct();
    static QString enableProductInSettings();
    static QString floatingGuideStaysWithYou();
    static QString goToSettings();
    static QString backFromSettings();
    static QString testMyKeyboard();
    static QString floatingGuideUnavailable();
    static QString keyboardsSettingsPath();
    static QString openSettingsWithoutGuide();
    static QString fullAccessPrivacy();
    static QString letProductHearYou();
    static QString microphonePermissionExplanation();
    static QString allowMicrophone();
    static QString holdTheGlobe();
    static QString switchKeyboardSteps();
    static QString productKeyboardIsReady();
    static QString productNotListed();
    static QString saySomething();
    static QString dictationSteps();
    static QString wordsWillAppearHere();
    static QString youJustTypedWithYourVoice();
    static QString next();
    static QString skipPractice();
    static QString tryDictatingAMessage();
    static QString changeYourMindMidSentence();
    static QString changeOfMindSample();
    static QString youCanSpeakSoftly();
    static QString quietSentenceHint();
    static QString youreInControl();
    static QString voiceSessionPrivacy();
    static QString yourVoiceYourLanguage();
    static QString languagesExplanation();
    static QString makeItSoundLikeYou();
    static QString writingStyleExplanation();
    static QString casualStyleSample();
    static QString formalStyleSample();
    static QString conciseStyleSample();
    static QString youreReady();
    static QString useProductWhereverYouType();
    static QString startUsingProduct();
    static QString tryInAnotherApp();
    static QString tryInAnotherAppSteps();
    static QString replayTheGuide();
    static QString back();
    static QString preparingYourGuide();
    static QString completeOneVoiceInput();
    static QString continueSetup();
    static QString activateVoiceInput();
};
