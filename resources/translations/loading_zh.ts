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
    <message>
        <source>MainMsg_LoadOutOfMemory</source>
        <translation>内存不足，无法加载文件 %1。平台上已有的模型均已保留；请关闭其他程序或加载较小的模型后重试。</translation>
    </message>
</context>
</TS>
