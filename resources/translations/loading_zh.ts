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
    <message>
        <source>MainMsg_LoadRunning</source>
        <translation>正在加载模型，请在加载结束后重试。</translation>
    </message>
</context>
<context>
    <name>AmfReader</name>
    <message>
        <source>the zipped file %1 is packed with %2, which this reader cannot unpack; only stored or deflated files are read</source>
        <translation>压缩包中的文件 %1 使用 %2 方式压缩，本程序无法解压；只能读取未压缩或以 deflate 方式压缩的文件</translation>
    </message>
    <message>
        <source>a &quot;&amp;&quot; begins a reference to no known character (line %1, column %2)</source>
        <translation>“&amp;”之后不是对任何已知字符的引用（第 %1 行，第 %2 列）</translation>
    </message>
    <message>
        <source>an attribute's value is not in quotes (line %1, column %2)</source>
        <translation>属性值没有用引号括起来（第 %1 行，第 %2 列）</translation>
    </message>
    <message>
        <source>the XML declaration at the start gives no version</source>
        <translation>开头的 XML 声明没有给出版本</translation>
    </message>
    <message>
        <source>a comment, CDATA section, tag or attribute value is longer than this reader takes (line %1, column %2)</source>
        <translation>注释、CDATA 段、标签或属性值超出了可读取的长度（第 %1 行，第 %2 列）</translation>
    </message>
    <message>
        <source>the entity &amp;%1; is declared outside the file</source>
        <translation>实体 &amp;%1; 是在文件之外声明的</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed</source>
        <translation>文本被截断：在根元素闭合之前就结束了</translation>
    </message>
    <message>
        <source>the text does not decode as its declared encoding</source>
        <translation>文本无法按其声明的编码解码</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner &quot;%3&quot; is not a vertex number</source>
        <translation>对象 %1，三角形 %2：角点“%3”不是顶点编号</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner %3 is not one of its %4 vertices</source>
        <translation>对象 %1，三角形 %2：角点 %3 不是其 %4 个顶点之一</translation>
    </message>
    <message>
        <source>a &quot;&lt;&quot; in a name or other text is not written as &amp;lt; (line %1, column %2)</source>
        <translation>名称或其他文本中的“&lt;”没有写成 &amp;lt;（第 %1 行，第 %2 列）</translation>
    </message>
    <message>
        <source>not readable XML: %1 (line %2, column %3)</source>
        <translation>无法读取的 XML：%1（第 %2 行，第 %3 列）</translation>
    </message>
    <message>
        <source>not readable XML: the text holds no root element</source>
        <translation>无法读取的 XML：文本中没有根元素</translation>
    </message>
    <message>
        <source>not readable XML: libxml2 error %1</source>
        <translation>无法读取的 XML：libxml2 错误 %1</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed (line %1, column %2)</source>
        <translation>文本被截断：在根元素闭合之前就结束了（第 %1 行，第 %2 列）</translation>
    </message>
</context>
</TS>
