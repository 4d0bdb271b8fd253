<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_DrawOutOfMemory</source>
        <translation>内存不足，无法绘制平台。模型已保留，但部分模型可能无法显示；请关闭其他程序或减少模型。</translation>
    </message>
    <message>
        <source>MainMsg_AnalysisOutOfMemory</source>
        <translation>内存不足，无法分析此模型。分析已关闭，模型已保留；请关闭其他程序或分析较小的模型后重试。</translation>
    </message>
    <message>
        <source>MainMsg_SupportOutOfMemory</source>
        <translation>内存不足，无法编辑此平台的支撑。模型已保留；请关闭其他程序或减少模型后重试。</translation>
    </message>
    <message>
        <source>MainMsg_EditOutOfMemory</source>
        <translation>内存不足，无法更改平台上的模型。平台保持原样；请关闭其他程序后重试。</translation>
    </message>
    <message>
        <source>MainMsg_StepOutOfMemory</source>
        <translation>内存不足，无法完成此操作。模型已保留；请关闭其他程序后重试。</translation>
    </message>
    <message>
        <source>MainMsg_FileDialogOutOfMemory</source>
        <translation>内存不足，无法打开“%1”窗口。模型已保留；请关闭其他程序后重试。</translation>
    </message>
</context>
</TS>
