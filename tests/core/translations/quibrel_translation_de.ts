<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<!-- A partial German table for the tests: keys that it lacks must show in English. -->
<context>
    <name>Translation</name>
    <message>
        <source>Conversation</source>
        <translation>Gespräch</translation>
    </message>
    <message>
        <source>Real-time translation</source>
        <translation>Echtzeitübersetzung</translation>
    </message>
    <message>
        <source>Unable to connect. Check your connection and try again.</source>
        <translation>Keine Verbindung. Prüfe deine Verbindung und versuche es noch einmal.</translation>
    </message>
    <message>
        <source>Bilingual</source>
        <translation>Zweisprachig</translation>
    </message>
</context>
<context>
    <name>Transcript</name>
    <message>
        <source>Translation</source>
        <translation>Übersetzung</translation>
    </message>
</context>
</TS>
