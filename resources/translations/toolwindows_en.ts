<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MoveDialog</name>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>X (mm)</source>
        <translation>X (mm)</translation>
    </message>
    <message>
        <source>Y (mm)</source>
        <translation>Y (mm)</translation>
    </message>
    <message>
        <source>Apply Translation</source>
        <translation>Apply Translation</translation>
    </message>
    <message>
        <source>Move to center</source>
        <translation>Move to center</translation>
    </message>
    <message>
        <source>Reset Position</source>
        <translation>Reset Position</translation>
    </message>
</context>
<context>
    <name>RotationDialog</name>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Axis X (deg)</source>
        <translation>Axis X (deg)</translation>
    </message>
    <message>
        <source>Axis Y (deg)</source>
        <translation>Axis Y (deg)</translation>
    </message>
    <message>
        <source>Axis Z (deg)</source>
        <translation>Axis Z (deg)</translation>
    </message>
    <message>
        <source>+ 90</source>
        <translation>+ 90</translation>
    </message>
    <message>
        <source>- 90</source>
        <translation>- 90</translation>
    </message>
    <message>
        <source>Apply Rotation</source>
        <translation>Apply Rotation</translation>
    </message>
    <message>
        <source>Reset Orientation</source>
        <translation>Reset Orientation</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>Lay Flat</translation>
    </message>
</context>
<context>
    <name>ScalDialog</name>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>Scale X</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Scale Y</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Scale Z</translation>
    </message>
    <message>
        <source>Scale X(mm)</source>
        <translation>Scale X(mm)</translation>
    </message>
    <message>
        <source>Scale Y(mm)</source>
        <translation>Scale Y(mm)</translation>
    </message>
    <message>
        <source>Scale Z(mm)</source>
        <translation>Scale Z(mm)</translation>
    </message>
    <message>
        <source>Uniform Scale</source>
        <translation>Uniform Scale</translation>
    </message>
    <message>
        <source>Max Size</source>
        <translation>Max Size</translation>
    </message>
    <message>
        <source>Reset Scale</source>
        <translation>Reset Scale</translation>
    </message>
</context>
<context>
    <name>MultiplyDialogClass</name>
    <message>
        <source>Selected model will be copied.</source>
        <translation>Selected model will be copied.</translation>
    </message>
    <message>
        <source>Number of copies</source>
        <translation>Number of copies</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
