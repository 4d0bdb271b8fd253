<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>hr</source>
        <translation>hr</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>meter</source>
        <translation>meter</translation>
    </message>
    <message>
        <source>gram</source>
        <translation>gram</translation>
    </message>
    <message>
        <source>Saving G-code..</source>
        <translation>Saving G-code..</translation>
    </message>
    <message>
        <source>Open G-code</source>
        <translation>Open G-code</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>Save G-code</translation>
    </message>
</context>
</TS>
