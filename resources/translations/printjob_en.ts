<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Status Monitor</source>
        <translation>Status Monitor</translation>
    </message>
    <message>
        <source>Error Monitor</source>
        <translation>Error Monitor</translation>
    </message>
    <message>
        <source>Trobex</source>
        <translation>Trobex</translation>
    </message>
    <message>
        <source>Mode Setting</source>
        <translation>Mode Setting</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Convert to *.bin file</source>
        <translation>Convert to *.bin file</translation>
    </message>
</context>
</TS>
