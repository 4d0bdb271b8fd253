<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>VolumAnalysisDialogClass</name>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Thickness</translation>
    </message>
    <message>
        <source>Min Thickness</source>
        <translation>Min Thickness</translation>
    </message>
    <message>
        <source>Overhang</source>
        <translation>Overhang</translation>
    </message>
    <message>
        <source>Display Overhang</source>
        <translation>Display Overhang</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>Degree</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>OptimizedDialog</name>
    <message>
        <source>Optimize Print Direction</source>
        <translation>Optimize Print Direction</translation>
    </message>
    <message>
        <source>A : Thin Region</source>
        <translation>A : Thin Region</translation>
    </message>
    <message>
        <source>B : Area of Overhang Surface  </source>
        <translation>B : Area of Overhang Surface  </translation>
    </message>
    <message>
        <source>C : Amount of Support    </source>
        <translation>C : Amount of Support    </translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rank</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
