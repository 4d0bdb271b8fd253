<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>Open 3D model</source>
        <translation>Open 3D model</translation>
    </message>
    <message>
        <source>Model Loading..</source>
        <translation>Model Loading..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>MainMsg_LoadFailed</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>MainMsg_LoadOutOfMemory</source>
        <translation>There is not enough memory to load %1. The models already on the plate are kept; close other programs or load a smaller model and try again.</translation>
    </message>
</context>
</TS>
