<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>morvaP</name>
    <message>
        <source>hr</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>min</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>meter</source>
        <translation>米</translation>
    </message>
    <message>
        <source>gram</source>
        <translation>克</translation>
    </message>
    <message>
        <source>Saving G-code..</source>
        <translation>正在保存 G-code..</translation>
    </message>
    <message>
        <source>Open G-code</source>
        <translation>打开 G-code</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>保存 G-code</translation>
    </message>
</context>
</TS>
