<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
    </message>
    <message>
        <source>Advance Mode</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>Advanced (1)</source>
        <translation>高级 (1)</translation>
    </message>
    <message>
        <source>Advanced (2)</source>
        <translation>高级 (2)</translation>
    </message>
    <message>
        <source>Advanced (3)</source>
        <translation>高级 (3)</translation>
    </message>
    <message>
        <source>Airgap (mm)</source>
        <translation>气隙 (mm)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Amount (mm)</source>
        <translation>长度 (mm)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Base Line Width (mm)</source>
        <translation>底层线宽 (mm)</translation>
    </message>
    <message>
        <source>Base Thickness (mm)</source>
        <translation>底层厚度 (mm)</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>Bed Adhesion Type</source>
        <translation>平台附着类型</translation>
    </message>
    <message>
        <source>Bed Temperature</source>
        <translation>热床温度</translation>
    </message>
    <message>
        <source>Bottom Layer Line Width (%)</source>
        <translation>首层线宽 (%)</translation>
    </message>
    <message>
        <source>Bottom Layer Thickness (mm)</source>
        <translation>首层厚度 (mm)</translation>
    </message>
    <message>
        <source>Bottom/Top Thickness (mm)</source>
        <translation>底部/顶部厚度 (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>边缘</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Combination Mode A</source>
        <translation>合并模式 A</translation>
    </message>
    <message>
        <source>Combination Mode B</source>
        <translation>合并模式 B</translation>
    </message>
    <message>
        <source>Concentric</source>
        <translation>同心</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>冷却</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>直径 (mm)</translation>
    </message>
    <message>
        <source>Distance X/Y (mm)</source>
        <translation>X/Y 距离 (mm)</translation>
    </message>
    <message>
        <source>Distance Z (mm)</source>
        <translation>Z 距离 (mm)</translation>
    </message>
    <message>
        <source>Enable Cooling Fan (on/off)</source>
        <translation>启用冷却风扇 (开/关)</translation>
    </message>
    <message>
        <source>Enable Incline</source>
        <translation>启用倾斜</translation>
    </message>
    <message>
        <source>Enable Raft Outline Inset</source>
        <translation>启用底座轮廓内缩</translation>
    </message>
    <message>
        <source>Enable Retraction</source>
        <translation>启用回抽</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>所有位置</translation>
    </message>
    <message>
        <source>Extensive Stitching</source>
        <translation>广泛缝合</translation>
    </message>
    <message>
        <source>Extra Margin (mm)</source>
        <translation>额外边距 (mm)</translation>
    </message>
    <message>
        <source>Fan Full On at Height (mm)</source>
        <translation>风扇全速高度 (mm)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>耗材</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Fill Amount (%)</source>
        <translation>填充量 (%)</translation>
    </message>
    <message>
        <source>Fill Density (%)</source>
        <translation>填充密度 (%)</translation>
    </message>
    <message>
        <source>First Layer Airgap (mm)</source>
        <translation>首层气隙 (mm)</translation>
    </message>
    <message>
        <source>First Layer Speed (mm/s)</source>
        <translation>首层速度 (mm/s)</translation>
    </message>
    <message>
        <source>Flow Compensation (%)</source>
        <translation>流量补偿 (%)</translation>
    </message>
    <message>
        <source>Gap (mm)</source>
        <translation>间距 (mm)</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>HIPS</source>
        <translation>HIPS</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>内部填充</translation>
    </message>
    <message>
        <source>Infill Overlap (%)</source>
        <translation>填充重叠 (%)</translation>
    </message>
    <message>
        <source>Infill Pattern</source>
        <translation>填充图案</translation>
    </message>
    <message>
        <source>Infill Speed (mm/s)</source>
        <translation>填充速度 (mm/s)</translation>
    </message>
    <message>
        <source>Initial Support Type</source>
        <translation>初始支撑类型</translation>
    </message>
    <message>
        <source>Inner Wall Speed (mm/s)</source>
        <translation>内壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Interface Line Width (mm)</source>
        <translation>中间层线宽 (mm)</translation>
    </message>
    <message>
        <source>Interface Thickness (mm)</source>
        <translation>中间层厚度 (mm)</translation>
    </message>
    <message>
        <source>Keep Open Face</source>
        <translation>保留开放面</translation>
    </message>
    <message>
        <source>Layer Height (mm)</source>
        <translation>层高 (mm)</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线</translation>
    </message>
    <message>
        <source>Line Amount</source>
        <translation>线数</translation>
    </message>
    <message>
        <source>Line Count</source>
        <translation>线条数</translation>
    </message>
    <message>
        <source>Line Spacing (mm)</source>
        <translation>线间距 (mm)</translation>
    </message>
    <message>
        <source>Lowering Bed</source>
        <translation>降低平台</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <source>Maximum Fan Speed (%)</source>
        <translation>最大风扇速度 (%)</translation>
    </message>
    <message>
        <source>Minimal Extrusion Before Retraction (mm)</source>
        <translation>回抽前最小挤出量 (mm)</translation>
    </message>
    <message>
        <source>Minimal Layer Time (sec)</source>
        <translation>最短层时间 (秒)</translation>
    </message>
    <message>
        <source>Minimal Length (mm)</source>
        <translation>最小长度 (mm)</translation>
    </message>
    <message>
        <source>Minimal Travel (mm)</source>
        <translation>最小移动距离 (mm)</translation>
    </message>
    <message>
        <source>Minimum Fan Speed (%)</source>
        <translation>最小风扇速度 (%)</translation>
    </message>
    <message>
        <source>Minimum Speed (mm/s)</source>
        <translation>最低速度 (mm/s)</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>不含表皮</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Nozzle Size (mm)</source>
        <translation>喷嘴尺寸 (mm)</translation>
    </message>
    <message>
        <source>Nozzle Temperature</source>
        <translation>喷嘴温度</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Offset Amount (0mm~1mm)</source>
        <translation>内缩量 (0mm~1mm)</translation>
    </message>
    <message>
        <source>Only Follow Mesh Surface</source>
        <translation>仅沿网格表面</translation>
    </message>
    <message>
        <source>Outer Wall Speed (mm/s)</source>
        <translation>外壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Overhang Angle (deg)</source>
        <translation>悬垂角度 (度)</translation>
    </message>
    <message>
        <source>PETG</source>
        <translation>PETG</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>Print Speed (mm/s)</source>
        <translation>打印速度 (mm/s)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>底座</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>回抽</translation>
    </message>
    <message>
        <source>Retraction Combing</source>
        <translation>回抽梳理</translation>
    </message>
    <message>
        <source>Shape Error Correction</source>
        <translation>形状错误修正</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>裙边</translation>
    </message>
    <message>
        <source>Solid Infill Bottom</source>
        <translation>底部实心填充</translation>
    </message>
    <message>
        <source>Solid Infill Top</source>
        <translation>顶部实心填充</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Speed (mm/s)</source>
        <translation>速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed / Temperature</source>
        <translation>速度 / 温度</translation>
    </message>
    <message>
        <source>Structure Type</source>
        <translation>结构类型</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>Surface Layers Amount</source>
        <translation>表面层数</translation>
    </message>
    <message>
        <source>Surface Line Width (mm)</source>
        <translation>表面线宽 (mm)</translation>
    </message>
    <message>
        <source>Surface Thickness (mm)</source>
        <translation>表面厚度 (mm)</translation>
    </message>
    <message>
        <source>Temperature Control</source>
        <translation>温度控制</translation>
    </message>
    <message>
        <source>Top/Bottom Speed (mm/s)</source>
        <translation>顶部/底部速度 (mm/s)</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>接触平台</translation>
    </message>
    <message>
        <source>Travel Speed (mm/s)</source>
        <translation>空驶速度 (mm/s)</translation>
    </message>
    <message>
        <source>WOOD</source>
        <translation>WOOD</translation>
    </message>
    <message>
        <source>Wall Thickness (mm)</source>
        <translation>壁厚 (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>回抽时 Z 抬升 (mm)</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>Export profile</source>
        <translation>导出配置文件</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>导入配置文件</translation>
    </message>
    <message>
        <source>Profile Information File (*.ini)</source>
        <translation>配置文件信息文件 (*.ini)</translation>
    </message>
</context>
</TS>
