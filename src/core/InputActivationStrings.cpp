/*
 * Each text function hands its English wording to one lookup, which passes it on to InputStrings.
 * Nothing is cached here, so each call asks again. The wordings stand inside QT_TRANSLATE_NOOP,
 * which marks them for Qt's lupdate tool and leaves just the literal at run time.
 */
#include "core/InputActivationStrings.h"

#include "core/InputStrings.h"

QString InputActivationStrings::localized(const char* key)
{
    return InputStrings::localized(key);
}

QString InputActivationStrings::keepOpenWhileMicrophoneStarts()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keep Quibrel open briefly while the microphone starts."));
}

QString InputActivationStrings::microphoneStillInUse()
{
    // The context name in the first argument serves lupdate only; at run time the lookup receives
    // just the wording.
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "The microphone is still in use. End the other recording or call, then try again."));
}

QString InputActivationStrings::turningOnMicrophone()
{
    // The ellipsis is the single character U+2026 and part of the key; three dots would make a
    // different key.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Turning on microphone…"));
}

QString InputActivationStrings::readyToGo()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Ready to go"));
}

QString InputActivationStrings::swipeBackToContinue()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Swipe back to your app to continue"));
}

QString InputActivationStrings::productIsOn()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Quibrel is on"));
}

QString InputActivationStrings::swipeRightAtBottomEdge()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Swipe right at the bottom edge"));
}

QString InputActivationStrings::keyboardSetUp()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard set up"));
}

QString InputActivationStrings::tapMicrophoneToStart()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Tap the microphone on your keyboard to start."));
}

QString InputActivationStrings::keyboardSetupAndHelp()
{
    // Qt buttons and menus take a single ampersand as a shortcut marker, so a view of that kind
    // has to double it.
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard setup & help"));
}

QString InputActivationStrings::keyboardAccessConfirmed()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Keyboard access confirmed on this iPhone."));
}

QString InputActivationStrings::microphoneActive()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Microphone active"));
}

QString InputActivationStrings::continueInYourApp()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Continue in your app"));
}

QString InputActivationStrings::swipeRightToReturn()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "Swipe right along the bottom edge to return to your app."));
}

// Counterpart of swipeRightToReturn for devices with a Home button; the caller chooses between the
// two.
QString InputActivationStrings::backButtonToReturn()
{
    return localized(QT_TRANSLATE_NOOP(
        "VoiceInputCore", "Use the system back button at the top, or double-click Home to return to your app."));
}

QString InputActivationStrings::startSpeakingNow()
{
    return localized(QT_TRANSLATE_NOOP("VoiceInputCore", "You can start speaking now"));
}
