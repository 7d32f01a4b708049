<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<!-- A partial German table for the tests: keys that it lacks must show in English. -->
<context>
    <name>Dictation</name>
    <message>
        <source>Connection interrupted</source>
        <translation>Verbindung unterbrochen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
</TS>
