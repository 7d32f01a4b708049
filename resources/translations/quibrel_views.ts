<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>AccountEmailForm</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At least 8 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check your inbox for the verification code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send code</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AccountView</name>
    <message>
        <source>Sign in to Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create your account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset your password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resend in %1s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password updated. You can sign in now.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActivitySpinner</name>
    <message>
        <source>In progress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Open Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show / hide floating bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioBars</name>
    <message>
        <source>Microphone level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hearing your voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Listening</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BarChip</name>
    <message>
        <source>Show voice controls</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CheckForUpdatesButton</name>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContextHelp</name>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DetailColumn</name>
    <message>
        <source>No service is configured for this copy of Quibrel, so there is no account to sign in to.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FloatingBar</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start dictation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish dictation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View original &amp; translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy last output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide floating bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FloatingSubtitles</name>
    <message>
        <source>Return to translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close floating window</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FnShortcutHelp</name>
    <message>
        <source>Fn opens emoji or system dictation?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If a shortcut in your desktop’s keyboard settings uses Fn, remove it there. Quibrel can still use this key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Keyboard settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpSheet</name>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use your dictation shortcut to insert translated text into the app you are using.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start App audio to translate another app. Floating subtitles appear when capture is ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll back to read earlier subtitles. Turn Follow on to return to the latest sentence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explore Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <source>Keyboard translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold to speak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go hands-free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-tap to start. Tap to finish. Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InlineUpdateProgress</name>
    <message>
        <source>Cancel update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputIssueView</name>
    <message>
        <source>Details copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy diagnostic details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input issue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagnostics include only app and system versions, the error category and the failed step. Audio, text and account details are not included.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputJourneyView</name>
    <message>
        <source>Talk naturally.
Let your keyboard keep up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write messages, emails and ideas in your own words — without switching apps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A little setup.
A lot less typing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two permissions let Quibrel hear you and put your words in the right place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your voice.
Your language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the language you speak, or translate your voice as you write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One shortcut.
Anywhere you type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold to speak. Double-tap for hands-free input. Press Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Say it.
See it written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try a message or an email. Nothing is sent; your words stay in this practice area.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready for
your next thought.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click a text field in any app, then use your shortcut. Change the output language whenever you like.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice input guide</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputProductivityView</name>
    <message>
        <source>Your first dictation starts your progress. Words written and estimated time saved will appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this computer. Estimated against typing 40 words/min, minus recording and processing time. Word counts are approximate, not billing usage.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Words written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes saved · estimated</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputPromptEditor</name>
    <message>
        <source>%lld/100</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IssueDetailsButton</name>
    <message>
        <source>See details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyCompleteIllustration</name>
    <message>
        <source>Less typing. More you.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyCompleteStep</name>
    <message>
        <source>You can reopen this guide from Keyboard translation or Settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyLanguageIllustration</name>
    <message>
        <source>Output language and writing style sync with your account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak in any language. Keep your words in that language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak naturally. Your text arrives in the language you choose.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyLanguageStep</name>
    <message>
        <source>Keep original language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate my voice</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyPermissionsStep</name>
    <message>
        <source>Insert words into other apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hear your voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled, but not working?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quibrel turns on your desktop’s assistive technologies itself. If typing still fails, turn them on in your desktop’s accessibility settings and restart the app you type into. Quit other apps using the same shortcut. Return here to check again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyPracticeIllustration</name>
    <message>
        <source>When shall we meet?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An update for the team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your words, ready to use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email practice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try: Please send me the updated proposal by Friday. Thank you!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message practice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try: Shall we meet tomorrow afternoon at three?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyPracticeStep</name>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Practice scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try dictation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyProgress</name>
    <message>
        <source>Setup progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%lld / %lld</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyShortcutIllustration</name>
    <message>
        <source>Hold · Speak · Release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-tap to start. Tap to finish. Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JourneyShortcutStep</name>
    <message>
        <source>Dictation shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recording starts during this test.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut detected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold your shortcut to test it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageChooser</name>
    <message>
        <source>Output language</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageList</name>
    <message>
        <source>No matching languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All languages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageOptionRow</name>
    <message>
        <source>Remove favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite language</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaCurrentCaption</name>
    <message>
        <source>Your subtitles will appear here.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaPreparationStatus</name>
    <message>
        <source>Preparing playback audio…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaSetupView</name>
    <message>
        <source>Local video translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose translation languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start translation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaTransport</name>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back 15 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward 15 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mini player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaVolume</name>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaWorkspace</name>
    <message>
        <source>Return video to this window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local video translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBanner</name>
    <message>
        <source>Dismiss message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PermissionCard</name>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PermissionWalkthrough</name>
    <message>
        <source>Illustration · Your desktop’s layout may differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on Quibrel, then return here. We will check the permission automatically.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permissions are ready. Continue when you are ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PracticeCard</name>
    <message>
        <source>Write in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Practice text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak naturally. Make it yours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View original &amp; translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try it here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try dictation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PracticeTextArea</name>
    <message>
        <source>Practice text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your words appear here…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesView</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language and writing preferences sync across your devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translation settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dictation shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If another dictation app uses Fn, choose a different shortcut or quit that app.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate selected text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show floating bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your microphone, on your terms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording starts only when you ask, and stops when you finish or cancel. Audio is sent to Quibrel for processing. Local audio is removed after completion; failed requests can be retried or discarded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Review permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out of Quibrel?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProductDemoView</name>
    <message>
        <source>Preview · Sample data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Español</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message practice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate selected text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold · Speak · Release</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProductOnboardingView</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something for you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try it. Make yourself at home.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect hearts and minds across every language barrier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue with your Quibrel account. Set up permissions only when you need a feature.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hello there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start exploring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product tour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProviderSignInButton</name>
    <message>
        <source>Continue with Apple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue with Email</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultView</name>
    <message>
        <source>Your last dictation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupChecklist</name>
    <message>
        <source>Finish setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShortcutLabels</name>
    <message>
        <source>Ctrl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fn</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SidebarAccountMenu</name>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SidebarColumn</name>
    <message>
        <source>Finish setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explore Quibrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SidebarRow</name>
    <message>
        <source>Translating</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SubtitlePanel</name>
    <message>
        <source>Mini player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncConflictCard</name>
    <message>
        <source>Settings changed on another device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use cloud settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TourTopics</name>
    <message>
        <source>Live conversation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak and hear the translation. Take turns in conversation mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos and live streams, with subtitles you understand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak to write. Translate text where you work.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solo Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow talks and classes in your language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversation Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two languages, one easy conversation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitles for videos and live streams</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitles for audio playing in other apps on your computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local video translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a video. Add translated subtitles.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak and translate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak your language. Send your reply in theirs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate selected text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select text in a supported app, then use the translation shortcut.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Transcript</name>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranscriptCard</name>
    <message>
        <source>Play from this sentence</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranscriptList</name>
    <message>
        <source>Transcript</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranscriptPane</name>
    <message>
        <source>Follow latest subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your subtitles will appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles (.srt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text (.txt)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationDisplaySettingsView</name>
    <message>
        <source>Display settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transcript font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitle font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your subtitles will appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationHistoryRow</name>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete translation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationHistoryView</name>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved on this computer, separately for each account. Voice-input dictations are not saved here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your translations, in one place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed translations will appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No matching entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationLanguageButton</name>
    <message>
        <source>Choose language</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationOptionsView</name>
    <message>
        <source>Change translation languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speak translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise reduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop translation to change voice options.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationSessionControls</name>
    <message>
        <source>Start translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationView</name>
    <message>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return to translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow talks and classes in your language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two languages, one easy conversation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live subtitles for videos, games &amp; apps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a video or audio file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solo Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversation Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start translation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdatePreferences</name>
    <message>
        <source>Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateReminder</name>
    <message>
        <source>Downloads in the background, then restarts Quibrel when your current task is finished.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VocabularyRow</name>
    <message>
        <source>Delete entry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VocabularySheet</name>
    <message>
        <source>Word or name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spoken phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text to insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example: my sign off → Best regards, Alex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VocabularyView</name>
    <message>
        <source>Your words, understood.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add names and terms you want Quibrel to get right.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A few words. A whole message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn a spoken phrase into text you use often.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add your first word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add your first shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No matching entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dictionary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add shortcut</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WalkthroughPicture</name>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow the applications below to access your microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow the applications below to control your computer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WalkthroughSidebar</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Accounts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse &amp; Touchpad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
