<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Dictation</name>
    <message>
        <source>Click a text field first</source>
        <translation>Click a text field first</translation>
    </message>
    <message>
        <source>Select some text first</source>
        <translation>Select some text first</translation>
    </message>
    <message>
        <source>Recording is too large</source>
        <translation>Recording is too large</translation>
    </message>
    <message>
        <source>Password field protected</source>
        <translation>Password field protected</translation>
    </message>
    <message>
        <source>Allow text insertion</source>
        <translation>Allow text insertion</translation>
    </message>
    <message>
        <source>Allow microphone access</source>
        <translation>Allow microphone access</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microphone unavailable</translation>
    </message>
    <message>
        <source>No speech detected</source>
        <translation>No speech detected</translation>
    </message>
    <message>
        <source>Connection interrupted</source>
        <translation>Connection interrupted</translation>
    </message>
    <message>
        <source>Please try again shortly</source>
        <translation>Please try again shortly</translation>
    </message>
    <message>
        <source>Sign in to continue</source>
        <translation>Sign in to continue</translation>
    </message>
    <message>
        <source>Review your input settings</source>
        <translation>Review your input settings</translation>
    </message>
    <message>
        <source>Could not save this recording</source>
        <translation>Could not save this recording</translation>
    </message>
    <message>
        <source>Voice input unavailable</source>
        <translation>Voice input unavailable</translation>
    </message>
    <message>
        <source>Shortcut needs setup</source>
        <translation>Shortcut needs setup</translation>
    </message>
    <message>
        <source>Text ready to copy</source>
        <translation>Text ready to copy</translation>
    </message>
    <message>
        <source>Check your text field</source>
        <translation>Check your text field</translation>
    </message>
    <message>
        <source>This input did not finish</source>
        <translation>This input did not finish</translation>
    </message>
    <message>
        <source>Click where you want to type, then use your dictation shortcut again.</source>
        <translation>Click where you want to type, then use your dictation shortcut again.</translation>
    </message>
    <message>
        <source>Select the text you want to translate, then use the translation shortcut again.</source>
        <translation>Select the text you want to translate, then use the translation shortcut again.</translation>
    </message>
    <message>
        <source>Record a shorter message, then try again.</source>
        <translation>Record a shorter message, then try again.</translation>
    </message>
    <message>
        <source>Voice input is disabled in password fields. Choose a regular text field instead.</source>
        <translation>Voice input is disabled in password fields. Choose a regular text field instead.</translation>
    </message>
    <message>
        <source>Allow Quibrel to use your microphone, then try speaking again.</source>
        <translation>Allow Quibrel to use your microphone, then try speaking again.</translation>
    </message>
    <message>
        <source>Check that your microphone is connected and available in Sound settings, then record again.</source>
        <translation>Check that your microphone is connected and available in Sound settings, then record again.</translation>
    </message>
    <message>
        <source>Try speaking again with your microphone nearby.</source>
        <translation>Try speaking again with your microphone nearby.</translation>
    </message>
    <message>
        <source>Try your dictation shortcut again shortly. There is no recording available to retry.</source>
        <translation>Try your dictation shortcut again shortly. There is no recording available to retry.</translation>
    </message>
    <message>
        <source>Open your account and sign in again, then start a new dictation.</source>
        <translation>Open your account and sign in again, then start a new dictation.</translation>
    </message>
    <message>
        <source>Your input settings changed on another device. Review them before recording again.</source>
        <translation>Your input settings changed on another device. Review them before recording again.</translation>
    </message>
    <message>
        <source>Voice input is not available for this account right now. Contact support if this continues.</source>
        <translation>Voice input is not available for this account right now. Contact support if this continues.</translation>
    </message>
    <message>
        <source>The input location changed. Copy your text and paste it where you want it. Your result is available for 15 minutes.</source>
        <translation>The input location changed. Copy your text and paste it where you want it. Your result is available for 15 minutes.</translation>
    </message>
    <message>
        <source>We could not confirm insertion. Check the text field before pasting again to avoid duplicates. Your result is available for 15 minutes.</source>
        <translation>We could not confirm insertion. Check the text field before pasting again to avoid duplicates. Your result is available for 15 minutes.</translation>
    </message>
    <message>
        <source>Try your dictation shortcut again. If this continues, copy the diagnostic details and contact support.</source>
        <translation>Try your dictation shortcut again. If this continues, copy the diagnostic details and contact support.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Open account</source>
        <translation>Open account</translation>
    </message>
    <message>
        <source>Review settings</source>
        <translation>Review settings</translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation>Contact support</translation>
    </message>
    <message>
        <source>Copy text</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>Keyboard translation</source>
        <translation>Keyboard translation</translation>
    </message>
    <message>
        <source>Real-time translation</source>
        <translation>Real-time translation</translation>
    </message>
    <message>
        <source>Cross-App Translation</source>
        <translation>Cross-App Translation</translation>
    </message>
    <message>
        <source>Local video translation</source>
        <translation>Local video translation</translation>
    </message>
    <message>
        <source>History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Dictionary</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Your keyring could not be read, so you are not signed in. Unlock it, then restart Quibrel.</source>
        <translation>Your keyring could not be read, so you are not signed in. Unlock it, then restart Quibrel.</translation>
    </message>
    <message>
        <source>Stop live translation before starting voice input.</source>
        <translation>Stop live translation before starting voice input.</translation>
    </message>
    <message>
        <source>Could not reach the service. Check your connection and try again.</source>
        <translation>Could not reach the service. Check your connection and try again.</translation>
    </message>
    <message>
        <source>A file of Quibrel could not be read or written on this computer.</source>
        <translation>A file of Quibrel could not be read or written on this computer.</translation>
    </message>
    <message>
        <source>The operation could not be completed.</source>
        <translation>The operation could not be completed.</translation>
    </message>
    <message>
        <source>Apple account</source>
        <translation>Apple account</translation>
    </message>
    <message>
        <source>Use up to 80 characters for a word or name.</source>
        <translation>Use up to 80 characters for a word or name.</translation>
    </message>
    <message>
        <source>Use up to 80 characters for the phrase and 4,000 for the text.</source>
        <translation>Use up to 80 characters for the phrase and 4,000 for the text.</translation>
    </message>
    <message>
        <source>Quibrel account</source>
        <translation>Quibrel account</translation>
    </message>
    <message>
        <source>Open your desktop&apos;s accessibility settings and turn on assistive technologies, then try again.</source>
        <translation>Open your desktop&apos;s accessibility settings and turn on assistive technologies, then try again.</translation>
    </message>
    <message>
        <source>Open your desktop&apos;s sound settings and choose and unmute your microphone, then try again.</source>
        <translation>Open your desktop&apos;s sound settings and choose and unmute your microphone, then try again.</translation>
    </message>
    <message>
        <source>Open settings to let Quibrel turn on your desktop’s assistive technologies, which typing into other apps needs. If they stay off, turn them on in your desktop’s accessibility settings, then return here.</source>
        <translation>Open settings to let Quibrel turn on your desktop’s assistive technologies, which typing into other apps needs. If they stay off, turn them on in your desktop’s accessibility settings, then return here.</translation>
    </message>
    <message>
        <source>Your input is kept on this computer for up to 15 minutes. Retry when the connection or service is available. Starting a new recording or dismissing this message discards it.</source>
        <translation>Your input is kept on this computer for up to 15 minutes. Retry when the connection or service is available. Starting a new recording or dismissing this message discards it.</translation>
    </message>
    <message>
        <source>Check the free space on this computer, then record again. If this continues, contact support.</source>
        <translation>Check the free space on this computer, then record again. If this continues, contact support.</translation>
    </message>
    <message>
        <source>Check your shortcut in setup. Another app may be using the same keys.</source>
        <translation>Check your shortcut in setup. Another app may be using the same keys.</translation>
    </message>
    <message>
        <source>Your input is kept on this computer for up to 15 minutes. Try again, or copy the diagnostic details and contact support. Dismissing this message discards the saved input.</source>
        <translation>Your input is kept on this computer for up to 15 minutes. Try again, or copy the diagnostic details and contact support. Dismissing this message discards the saved input.</translation>
    </message>
    <message>
        <source>Open your desktop&apos;s keyboard settings and make sure the Fn key opens nothing else, then try again.</source>
        <translation>Open your desktop&apos;s keyboard settings and make sure the Fn key opens nothing else, then try again.</translation>
    </message>
</context>
</TS>
