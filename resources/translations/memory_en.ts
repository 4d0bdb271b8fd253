<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_DrawOutOfMemory</source>
        <translation>There is not enough memory to draw the plate. Your models are kept, but some may not be shown; close other programs or remove models.</translation>
    </message>
    <message>
        <source>MainMsg_AnalysisOutOfMemory</source>
        <translation>There is not enough memory to analyse this model. The analysis was closed and your models are kept; close other programs or analyse a smaller model and try again.</translation>
    </message>
    <message>
        <source>MainMsg_SupportOutOfMemory</source>
        <translation>There is not enough memory to edit the supports of this plate. Your models are kept; close other programs or edit fewer models and try again.</translation>
    </message>
    <message>
        <source>MainMsg_EditOutOfMemory</source>
        <translation>There is not enough memory to change the models on the plate. The plate is kept as it was; close other programs and try again.</translation>
    </message>
    <message>
        <source>MainMsg_StepOutOfMemory</source>
        <translation>There is not enough memory to finish this step. Your models are kept; close other programs and try again.</translation>
    </message>
    <message>
        <source>MainMsg_FileDialogOutOfMemory</source>
        <translation>There is not enough memory to open the “%1” window. Your models are kept; close other programs and try again.</translation>
    </message>
</context>
</TS>
