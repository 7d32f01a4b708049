<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Transcript</name>
    <message>
        <source>Translation</source>
        <translation>Translation</translation>
    </message>
</context>
<context>
    <name>Translation</name>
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
        <source>Live interpretation</source>
        <translation>Live interpretation</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Conversation</translation>
    </message>
    <message>
        <source>App audio</source>
        <translation>App audio</translation>
    </message>
    <message>
        <source>Video &amp; audio files</source>
        <translation>Video &amp; audio files</translation>
    </message>
    <message>
        <source>Unable to connect. Check your connection and try again.</source>
        <translation>Unable to connect. Check your connection and try again.</translation>
    </message>
    <message>
        <source>System audio capture stopped. Start again to continue.</source>
        <translation>System audio capture stopped. Start again to continue.</translation>
    </message>
    <message>
        <source>This session has ended. Start a new session to continue.</source>
        <translation>This session has ended. Start a new session to continue.</translation>
    </message>
    <message>
        <source>Unable to open this media file.</source>
        <translation>Unable to open this media file.</translation>
    </message>
    <message>
        <source>Could not select the audio track.</source>
        <translation>Could not select the audio track.</translation>
    </message>
    <message>
        <source>This video encoding is not supported.</source>
        <translation>This video encoding is not supported.</translation>
    </message>
    <message>
        <source>Unable to initialize audio encoding. Try again.</source>
        <translation>Unable to initialize audio encoding. Try again.</translation>
    </message>
    <message>
        <source>Unable to read saved translations. Your existing file has been kept.</source>
        <translation>Unable to read saved translations. Your existing file has been kept.</translation>
    </message>
    <message>
        <source>Unable to save this translation. You can still export it.</source>
        <translation>Unable to save this translation. You can still export it.</translation>
    </message>
    <message>
        <source>Unable to export. Choose another location and try again.</source>
        <translation>Unable to export. Choose another location and try again.</translation>
    </message>
    <message>
        <source>Video and audio files</source>
        <translation>Video and audio files</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>Translating</source>
        <translation>Translating</translation>
    </message>
    <message>
        <source>Finishing…</source>
        <translation>Finishing…</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>Sign in to start translating.</source>
        <translation>Sign in to start translating.</translation>
    </message>
    <message>
        <source>Choose two different languages.</source>
        <translation>Choose two different languages.</translation>
    </message>
    <message>
        <source>Bilingual</source>
        <translation>Bilingual</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Subtitle mode</source>
        <translation>Subtitle mode</translation>
    </message>
    <message>
        <source>Text mode</source>
        <translation>Text mode</translation>
    </message>
    <message>
        <source>Connect a microphone or turn it on in your desktop’s sound settings to begin.</source>
        <translation>Connect a microphone or turn it on in your desktop’s sound settings to begin.</translation>
    </message>
</context>
</TS>
