<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>VolumAnalysisDialogClass</name>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>厚度</translation>
    </message>
    <message>
        <source>Min Thickness</source>
        <translation>最小厚度</translation>
    </message>
    <message>
        <source>Overhang</source>
        <translation>悬垂</translation>
    </message>
    <message>
        <source>Display Overhang</source>
        <translation>显示悬垂</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>OptimizedDialog</name>
    <message>
        <source>Optimize Print Direction</source>
        <translation>优化打印方向</translation>
    </message>
    <message>
        <source>A : Thin Region</source>
        <translation>A : 薄壁区域</translation>
    </message>
    <message>
        <source>B : Area of Overhang Surface  </source>
        <translation>B : 悬垂表面面积  </translation>
    </message>
    <message>
        <source>C : Amount of Support    </source>
        <translation>C : 支撑用量    </translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>排名</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
