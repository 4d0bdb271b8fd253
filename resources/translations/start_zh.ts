<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_StartOutOfMemory</source>
        <translation>内存不足，无法打开窗口：地址空间被限制为 %1 MiB。请提高限制（ulimit -v）后重新启动程序。</translation>
    </message>
    <message>
        <source>MainMsg_StartNoGraphics</source>
        <translation>无法打开窗口：OpenGL 图形库出错。</translation>
    </message>
</context>
</TS>
