<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>Easy Mode</source>
        <translation>Easy Mode</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>Advanced Mode</translation>
    </message>
    <message>
        <source>Fast Speed - Low Quality print</source>
        <translation>Fast Speed - Low Quality print</translation>
    </message>
    <message>
        <source>Normal Speed - Normal Quality print</source>
        <translation>Normal Speed - Normal Quality print</translation>
    </message>
    <message>
        <source>Silent Speed - Normal Quality print</source>
        <translation>Silent Speed - Normal Quality print</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>Slow Speed - High Quality print</translation>
    </message>
</context>
<context>
    <name>morvaPClass</name>
    <message>
        <source>Open 3D model</source>
        <translation>Open 3D model</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Isometric</source>
        <translation>Isometric</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Normal Viewer</source>
        <translation>Normal Viewer</translation>
    </message>
    <message>
        <source>Edit Support</source>
        <translation>Edit Support</translation>
    </message>
    <message>
        <source>Layer Viewer</source>
        <translation>Layer Viewer</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Show travel path</source>
        <translation>Show travel path</translation>
    </message>
    <message>
        <source>Radius
Size</source>
        <translation>Radius
Size</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Temperature Unit</source>
        <translation>Temperature Unit</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Load Model</source>
        <translation>Load Model</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>Save G-code</translation>
    </message>
    <message>
        <source>Easy Mode</source>
        <translation>Easy Mode</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>Advanced Mode</translation>
    </message>
    <message>
        <source>Printer Settings</source>
        <translation>Printer Settings</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>Start / End G-code</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>Reset Profile</translation>
    </message>
    <message>
        <source>My Printers</source>
        <translation>My Printers</translation>
    </message>
    <message>
        <source>Add Network Printer</source>
        <translation>Add Network Printer</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>Find printer by IP address</translation>
    </message>
    <message>
        <source>Import Profile</source>
        <translation>Import Profile</translation>
    </message>
    <message>
        <source>Export Profile</source>
        <translation>Export Profile</translation>
    </message>
    <message>
        <source>Load G-code</source>
        <translation>Load G-code</translation>
    </message>
    <message>
        <source>Add Local Printer</source>
        <translation>Add Local Printer</translation>
    </message>
    <message>
        <source>Web Monitoring</source>
        <translation>Web Monitoring</translation>
    </message>
    <message>
        <source>Thickness / Overhang</source>
        <translation>Thickness / Overhang</translation>
    </message>
    <message>
        <source>Optimize Print Direction</source>
        <translation>Optimize Print Direction</translation>
    </message>
    <message>
        <source>Online FAQ</source>
        <translation>Online FAQ</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Celsius</source>
        <translation>Celsius</translation>
    </message>
    <message>
        <source>Fahrenheit</source>
        <translation>Fahrenheit</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
</context>
</TS>
