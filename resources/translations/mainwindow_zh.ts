<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>morvaP</name>
    <message>
        <source>Easy Mode</source>
        <translation>简易模式</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>Fast Speed - Low Quality print</source>
        <translation>快速 - 低质量打印</translation>
    </message>
    <message>
        <source>Normal Speed - Normal Quality print</source>
        <translation>普通速度 - 普通质量打印</translation>
    </message>
    <message>
        <source>Silent Speed - Normal Quality print</source>
        <translation>静音速度 - 普通质量打印</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>慢速 - 高质量打印</translation>
    </message>
</context>
<context>
    <name>morvaPClass</name>
    <message>
        <source>Open 3D model</source>
        <translation>打开三维模型</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Isometric</source>
        <translation>等轴视图</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>前</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>顶</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Normal Viewer</source>
        <translation>普通视图</translation>
    </message>
    <message>
        <source>Edit Support</source>
        <translation>编辑支撑</translation>
    </message>
    <message>
        <source>Layer Viewer</source>
        <translation>层视图</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Show travel path</source>
        <translation>显示空走路径</translation>
    </message>
    <message>
        <source>Radius
Size</source>
        <translation>半径
大小</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Temperature Unit</source>
        <translation>温度单位</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Load Model</source>
        <translation>载入模型</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>保存 G-code</translation>
    </message>
    <message>
        <source>Easy Mode</source>
        <translation>简易模式</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>Printer Settings</source>
        <translation>打印机设置</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>开始 / 结束 G-code</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>重置配置</translation>
    </message>
    <message>
        <source>My Printers</source>
        <translation>我的打印机</translation>
    </message>
    <message>
        <source>Add Network Printer</source>
        <translation>添加网络打印机</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>按 IP 地址查找打印机</translation>
    </message>
    <message>
        <source>Import Profile</source>
        <translation>导入配置</translation>
    </message>
    <message>
        <source>Export Profile</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <source>Load G-code</source>
        <translation>载入 G-code</translation>
    </message>
    <message>
        <source>Add Local Printer</source>
        <translation>添加本地打印机</translation>
    </message>
    <message>
        <source>Web Monitoring</source>
        <translation>网页监控</translation>
    </message>
    <message>
        <source>Thickness / Overhang</source>
        <translation>厚度 / 悬垂</translation>
    </message>
    <message>
        <source>Optimize Print Direction</source>
        <translation>优化打印方向</translation>
    </message>
    <message>
        <source>Online FAQ</source>
        <translation>在线常见问题</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Celsius</source>
        <translation>摄氏</translation>
    </message>
    <message>
        <source>Fahrenheit</source>
        <translation>华氏</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>初始视图</translation>
    </message>
</context>
</TS>
