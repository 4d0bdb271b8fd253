<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_DrawOutOfMemory</source>
        <translation>메모리가 부족하여 플레이트를 그릴 수 없습니다. 모델은 그대로 남아 있지만 일부가 보이지 않을 수 있습니다. 다른 프로그램을 닫거나 모델 수를 줄이십시오.</translation>
    </message>
    <message>
        <source>MainMsg_AnalysisOutOfMemory</source>
        <translation>메모리가 부족하여 이 모델을 분석할 수 없습니다. 분석을 닫았으며 모델은 그대로 남아 있습니다. 다른 프로그램을 닫거나 더 작은 모델을 분석해 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_SupportOutOfMemory</source>
        <translation>메모리가 부족하여 이 플레이트의 서포트를 편집할 수 없습니다. 모델은 그대로 남아 있습니다. 다른 프로그램을 닫거나 모델 수를 줄여 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_EditOutOfMemory</source>
        <translation>메모리가 부족하여 플레이트의 모델을 변경할 수 없습니다. 플레이트는 이전 그대로 남아 있습니다. 다른 프로그램을 닫고 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_StepOutOfMemory</source>
        <translation>메모리가 부족하여 이 작업을 마칠 수 없습니다. 모델은 그대로 남아 있습니다. 다른 프로그램을 닫고 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_FileDialogOutOfMemory</source>
        <translation>메모리가 부족하여 “%1” 창을 열 수 없습니다. 모델은 그대로 남아 있습니다. 다른 프로그램을 닫고 다시 시도하십시오.</translation>
    </message>
</context>
</TS>
