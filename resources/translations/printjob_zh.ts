<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Status Monitor</source>
        <translation>状态监视器</translation>
    </message>
    <message>
        <source>Error Monitor</source>
        <translation>错误监视器</translation>
    </message>
    <message>
        <source>Trobex</source>
        <translation>Trobex</translation>
    </message>
    <message>
        <source>Mode Setting</source>
        <translation>模式设置</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Convert to *.bin file</source>
        <translation>转换为 *.bin 文件</translation>
    </message>
</context>
</TS>
