<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_StartOutOfMemory</source>
        <translation>There is not enough memory to open the window: the address space is limited to %1 MiB. Raise the limit (ulimit -v) and start the program again.</translation>
    </message>
    <message>
        <source>MainMsg_StartNoGraphics</source>
        <translation>The window cannot be opened: the OpenGL graphics library failed.</translation>
    </message>
</context>
</TS>
