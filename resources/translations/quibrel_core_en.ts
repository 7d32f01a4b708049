<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>VoiceInputCore</name>
    <message>
        <source>Allow microphone access in Settings, then activate voice input again.</source>
        <translation>Allow microphone access in Settings, then activate voice input again.</translation>
    </message>
    <message>
        <source>Finish the current recording or translation before starting voice input.</source>
        <translation>Finish the current recording or translation before starting voice input.</translation>
    </message>
    <message>
        <source>No speech detected. Try speaking again.</source>
        <translation>No speech detected. Try speaking again.</translation>
    </message>
    <message>
        <source>These settings changed on another device. Your local edit is saved; review the cloud version before editing again.</source>
        <translation>These settings changed on another device. Your local edit is saved; review the cloud version before editing again.</translation>
    </message>
    <message>
        <source>Open Quibrel and sign in to use voice input.</source>
        <translation>Open Quibrel and sign in to use voice input.</translation>
    </message>
    <message>
        <source>The text field changed. Tap Insert to use the result here.</source>
        <translation>The text field changed. Tap Insert to use the result here.</translation>
    </message>
    <message>
        <source>Something interrupted this input. Please try again.</source>
        <translation>Something interrupted this input. Please try again.</translation>
    </message>
    <message>
        <source>Voice input is not enabled for this account yet.</source>
        <translation>Voice input is not enabled for this account yet.</translation>
    </message>
    <message>
        <source>Wait for the current input to finish, then try again.</source>
        <translation>Wait for the current input to finish, then try again.</translation>
    </message>
    <message>
        <source>Voice processing is temporarily unavailable. Please try again later.</source>
        <translation>Voice processing is temporarily unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>Tell me how you like to express yourself.</source>
        <translation>Tell me how you like to express yourself.</translation>
    </message>
    <message>
        <source>Usage tutorial</source>
        <translation>Usage tutorial</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Translate into %@</source>
        <translation>Translate into %@</translation>
    </message>
    <message>
        <source>Copy translation</source>
        <translation>Copy translation</translation>
    </message>
    <message>
        <source>Clear translation</source>
        <translation>Clear translation</translation>
    </message>
    <message>
        <source>Paste up to 8000 characters at a time.</source>
        <translation>Paste up to 8000 characters at a time.</translation>
    </message>
    <message>
        <source>Tap Paste to translate into %@</source>
        <translation>Tap Paste to translate into %@</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Speak</source>
        <translation>Speak</translation>
    </message>
    <message>
        <source>Enter up to 100 characters</source>
        <translation>Enter up to 100 characters</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Follow System</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Speak naturally, express yourself anywhere.</source>
        <translation>Speak naturally, express yourself anywhere.</translation>
    </message>
    <message>
        <source>Keyboard translation</source>
        <translation>Keyboard translation</translation>
    </message>
    <message>
        <source>Give it a try!</source>
        <translation>Give it a try!</translation>
    </message>
    <message>
        <source>Verbatim / polished, formal / excited, with / without punctuation, remove fillers</source>
        <translation>Verbatim / polished, formal / excited, with / without punctuation, remove fillers</translation>
    </message>
    <message>
        <source>Your vocabulary holds up to 100 words. Remove one to add another.</source>
        <translation>Your vocabulary holds up to 100 words. Remove one to add another.</translation>
    </message>
    <message>
        <source>Choose up to 3 languages. Deselect one to add another.</source>
        <translation>Choose up to 3 languages. Deselect one to add another.</translation>
    </message>
    <message>
        <source>Immediately</source>
        <translation>Immediately</translation>
    </message>
    <message>
        <source>Amazing! You saved %.1f minutes this month</source>
        <translation>Amazing! You saved %.1f minutes this month</translation>
    </message>
    <message>
        <source>Translation style</source>
        <translation>Translation style</translation>
    </message>
    <message>
        <source>Words this month</source>
        <translation>Words this month</translation>
    </message>
    <message>
        <source>A little more in sync</source>
        <translation>A little more in sync</translation>
    </message>
    <message>
        <source>Auto-detected, with a little help from you.</source>
        <translation>Auto-detected, with a little help from you.</translation>
    </message>
    <message>
        <source>Your names and special words, remembered.</source>
        <translation>Your names and special words, remembered.</translation>
    </message>
    <message>
        <source>Say a little. Let your shortcuts do the rest.</source>
        <translation>Say a little. Let your shortcuts do the rest.</translation>
    </message>
    <message>
        <source>Keyboard translation settings</source>
        <translation>Keyboard translation settings</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Microphone is on</source>
        <translation>Microphone is on</translation>
    </message>
    <message>
        <source>Microphone is off</source>
        <translation>Microphone is off</translation>
    </message>
    <message>
        <source>Turn on microphone</source>
        <translation>Turn on microphone</translation>
    </message>
    <message>
        <source>Turn off microphone</source>
        <translation>Turn off microphone</translation>
    </message>
    <message>
        <source>Turn off microphone automatically</source>
        <translation>Turn off microphone automatically</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>Frequent input languages</source>
        <translation>Frequent input languages</translation>
    </message>
    <message>
        <source>When you say</source>
        <translation>When you say</translation>
    </message>
    <message>
        <source>Insert this text</source>
        <translation>Insert this text</translation>
    </message>
    <message>
        <source>Try a shortcut</source>
        <translation>Try a shortcut</translation>
    </message>
    <message>
        <source>Turn off after this time without a recording.</source>
        <translation>Turn off after this time without a recording.</translation>
    </message>
    <message>
        <source>Stays ready until you turn it off or iOS interrupts it.</source>
        <translation>Stays ready until you turn it off or iOS interrupts it.</translation>
    </message>
    <message>
        <source>Microphone permission is managed in iOS Settings.</source>
        <translation>Microphone permission is managed in iOS Settings.</translation>
    </message>
    <message>
        <source>Source text</source>
        <translation>Source text</translation>
    </message>
    <message>
        <source>Tap to speak</source>
        <translation>Tap to speak</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Retry input</source>
        <translation>Retry input</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Original language</source>
        <translation>Original language</translation>
    </message>
    <message>
        <source>Natural</source>
        <translation>Natural</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Formal</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Casual</translation>
    </message>
    <message>
        <source>Voice keyboard</source>
        <translation>Voice keyboard</translation>
    </message>
    <message>
        <source>Speak naturally. Write in any language.</source>
        <translation>Speak naturally. Write in any language.</translation>
    </message>
    <message>
        <source>Dictate, translate and type in your favorite apps. Choose an output language and let Quibrel handle the wording.</source>
        <translation>Dictate, translate and type in your favorite apps. Choose an output language and let Quibrel handle the wording.</translation>
    </message>
    <message>
        <source>End voice session</source>
        <translation>End voice session</translation>
    </message>
    <message>
        <source>Activate voice input</source>
        <translation>Activate voice input</translation>
    </message>
    <message>
        <source>Voice input is ready. Return to your app and switch to the Quibrel keyboard.</source>
        <translation>Voice input is ready. Return to your app and switch to the Quibrel keyboard.</translation>
    </message>
    <message>
        <source>Set up your keyboard</source>
        <translation>Set up your keyboard</translation>
    </message>
    <message>
        <source>In Settings, open General → Keyboard → Keyboards → Add New Keyboard, choose Quibrel, then enable Allow Full Access.</source>
        <translation>In Settings, open General → Keyboard → Keyboards → Add New Keyboard, choose Quibrel, then enable Allow Full Access.</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Full Access lets the keyboard communicate with Quibrel and sync settings. Audio is recorded only during an active voice session, shown by the iOS microphone indicator.</source>
        <translation>Full Access lets the keyboard communicate with Quibrel and sync settings. Audio is recorded only during an active voice session, shown by the iOS microphone indicator.</translation>
    </message>
    <message>
        <source>Try your Quibrel keyboard here</source>
        <translation>Try your Quibrel keyboard here</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Output language</translation>
    </message>
    <message>
        <source>Make it yours</source>
        <translation>Make it yours</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Personal dictionary</source>
        <translation>Personal dictionary</translation>
    </message>
    <message>
        <source>Snippets</source>
        <translation>Snippets</translation>
    </message>
    <message>
        <source>Discard conflicting edits and use cloud settings</source>
        <translation>Discard conflicting edits and use cloud settings</translation>
    </message>
    <message>
        <source>Settings saved in the cloud</source>
        <translation>Settings saved in the cloud</translation>
    </message>
    <message>
        <source>Local changes waiting to sync</source>
        <translation>Local changes waiting to sync</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>All languages</source>
        <translation>All languages</translation>
    </message>
    <message>
        <source>Search languages</source>
        <translation>Search languages</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>Show letter keys</source>
        <translation>Show letter keys</translation>
    </message>
    <message>
        <source>Correct typed words</source>
        <translation>Correct typed words</translation>
    </message>
    <message>
        <source>Haptic feedback</source>
        <translation>Haptic feedback</translation>
    </message>
    <message>
        <source>Keyboard sounds</source>
        <translation>Keyboard sounds</translation>
    </message>
    <message>
        <source>Voice session duration</source>
        <translation>Voice session duration</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>15 minutes</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>1 hour</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>The microphone stays available during this session so recording can start from the keyboard. End the session at any time in Quibrel.</source>
        <translation>The microphone stays available during this session so recording can start from the keyboard. End the session at any time in Quibrel.</translation>
    </message>
    <message>
        <source>Spoken languages</source>
        <translation>Spoken languages</translation>
    </message>
    <message>
        <source>Detected automatically. Optionally select up to three languages as hints.</source>
        <translation>Detected automatically. Optionally select up to three languages as hints.</translation>
    </message>
    <message>
        <source>Add the correct spelling of names, brands and specialized words.</source>
        <translation>Add the correct spelling of names, brands and specialized words.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Correct spelling</source>
        <translation>Correct spelling</translation>
    </message>
    <message>
        <source>Spoken forms, separated by commas</source>
        <translation>Spoken forms, separated by commas</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Any language</source>
        <translation>Any language</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Say a complete shortcut phrase to insert its saved text.</source>
        <translation>Say a complete shortcut phrase to insert its saved text.</translation>
    </message>
    <message>
        <source>Snippet name</source>
        <translation>Snippet name</translation>
    </message>
    <message>
        <source>Snippet text</source>
        <translation>Snippet text</translation>
    </message>
    <message>
        <source>Listening…</source>
        <translation>Listening…</translation>
    </message>
    <message>
        <source>Writing…</source>
        <translation>Writing…</translation>
    </message>
    <message>
        <source>Open Quibrel</source>
        <translation>Open Quibrel</translation>
    </message>
    <message>
        <source>Open Quibrel from your Home Screen, activate voice input, then return here.</source>
        <translation>Open Quibrel from your Home Screen, activate voice input, then return here.</translation>
    </message>
    <message>
        <source>Enable Full Access to use voice input.</source>
        <translation>Enable Full Access to use voice input.</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Translate selected text</source>
        <translation>Translate selected text</translation>
    </message>
    <message>
        <source>Select text in your app, then tap Translate.</source>
        <translation>Select text in your app, then tap Translate.</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Next keyboard</source>
        <translation>Next keyboard</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Letters</source>
        <translation>Letters</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Numbers</translation>
    </message>
    <message>
        <source>Hide keyboard</source>
        <translation>Hide keyboard</translation>
    </message>
    <message>
        <source>Finish recording</source>
        <translation>Finish recording</translation>
    </message>
    <message>
        <source>Cancel input</source>
        <translation>Cancel input</translation>
    </message>
    <message>
        <source>Inserted</source>
        <translation>Inserted</translation>
    </message>
    <message>
        <source>Insertion may already have happened. Check the text before inserting again.</source>
        <translation>Insertion may already have happened. Check the text before inserting again.</translation>
    </message>
    <message>
        <source>This language will apply when you finish recording.</source>
        <translation>This language will apply when you finish recording.</translation>
    </message>
    <message>
        <source>This language will apply to your next input.</source>
        <translation>This language will apply to your next input.</translation>
    </message>
    <message>
        <source>Add snippets in Quibrel to insert them here.</source>
        <translation>Add snippets in Quibrel to insert them here.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Keep Quibrel open briefly while the microphone starts.</source>
        <translation>Keep Quibrel open briefly while the microphone starts.</translation>
    </message>
    <message>
        <source>The microphone is still in use. End the other recording or call, then try again.</source>
        <translation>The microphone is still in use. End the other recording or call, then try again.</translation>
    </message>
    <message>
        <source>Turning on microphone…</source>
        <translation>Turning on microphone…</translation>
    </message>
    <message>
        <source>Ready to go</source>
        <translation>Ready to go</translation>
    </message>
    <message>
        <source>Swipe back to your app to continue</source>
        <translation>Swipe back to your app to continue</translation>
    </message>
    <message>
        <source>Quibrel is on</source>
        <translation>Quibrel is on</translation>
    </message>
    <message>
        <source>Swipe right at the bottom edge</source>
        <translation>Swipe right at the bottom edge</translation>
    </message>
    <message>
        <source>Keyboard set up</source>
        <translation>Keyboard set up</translation>
    </message>
    <message>
        <source>Tap the microphone on your keyboard to start.</source>
        <translation>Tap the microphone on your keyboard to start.</translation>
    </message>
    <message>
        <source>Keyboard setup &amp; help</source>
        <translation>Keyboard setup &amp; help</translation>
    </message>
    <message>
        <source>Keyboard access confirmed on this iPhone.</source>
        <translation>Keyboard access confirmed on this iPhone.</translation>
    </message>
    <message>
        <source>Microphone active</source>
        <translation>Microphone active</translation>
    </message>
    <message>
        <source>Continue in your app</source>
        <translation>Continue in your app</translation>
    </message>
    <message>
        <source>Swipe right along the bottom edge to return to your app.</source>
        <translation>Swipe right along the bottom edge to return to your app.</translation>
    </message>
    <message>
        <source>Use the system back button at the top, or double-click Home to return to your app.</source>
        <translation>Use the system back button at the top, or double-click Home to return to your app.</translation>
    </message>
    <message>
        <source>You can start speaking now</source>
        <translation>You can start speaking now</translation>
    </message>
    <message>
        <source>OK, all set!</source>
        <translation>OK, all set!</translation>
    </message>
    <message>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
    <message>
        <source>Your privacy, thoughtfully protected.</source>
        <translation>Your privacy, thoughtfully protected.</translation>
    </message>
    <message>
        <source>Almost ready!</source>
        <translation>Almost ready!</translation>
    </message>
    <message>
        <source>Turn on Full Access, then come back and speak.</source>
        <translation>Turn on Full Access, then come back and speak.</translation>
    </message>
    <message>
        <source>Settings → Apps → Quibrel → Keyboards → Allow Full Access</source>
        <translation>Settings → Apps → Quibrel → Keyboards → Allow Full Access</translation>
    </message>
    <message>
        <source>Keyboards</source>
        <translation>Keyboards</translation>
    </message>
    <message>
        <source>Allow Full Access</source>
        <translation>Allow Full Access</translation>
    </message>
    <message>
        <source>Allow Full Access?</source>
        <translation>Allow Full Access?</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Open Quibrel’s settings and follow the steps above.</source>
        <translation>Open Quibrel’s settings and follow the steps above.</translation>
    </message>
    <message>
        <source>Let’s set up your keyboard.</source>
        <translation>Let’s set up your keyboard.</translation>
    </message>
    <message>
        <source>A few simple steps. Then speak naturally, anywhere you type.</source>
        <translation>A few simple steps. Then speak naturally, anywhere you type.</translation>
    </message>
    <message>
        <source>Set up Quibrel</source>
        <translation>Set up Quibrel</translation>
    </message>
    <message>
        <source>Enable Quibrel in Settings</source>
        <translation>Enable Quibrel in Settings</translation>
    </message>
    <message>
        <source>The floating guide stays with you while you turn on the keyboard and Full Access.</source>
        <translation>The floating guide stays with you while you turn on the keyboard and Full Access.</translation>
    </message>
    <message>
        <source>Go to Settings</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>Back from Settings? Let’s check your keyboard.</source>
        <translation>Back from Settings? Let’s check your keyboard.</translation>
    </message>
    <message>
        <source>Test my keyboard</source>
        <translation>Test my keyboard</translation>
    </message>
    <message>
        <source>The floating guide isn’t available right now. You can still follow the steps below.</source>
        <translation>The floating guide isn’t available right now. You can still follow the steps below.</translation>
    </message>
    <message>
        <source>Open iPhone Settings → Apps → Quibrel → Keyboards.</source>
        <translation>Open iPhone Settings → Apps → Quibrel → Keyboards.</translation>
    </message>
    <message>
        <source>Open Settings without the guide</source>
        <translation>Open Settings without the guide</translation>
    </message>
    <message>
        <source>Full Access connects the keyboard to Quibrel and our processing service. We only upload the audio you choose to record.</source>
        <translation>Full Access connects the keyboard to Quibrel and our processing service. We only upload the audio you choose to record.</translation>
    </message>
    <message>
        <source>Let Quibrel hear you</source>
        <translation>Let Quibrel hear you</translation>
    </message>
    <message>
        <source>Allow microphone access to turn your speech into text. You choose when each recording starts and ends.</source>
        <translation>Allow microphone access to turn your speech into text. You choose when each recording starts and ends.</translation>
    </message>
    <message>
        <source>Allow microphone</source>
        <translation>Allow microphone</translation>
    </message>
    <message>
        <source>Hold the globe. Choose Quibrel.</source>
        <translation>Hold the globe. Choose Quibrel.</translation>
    </message>
    <message>
        <source>Tap the text box below. Touch and hold the globe on your keyboard, then choose Quibrel.</source>
        <translation>Tap the text box below. Touch and hold the globe on your keyboard, then choose Quibrel.</translation>
    </message>
    <message>
        <source>Quibrel keyboard is ready</source>
        <translation>Quibrel keyboard is ready</translation>
    </message>
    <message>
        <source>Don’t see Quibrel? Check that the keyboard and Full Access are enabled.</source>
        <translation>Don’t see Quibrel? Check that the keyboard and Full Access are enabled.</translation>
    </message>
    <message>
        <source>Say something. See it written.</source>
        <translation>Say something. See it written.</translation>
    </message>
    <message>
        <source>Tap the microphone on the keyboard, say a sentence, then tap the checkmark.</source>
        <translation>Tap the microphone on the keyboard, say a sentence, then tap the checkmark.</translation>
    </message>
    <message>
        <source>Your words will appear here…</source>
        <translation>Your words will appear here…</translation>
    </message>
    <message>
        <source>That’s it. You just typed with your voice.</source>
        <translation>That’s it. You just typed with your voice.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Skip practice</source>
        <translation>Skip practice</translation>
    </message>
    <message>
        <source>Try dictating a message</source>
        <translation>Try dictating a message</translation>
    </message>
    <message>
        <source>Change your mind mid-sentence. Quibrel helps tidy up the wording.</source>
        <translation>Change your mind mid-sentence. Quibrel helps tidy up the wording.</translation>
    </message>
    <message>
        <source>Let’s meet Friday at three. Actually, make that four.</source>
        <translation>Let’s meet Friday at three. Actually, make that four.</translation>
    </message>
    <message>
        <source>You can speak softly, too.</source>
        <translation>You can speak softly, too.</translation>
    </message>
    <message>
        <source>Bring your iPhone closer and try a quiet sentence.</source>
        <translation>Bring your iPhone closer and try a quiet sentence.</translation>
    </message>
    <message>
        <source>You’re in control.</source>
        <translation>You’re in control.</translation>
    </message>
    <message>
        <source>During an active voice session, the microphone stays available between recordings. Waiting audio is not saved or uploaded. End the session at any time.</source>
        <translation>During an active voice session, the microphone stays available between recordings. Waiting audio is not saved or uploaded. End the session at any time.</translation>
    </message>
    <message>
        <source>Your voice. Your language.</source>
        <translation>Your voice. Your language.</translation>
    </message>
    <message>
        <source>Choose the languages you speak and the language you want to write in. Change them from the keyboard anytime.</source>
        <translation>Choose the languages you speak and the language you want to write in. Change them from the keyboard anytime.</translation>
    </message>
    <message>
        <source>Make it sound like you.</source>
        <translation>Make it sound like you.</translation>
    </message>
    <message>
        <source>Choose a default writing style. The keyboard’s menu lets you change it anytime.</source>
        <translation>Choose a default writing style. The keyboard’s menu lets you change it anytime.</translation>
    </message>
    <message>
        <source>Are you free for lunch tomorrow? We could meet at noon.</source>
        <translation>Are you free for lunch tomorrow? We could meet at noon.</translation>
    </message>
    <message>
        <source>Would you be available for lunch tomorrow at noon?</source>
        <translation>Would you be available for lunch tomorrow at noon?</translation>
    </message>
    <message>
        <source>Lunch tomorrow? How about noon?</source>
        <translation>Lunch tomorrow? How about noon?</translation>
    </message>
    <message>
        <source>You’re ready.</source>
        <translation>You’re ready.</translation>
    </message>
    <message>
        <source>Use Quibrel wherever you type. Your language and style settings sync across devices.</source>
        <translation>Use Quibrel wherever you type. Your language and style settings sync across devices.</translation>
    </message>
    <message>
        <source>Start using Quibrel</source>
        <translation>Start using Quibrel</translation>
    </message>
    <message>
        <source>Try in another app</source>
        <translation>Try in another app</translation>
    </message>
    <message>
        <source>Swipe home, open an app, and tap a text field. The floating guide will show the way.</source>
        <translation>Swipe home, open an app, and tap a text field. The floating guide will show the way.</translation>
    </message>
    <message>
        <source>Replay the guide</source>
        <translation>Replay the guide</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Preparing your guide…</source>
        <translation>Preparing your guide…</translation>
    </message>
    <message>
        <source>Complete one voice input with Quibrel to continue.</source>
        <translation>Complete one voice input with Quibrel to continue.</translation>
    </message>
    <message>
        <source>Continue setup</source>
        <translation>Continue setup</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>Try it out</source>
        <translation>Try it out</translation>
    </message>
    <message>
        <source>See you tomorrow at noon.</source>
        <translation>See you tomorrow at noon.</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>No languages found</source>
        <translation>No languages found</translation>
    </message>
    <message>
        <source>Try a language name or code.</source>
        <translation>Try a language name or code.</translation>
    </message>
    <message>
        <source>Write in the language you speak.</source>
        <translation>Write in the language you speak.</translation>
    </message>
    <message>
        <source>Your words, spelled right.</source>
        <translation>Your words, spelled right.</translation>
    </message>
    <message>
        <source>Add a word</source>
        <translation>Add a word</translation>
    </message>
    <message>
        <source>A shortcut for your everyday words.</source>
        <translation>A shortcut for your everyday words.</translation>
    </message>
    <message>
        <source>Add a snippet</source>
        <translation>Add a snippet</translation>
    </message>
    <message>
        <source>Couldn’t save. Please try again.</source>
        <translation>Couldn’t save. Please try again.</translation>
    </message>
    <message>
        <source>Getting ready…</source>
        <translation>Getting ready…</translation>
    </message>
    <message>
        <source>Nicely done.</source>
        <translation>Nicely done.</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Don’t see Quibrel? Open Settings</source>
        <translation>Don’t see Quibrel? Open Settings</translation>
    </message>
    <message>
        <source>Welcome to Quibrel</source>
        <translation>Welcome to Quibrel</translation>
    </message>
    <message>
        <source>Speak your mind. Understand theirs.</source>
        <translation>Speak your mind. Understand theirs.</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Reading copied text…</source>
        <translation>Reading copied text…</translation>
    </message>
    <message>
        <source>Couldn’t read the copied text. Copy it again, then tap Paste.</source>
        <translation>Couldn’t read the copied text. Copy it again, then tap Paste.</translation>
    </message>
    <message>
        <source>Copy first</source>
        <translation>Copy first</translation>
    </message>
    <message>
        <source>Now tap Paste</source>
        <translation>Now tap Paste</translation>
    </message>
    <message>
        <source>I’ve got it!</source>
        <translation>I’ve got it!</translation>
    </message>
    <message>
        <source>Hi! Let’s make chatting a little easier.</source>
        <translation>Hi! Let’s make chatting a little easier.</translation>
    </message>
    <message>
        <source>Let’s go</source>
        <translation>Let’s go</translation>
    </message>
    <message>
        <source>A little setup</source>
        <translation>A little setup</translation>
    </message>
    <message>
        <source>Your voice, translated</source>
        <translation>Your voice, translated</translation>
    </message>
    <message>
        <source>A little more you</source>
        <translation>A little more you</translation>
    </message>
    <message>
        <source>Their words, understood</source>
        <translation>Their words, understood</translation>
    </message>
    <message>
        <source>Ready to explore</source>
        <translation>Ready to explore</translation>
    </message>
    <message>
        <source>Make room for Quibrel</source>
        <translation>Make room for Quibrel</translation>
    </message>
    <message>
        <source>Turn on the keyboard and Allow Full Access.</source>
        <translation>Turn on the keyboard and Allow Full Access.</translation>
    </message>
    <message>
        <source>Almost ready. I’ll wait right here!</source>
        <translation>Almost ready. I’ll wait right here!</translation>
    </message>
    <message>
        <source>Your privacy matters to us</source>
        <translation>Your privacy matters to us</translation>
    </message>
    <message>
        <source>Content is submitted for translation only when you choose to record or paste.</source>
        <translation>Content is submitted for translation only when you choose to record or paste.</translation>
    </message>
    <message>
        <source>Settings → Apps → Quibrel → Keyboards</source>
        <translation>Settings → Apps → Quibrel → Keyboards</translation>
    </message>
    <message>
        <source>Back? Let’s try it.</source>
        <translation>Back? Let’s try it.</translation>
    </message>
    <message>
        <source>Let me hear you</source>
        <translation>Let me hear you</translation>
    </message>
    <message>
        <source>You start and finish every recording.</source>
        <translation>You start and finish every recording.</translation>
    </message>
    <message>
        <source>A quiet voice is welcome, too.</source>
        <translation>A quiet voice is welcome, too.</translation>
    </message>
    <message>
        <source>Microphone standby isn’t continuous recording. Auto-close is available in keyboard settings.</source>
        <translation>Microphone standby isn’t continuous recording. Auto-close is available in keyboard settings.</translation>
    </message>
    <message>
        <source>Microphone ready</source>
        <translation>Microphone ready</translation>
    </message>
    <message>
        <source>Find your new keyboard</source>
        <translation>Find your new keyboard</translation>
    </message>
    <message>
        <source>Touch and hold %@, then choose Quibrel.</source>
        <translation>Touch and hold %@, then choose Quibrel.</translation>
    </message>
    <message>
        <source>There you are!</source>
        <translation>There you are!</translation>
    </message>
    <message>
        <source>Say it your way</source>
        <translation>Say it your way</translation>
    </message>
    <message>
        <source>Choose a target language. Tap the mic, speak, then tap ✓.</source>
        <translation>Choose a target language. Tap the mic, speak, then tap ✓.</translation>
    </message>
    <message>
        <source>Softly is fine. Take your time.</source>
        <translation>Softly is fine. Take your time.</translation>
    </message>
    <message>
        <source>Look at that — you did it!</source>
        <translation>Look at that — you did it!</translation>
    </message>
    <message>
        <source>How about coffee tomorrow?</source>
        <translation>How about coffee tomorrow?</translation>
    </message>
    <message>
        <source>The translation lands in the input box; your original stays in the keyboard.</source>
        <translation>The translation lands in the input box; your original stays in the keyboard.</translation>
    </message>
    <message>
        <source>Let’s get to know you</source>
        <translation>Let’s get to know you</translation>
    </message>
    <message>
        <source>These preferences are for voice input. Change them anytime.</source>
        <translation>These preferences are for voice input. Change them anytime.</translation>
    </message>
    <message>
        <source>A little hint goes a long way.</source>
        <translation>A little hint goes a long way.</translation>
    </message>
    <message>
        <source>The languages you often speak</source>
        <translation>The languages you often speak</translation>
    </message>
    <message>
        <source>Names and words worth remembering</source>
        <translation>Names and words worth remembering</translation>
    </message>
    <message>
        <source>How you like to express yourself</source>
        <translation>How you like to express yourself</translation>
    </message>
    <message>
        <source>You can find these in Keyboard translation settings.</source>
        <translation>You can find these in Keyboard translation settings.</translation>
    </message>
    <message>
        <source>Now, their turn</source>
        <translation>Now, their turn</translation>
    </message>
    <message>
        <source>Copy a message. Switch to the text icon, choose a language, and tap Paste.</source>
        <translation>Copy a message. Switch to the text icon, choose a language, and tap Paste.</translation>
    </message>
    <message>
        <source>Two ways to chat. One little swipe.</source>
        <translation>Two ways to chat. One little swipe.</translation>
    </message>
    <message>
        <source>Understand a message</source>
        <translation>Understand a message</translation>
    </message>
    <message>
        <source>Express yourself without speaking</source>
        <translation>Express yourself without speaking</translation>
    </message>
    <message>
        <source>Your chosen language</source>
        <translation>Your chosen language</translation>
    </message>
    <message>
        <source>Copy a sample message</source>
        <translation>Copy a sample message</translation>
    </message>
    <message>
        <source>Copied! Try the text keyboard.</source>
        <translation>Copied! Try the text keyboard.</translation>
    </message>
    <message>
        <source>Pasted text uses its own target language, separate from your voice preferences.</source>
        <translation>Pasted text uses its own target language, separate from your voice preferences.</translation>
    </message>
    <message>
        <source>Tap here to open your keyboard</source>
        <translation>Tap here to open your keyboard</translation>
    </message>
    <message>
        <source>Got it!</source>
        <translation>Got it!</translation>
    </message>
    <message>
        <source>Go on, say hello</source>
        <translation>Go on, say hello</translation>
    </message>
    <message>
        <source>Your keyboard is ready wherever you type.</source>
        <translation>Your keyboard is ready wherever you type.</translation>
    </message>
    <message>
        <source>I’m right here when you need me.</source>
        <translation>I’m right here when you need me.</translation>
    </message>
    <message>
        <source>Start exploring</source>
        <translation>Start exploring</translation>
    </message>
    <message>
        <source>Personalize later</source>
        <translation>Personalize later</translation>
    </message>
    <message>
        <source>Speak and translate</source>
        <translation>Speak and translate</translation>
    </message>
    <message>
        <source>Paste and translate</source>
        <translation>Paste and translate</translation>
    </message>
    <message>
        <source>Try one voice message first</source>
        <translation>Try one voice message first</translation>
    </message>
    <message>
        <source>Start the journey</source>
        <translation>Start the journey</translation>
    </message>
    <message>
        <source>Which language shall we translate into?</source>
        <translation>Which language shall we translate into?</translation>
    </message>
    <message>
        <source>Your words can travel further.</source>
        <translation>Your words can travel further.</translation>
    </message>
    <message>
        <source>Choose the language your message will be written in.</source>
        <translation>Choose the language your message will be written in.</translation>
    </message>
    <message>
        <source>Start with a hello…</source>
        <translation>Start with a hello…</translation>
    </message>
    <message>
        <source>Turn on the mic and try it</source>
        <translation>Turn on the mic and try it</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>and choose Quibrel.</source>
        <translation>and choose Quibrel.</translation>
    </message>
    <message>
        <source>Your new keyboard starts here</source>
        <translation>Your new keyboard starts here</translation>
    </message>
    <message>
        <source>Nice to meet you!</source>
        <translation>Nice to meet you!</translation>
    </message>
    <message>
        <source>See you tomorrow!</source>
        <translation>See you tomorrow!</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Cantonese</source>
        <translation>Cantonese</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Tagalog</source>
        <translation>Tagalog</translation>
    </message>
    <message>
        <source>German</source>
        <translation>German</translation>
    </message>
    <message>
        <source>French</source>
        <translation>French</translation>
    </message>
    <message>
        <source>French (Canada)</source>
        <translation>French (Canada)</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Spanish (Latin America)</source>
        <translation>Spanish (Latin America)</translation>
    </message>
    <message>
        <source>Spanish (United States)</source>
        <translation>Spanish (United States)</translation>
    </message>
    <message>
        <source>English (UK)</source>
        <translation>English (UK)</translation>
    </message>
    <message>
        <source>English (Australia)</source>
        <translation>English (Australia)</translation>
    </message>
    <message>
        <source>English (India)</source>
        <translation>English (India)</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Portuguese (Brazil)</source>
        <translation>Portuguese (Brazil)</translation>
    </message>
    <message>
        <source>Portuguese (Portugal)</source>
        <translation>Portuguese (Portugal)</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Bulgarian</source>
        <translation>Bulgarian</translation>
    </message>
    <message>
        <source>Bengali</source>
        <translation>Bengali</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>Czech</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>Danish</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>Estonian</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>Finnish</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>Croatian</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>Hungarian</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Indonesian</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>Lithuanian</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>Latvian</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>Dutch</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>Norwegian</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>Romanian</source>
        <translation>Romanian</translation>
    </message>
    <message>
        <source>Slovak</source>
        <translation>Slovak</translation>
    </message>
    <message>
        <source>Slovenian</source>
        <translation>Slovenian</translation>
    </message>
    <message>
        <source>Serbian</source>
        <translation>Serbian</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Swedish</translation>
    </message>
    <message>
        <source>Swahili</source>
        <translation>Swahili</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>Ukrainian</translation>
    </message>
    <message>
        <source>Afrikaans</source>
        <translation>Afrikaans</translation>
    </message>
    <message>
        <source>Amharic</source>
        <translation>Amharic</translation>
    </message>
    <message>
        <source>Armenian</source>
        <translation>Armenian</translation>
    </message>
    <message>
        <source>Assamese</source>
        <translation>Assamese</translation>
    </message>
    <message>
        <source>Asturian</source>
        <translation>Asturian</translation>
    </message>
    <message>
        <source>Azerbaijani</source>
        <translation>Azerbaijani</translation>
    </message>
    <message>
        <source>Belarusian</source>
        <translation>Belarusian</translation>
    </message>
    <message>
        <source>Bosnian</source>
        <translation>Bosnian</translation>
    </message>
    <message>
        <source>Burmese</source>
        <translation>Burmese</translation>
    </message>
    <message>
        <source>Catalan</source>
        <translation>Catalan</translation>
    </message>
    <message>
        <source>Cebuano</source>
        <translation>Cebuano</translation>
    </message>
    <message>
        <source>Chichewa</source>
        <translation>Chichewa</translation>
    </message>
    <message>
        <source>Fulah</source>
        <translation>Fulah</translation>
    </message>
    <message>
        <source>Galician</source>
        <translation>Galician</translation>
    </message>
    <message>
        <source>Ganda</source>
        <translation>Ganda</translation>
    </message>
    <message>
        <source>Georgian</source>
        <translation>Georgian</translation>
    </message>
    <message>
        <source>Gujarati</source>
        <translation>Gujarati</translation>
    </message>
    <message>
        <source>Hausa</source>
        <translation>Hausa</translation>
    </message>
    <message>
        <source>Icelandic</source>
        <translation>Icelandic</translation>
    </message>
    <message>
        <source>Igbo</source>
        <translation>Igbo</translation>
    </message>
    <message>
        <source>Irish</source>
        <translation>Irish</translation>
    </message>
    <message>
        <source>Javanese</source>
        <translation>Javanese</translation>
    </message>
    <message>
        <source>Kabuverdianu</source>
        <translation>Kabuverdianu</translation>
    </message>
    <message>
        <source>Kannada</source>
        <translation>Kannada</translation>
    </message>
    <message>
        <source>Kazakh</source>
        <translation>Kazakh</translation>
    </message>
    <message>
        <source>Khmer</source>
        <translation>Khmer</translation>
    </message>
    <message>
        <source>Kurdish</source>
        <translation>Kurdish</translation>
    </message>
    <message>
        <source>Kyrgyz</source>
        <translation>Kyrgyz</translation>
    </message>
    <message>
        <source>Lao</source>
        <translation>Lao</translation>
    </message>
    <message>
        <source>Lingala</source>
        <translation>Lingala</translation>
    </message>
    <message>
        <source>Luo</source>
        <translation>Luo</translation>
    </message>
    <message>
        <source>Luxembourgish</source>
        <translation>Luxembourgish</translation>
    </message>
    <message>
        <source>Macedonian</source>
        <translation>Macedonian</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Malay</translation>
    </message>
    <message>
        <source>Malayalam</source>
        <translation>Malayalam</translation>
    </message>
    <message>
        <source>Maltese</source>
        <translation>Maltese</translation>
    </message>
    <message>
        <source>Māori</source>
        <translation>Māori</translation>
    </message>
    <message>
        <source>Marathi</source>
        <translation>Marathi</translation>
    </message>
    <message>
        <source>Mongolian</source>
        <translation>Mongolian</translation>
    </message>
    <message>
        <source>Nepali</source>
        <translation>Nepali</translation>
    </message>
    <message>
        <source>Northern Sotho</source>
        <translation>Northern Sotho</translation>
    </message>
    <message>
        <source>Occitan</source>
        <translation>Occitan</translation>
    </message>
    <message>
        <source>Odia</source>
        <translation>Odia</translation>
    </message>
    <message>
        <source>Pashto</source>
        <translation>Pashto</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>Persian</translation>
    </message>
    <message>
        <source>Punjabi</source>
        <translation>Punjabi</translation>
    </message>
    <message>
        <source>Shona</source>
        <translation>Shona</translation>
    </message>
    <message>
        <source>Sindhi</source>
        <translation>Sindhi</translation>
    </message>
    <message>
        <source>Sinhala</source>
        <translation>Sinhala</translation>
    </message>
    <message>
        <source>Somali</source>
        <translation>Somali</translation>
    </message>
    <message>
        <source>Tamil</source>
        <translation>Tamil</translation>
    </message>
    <message>
        <source>Tajik</source>
        <translation>Tajik</translation>
    </message>
    <message>
        <source>Telugu</source>
        <translation>Telugu</translation>
    </message>
    <message>
        <source>Umbundu</source>
        <translation>Umbundu</translation>
    </message>
    <message>
        <source>Urdu</source>
        <translation>Urdu</translation>
    </message>
    <message>
        <source>Uzbek</source>
        <translation>Uzbek</translation>
    </message>
    <message>
        <source>Welsh</source>
        <translation>Welsh</translation>
    </message>
    <message>
        <source>Wolof</source>
        <translation>Wolof</translation>
    </message>
    <message>
        <source>Xhosa</source>
        <translation>Xhosa</translation>
    </message>
    <message>
        <source>Zulu</source>
        <translation>Zulu</translation>
    </message>
    <message>
        <source>Input history</source>
        <translation>Input history</translation>
    </message>
</context>
</TS>
