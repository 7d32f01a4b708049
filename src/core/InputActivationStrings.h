#pragma once

#include <QString>

// Texts of the keyboard's activation screen: the product turns the microphone on, confirms that the
// keyboard is set up and shows the way back to the app the user was typing in.
class InputActivationStrings
{
public:
    InputActivationStrings() = delete;

    // The core's text lookup (InputStrings::localized): the English wording as key, then the
    // registered product's name in place of "Quibrel".
    static QString localized(const char* key);

    static QString keepOpenWhileMicrophoneStarts();
    static QString microphoneStillInUse();
    static QString turningOnMicrophone();
    static QString readyToGo();
    static QString swipeBackToContinue();
    static QString productIsOn();
    static QString swipeRightAtBottomEdge();
    static QString keyboardSetUp();
    static QString tapMicrophoneToStart();
    static QString keyboardSetupAndHelp();
    static QString keyboardAccessConfirmed();
    static QString microphoneActive();
    static QString continueInYourApp();
    static QString swipeRightToReturn();
    static QString backButtonToReturn();
    static QString startSpeakingNow();
};
