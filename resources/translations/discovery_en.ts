<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddIPAddress</name>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Enter printer IP address</source>
        <translation>Enter printer IP address</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>Find printer by IP address</translation>
    </message>
</context>
<context>
    <name>AddMyPrinter</name>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Add My Printer</source>
        <translation>Add My Printer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>Find printer by IP address</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Printer Name</source>
        <translation>Printer Name</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Serial</translation>
    </message>
</context>
<context>
    <name>MyPrinters</name>
    <message>
        <source>Add local printer</source>
        <translation>Add local printer</translation>
    </message>
    <message>
        <source>Add network printer</source>
        <translation>Add network printer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>My Printers</source>
        <translation>My Printers</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Printer Name</source>
        <translation>Printer Name</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>printConfirm</name>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>PLOVA</source>
        <translation>PLOVA</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
</TS>
