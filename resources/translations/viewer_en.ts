<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Viewer</name>
    <message>
        <source>Move to center</source>
        <translation>Move to center</translation>
    </message>
    <message>
        <source>Delete object</source>
        <translation>Delete object</translation>
    </message>
    <message>
        <source>Multiply object</source>
        <translation>Multiply object</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>Lay Flat</translation>
    </message>
    <message>
        <source>Delete all objects</source>
        <translation>Delete all objects</translation>
    </message>
    <message>
        <source>Reload all objects</source>
        <translation>Reload all objects</translation>
    </message>
    <message>
        <source>Delete all supports</source>
        <translation>Delete all supports</translation>
    </message>
    <message>
        <source>Reset all supports</source>
        <translation>Reset all supports</translation>
    </message>
</context>
</TS>
