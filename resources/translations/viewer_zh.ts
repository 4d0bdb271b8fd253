<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Viewer</name>
    <message>
        <source>Move to center</source>
        <translation>移至中心</translation>
    </message>
    <message>
        <source>Delete object</source>
        <translation>删除对象</translation>
    </message>
    <message>
        <source>Multiply object</source>
        <translation>复制对象</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>平放</translation>
    </message>
    <message>
        <source>Delete all objects</source>
        <translation>删除所有对象</translation>
    </message>
    <message>
        <source>Reload all objects</source>
        <translation>重新加载所有对象</translation>
    </message>
    <message>
        <source>Delete all supports</source>
        <translation>删除所有支撑</translation>
    </message>
    <message>
        <source>Reset all supports</source>
        <translation>重置所有支撑</translation>
    </message>
</context>
</TS>
