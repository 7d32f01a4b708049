<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<!-- A partial German table for the tests: keys that it lacks must show in English. -->
<context>
    <name>VoiceInputCore</name>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Open Quibrel and sign in to use voice input.</source>
        <translation>Öffne Quibrel und melde dich an, um die Spracheingabe zu nutzen.</translation>
    </message>
    <message>
        <source>Wait for the current input to finish, then try again.</source>
        <translation>Warte, bis die laufende Eingabe fertig ist, und versuche es dann noch einmal.</translation>
    </message>
    <message>
        <source>Translate into %@</source>
        <translation>Auf %@ übersetzen</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Einrichten</translation>
    </message>
    <message>
        <source>Original language</source>
        <translation>Originalsprache</translation>
    </message>
    <message>
        <source>Nice to meet you!</source>
        <translation>Schön, dich kennenzulernen!</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebräisch</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>Chinesisch (vereinfacht)</translation>
    </message>
</context>
</TS>
