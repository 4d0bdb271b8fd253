<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>InformationDialog</name>
    <message>
        <source>Information</source>
        <translation>关于</translation>
    </message>
</context>
<context>
    <name>ShortcutInfoDialog</name>
    <message>
        <source>Mouse Control / Shortcut Key</source>
        <translation>鼠标操作 / 快捷键</translation>
    </message>
    <message>
        <source>Mouse Control</source>
        <translation>鼠标操作</translation>
    </message>
    <message>
        <source>Shortcut Key</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Key + Mouse Control</source>
        <translation>按键 + 鼠标操作</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>按键</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>滚轮</translation>
    </message>
    <message>
        <source>Zooms camera</source>
        <translation>缩放视角</translation>
    </message>
    <message>
        <source>Left double click</source>
        <translation>左键双击</translation>
    </message>
    <message>
        <source>Zooms camera to fit the model</source>
        <translation>缩放视角以适合模型</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右键</translation>
    </message>
    <message>
        <source>Rotates camera</source>
        <translation>旋转视角</translation>
    </message>
    <message>
        <source>Shift + Right</source>
        <translation>Shift + 右键</translation>
    </message>
    <message>
        <source>Translates camera</source>
        <translation>平移视角</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左键</translation>
    </message>
    <message>
        <source>Constructs support on edit plane</source>
        <translation>在编辑平面上添加支撑</translation>
    </message>
    <message>
        <source>command + Left</source>
        <translation>Ctrl + 左键</translation>
    </message>
    <message>
        <source>Removes support on edit plane</source>
        <translation>移除编辑平面上的支撑</translation>
    </message>
    <message>
        <source>Supoort Edit</source>
        <translation>编辑支撑</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>层</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Show mesh grid</source>
        <translation>显示网格</translation>
    </message>
    <message>
        <source>fn + delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Remove the selected model</source>
        <translation>删除所选模型</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上箭头</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下箭头</translation>
    </message>
    <message>
        <source>Moves support edit plane up</source>
        <translation>向上移动支撑编辑平面</translation>
    </message>
    <message>
        <source>Moves support edit plane down</source>
        <translation>向下移动支撑编辑平面</translation>
    </message>
    <message>
        <source>Moves layer slide bar up</source>
        <translation>向上移动层滑块</translation>
    </message>
    <message>
        <source>Moves layer slide bar down</source>
        <translation>向下移动层滑块</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Option + return</source>
        <translation>Alt + Enter</translation>
    </message>
    <message>
        <source>Toggle Between Full Screen and Normal</source>
        <translation>在全屏与普通窗口之间切换</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_NoBrowser</source>
        <translation>找不到可打开该网页的网页浏览器。请在浏览器中打开 %1。</translation>
    </message>
</context>
</TS>
