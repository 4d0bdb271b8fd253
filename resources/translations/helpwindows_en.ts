<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>InformationDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>ShortcutInfoDialog</name>
    <message>
        <source>Mouse Control / Shortcut Key</source>
        <translation>Mouse Control / Shortcut Key</translation>
    </message>
    <message>
        <source>Mouse Control</source>
        <translation>Mouse Control</translation>
    </message>
    <message>
        <source>Shortcut Key</source>
        <translation>Shortcut Key</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Key + Mouse Control</source>
        <translation>Key + Mouse Control</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>Zooms camera</source>
        <translation>Zooms camera</translation>
    </message>
    <message>
        <source>Left double click</source>
        <translation>Left double click</translation>
    </message>
    <message>
        <source>Zooms camera to fit the model</source>
        <translation>Zooms camera to fit the model</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Rotates camera</source>
        <translation>Rotates camera</translation>
    </message>
    <message>
        <source>Shift + Right</source>
        <translation>Shift + Right</translation>
    </message>
    <message>
        <source>Translates camera</source>
        <translation>Translates camera</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Constructs support on edit plane</source>
        <translation>Constructs support on edit plane</translation>
    </message>
    <message>
        <source>command + Left</source>
        <translation>Ctrl + Left</translation>
    </message>
    <message>
        <source>Removes support on edit plane</source>
        <translation>Removes support on edit plane</translation>
    </message>
    <message>
        <source>Supoort Edit</source>
        <translation>Support Edit</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Show mesh grid</source>
        <translation>Show mesh grid</translation>
    </message>
    <message>
        <source>fn + delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Remove the selected model</source>
        <translation>Remove the selected model</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Moves support edit plane up</source>
        <translation>Moves support edit plane up</translation>
    </message>
    <message>
        <source>Moves support edit plane down</source>
        <translation>Moves support edit plane down</translation>
    </message>
    <message>
        <source>Moves layer slide bar up</source>
        <translation>Moves layer slide bar up</translation>
    </message>
    <message>
        <source>Moves layer slide bar down</source>
        <translation>Moves layer slide bar down</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Option + return</source>
        <translation>Alt + Enter</translation>
    </message>
    <message>
        <source>Toggle Between Full Screen and Normal</source>
        <translation>Toggle Between Full Screen and Normal</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_NoBrowser</source>
        <translation>No web browser was found to open the page. Open %1 in a browser.</translation>
    </message>
</context>
</TS>
