<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MoveDialog</name>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>X (mm)</source>
        <translation>X (mm)</translation>
    </message>
    <message>
        <source>Y (mm)</source>
        <translation>Y (mm)</translation>
    </message>
    <message>
        <source>Apply Translation</source>
        <translation>应用平移</translation>
    </message>
    <message>
        <source>Move to center</source>
        <translation>移至中心</translation>
    </message>
    <message>
        <source>Reset Position</source>
        <translation>重置位置</translation>
    </message>
</context>
<context>
    <name>RotationDialog</name>
    <message>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Axis X (deg)</source>
        <translation>X轴 (度)</translation>
    </message>
    <message>
        <source>Axis Y (deg)</source>
        <translation>Y轴 (度)</translation>
    </message>
    <message>
        <source>Axis Z (deg)</source>
        <translation>Z轴 (度)</translation>
    </message>
    <message>
        <source>+ 90</source>
        <translation>+ 90</translation>
    </message>
    <message>
        <source>- 90</source>
        <translation>- 90</translation>
    </message>
    <message>
        <source>Apply Rotation</source>
        <translation>应用旋转</translation>
    </message>
    <message>
        <source>Reset Orientation</source>
        <translation>重置方向</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>平放</translation>
    </message>
</context>
<context>
    <name>ScalDialog</name>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>X 缩放</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Y 缩放</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Z 缩放</translation>
    </message>
    <message>
        <source>Scale X(mm)</source>
        <translation>X 尺寸(mm)</translation>
    </message>
    <message>
        <source>Scale Y(mm)</source>
        <translation>Y 尺寸(mm)</translation>
    </message>
    <message>
        <source>Scale Z(mm)</source>
        <translation>Z 尺寸(mm)</translation>
    </message>
    <message>
        <source>Uniform Scale</source>
        <translation>等比缩放</translation>
    </message>
    <message>
        <source>Max Size</source>
        <translation>最大尺寸</translation>
    </message>
    <message>
        <source>Reset Scale</source>
        <translation>重置缩放</translation>
    </message>
</context>
<context>
    <name>MultiplyDialogClass</name>
    <message>
        <source>Selected model will be copied.</source>
        <translation>将复制所选模型。</translation>
    </message>
    <message>
        <source>Number of copies</source>
        <translation>副本数量</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
