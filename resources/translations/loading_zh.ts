<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>morvaP</name>
    <message>
        <source>Open 3D model</source>
        <translation>打开三维模型</translation>
    </message>
    <message>
        <source>Model Loading..</source>
        <translation>正在加载模型..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>MainMsg_LoadFailed</source>
        <translation>无法打开文件 %1：%2</translation>
    </message>
</context>
</TS>
