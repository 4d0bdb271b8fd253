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
        <source>the parameter entity reference %1 in the document type names no entity declared in the file (line %2, column %3)</source>
        <translation>文档类型中的参数实体引用 %1 所指的实体未在文件中声明（第 %2 行，第 %3 列）</translation>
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
    <message>
        <source>the character reference %1 stands for no character an XML text may hold (line %2, column %3)</source>
        <translation>字符引用 %1 所指的字符不能出现在 XML 文本中（第 %2 行，第 %3 列）</translation>
    </message>
    <message>
        <source>the end tag &lt;/%1&gt; does not close the open element &lt;%2&gt; (line %3, column %4)</source>
        <translation>结束标签 &lt;/%1&gt; 与尚未闭合的元素 &lt;%2&gt; 不匹配（第 %3 行，第 %4 列）</translation>
    </message>
    <message>
        <source>not readable XML (line %1, column %2)</source>
        <translation>无法读取的 XML（第 %1 行，第 %2 列）</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取该文件</translation>
    </message>
    <message>
        <source>not a readable zip archive</source>
        <translation>不是可读取的 zip 压缩包</translation>
    </message>
    <message>
        <source>the zip archive holds no file</source>
        <translation>zip 压缩包中没有文件</translation>
    </message>
    <message>
        <source>the first file of the zip archive cannot be opened</source>
        <translation>无法打开 zip 压缩包中的第一个文件</translation>
    </message>
    <message>
        <source>the zip archive is damaged</source>
        <translation>zip 压缩包已损坏</translation>
    </message>
    <message>
        <source>the zipped file is larger than 4 GiB</source>
        <translation>压缩包中的文件大于 4 GiB</translation>
    </message>
    <message>
        <source>the zipped file inflates past 100 times its packed size</source>
        <translation>压缩包中的文件解压后超过其压缩大小的 100 倍</translation>
    </message>
    <message>
        <source>nothing was extracted from the zip archive</source>
        <translation>未能从 zip 压缩包中解压出任何内容</translation>
    </message>
    <message>
        <source>the text is %1, which is not read: AMF files are read as UTF-8 or a single-byte encoding</source>
        <translation>文本采用 %1 编码，无法读取：AMF 文件只能按 UTF-8 或单字节编码读取</translation>
    </message>
    <message>
        <source>the XML nests deeper than %1 elements</source>
        <translation>XML 元素的嵌套超过了 %1 层</translation>
    </message>
    <message>
        <source>no object found</source>
        <translation>未找到任何对象</translation>
    </message>
    <message>
        <source>object %1 has no triangle</source>
        <translation>对象 %1 没有三角形</translation>
    </message>
    <message>
        <source>object %1, triangle %2: a corner is missing</source>
        <translation>对象 %1，三角形 %2：缺少角点</translation>
    </message>
</context>
<context>
    <name>ModelReader</name>
    <message>
        <source>no model to build</source>
        <translation>没有可构建的模型</translation>
    </message>
    <message>
        <source>no triangle found</source>
        <translation>找不到任何三角形</translation>
    </message>
    <message>
        <source>the file cannot be opened: no file name</source>
        <translation>无法打开文件：没有文件名</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a folder, not a regular file</source>
        <translation>无法打开文件：这是一个文件夹，不是普通文件</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a named pipe, not a regular file</source>
        <translation>无法打开文件：这是一个命名管道，不是普通文件</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a device, not a regular file</source>
        <translation>无法打开文件：这是一个设备，不是普通文件</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a socket, not a regular file</source>
        <translation>无法打开文件：这是一个套接字，不是普通文件</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is something else, not a regular file</source>
        <translation>无法打开文件：这不是普通文件</translation>
    </message>
    <message>
        <source>the file cannot be opened: %1</source>
        <translation>无法打开文件（libc: %1）</translation>
    </message>
    <message>
        <source>loading cancelled</source>
        <translation>已取消加载</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (line %1)</source>
        <translation>坐标不是有限值或过大（第 %1 行）</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (triangle %1)</source>
        <translation>坐标不是有限值或过大（第 %1 个三角形）</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (vertex %1)</source>
        <translation>坐标不是有限值或过大（第 %1 个顶点）</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (object %1, vertex %2)</source>
        <translation>坐标不是有限值或过大（对象 %1，顶点 %2）</translation>
    </message>
    <message>
        <source>unsupported file type &quot;%1&quot;</source>
        <translation>不支持的文件类型“%1”</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>文件是空的</translation>
    </message>
    <message>
        <source>the model is too large</source>
        <translation>模型太大</translation>
    </message>
    <message>
        <source>the file could not be read</source>
        <translation>未能读取该文件</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>no vertex found</source>
        <translation>找不到任何顶点</translation>
    </message>
    <message>
        <source>no face found</source>
        <translation>找不到任何面</translation>
    </message>
    <message>
        <source>no vertex found (%1 face(s) left out: %2)</source>
        <translation>找不到任何顶点（略去了 %1 个面：%2）</translation>
    </message>
    <message>
        <source>no face found (%1 face(s) left out: %2)</source>
        <translation>找不到任何面（略去了 %1 个面：%2）</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取文件</translation>
    </message>
    <message>
        <source>a vertex reference is 0 or outside the vertex list</source>
        <translation>顶点引用为 0 或超出了顶点列表</translation>
    </message>
    <message>
        <source>a list length is not a count</source>
        <translation>列表长度不是有效的个数</translation>
    </message>
    <message>
        <source>a list is longer than the file</source>
        <translation>列表比文件还长</translation>
    </message>
    <message>
        <source>face corner %1 names vertex %2 of %3</source>
        <translation>面的第 %1 个角点引用的顶点 %2 不在 %3 个顶点之内</translation>
    </message>
    <message>
        <source>%1 (%2 %3)</source>
        <translation>%1（“%2”元素第 %3 个）</translation>
    </message>
    <message>
        <source>the file ends inside %1 %2 of %3</source>
        <translation>文件在“%1”元素（共 %3 个）的第 %2 个中途结束</translation>
    </message>
    <message>
        <source>the file ends before %1 %2 of %3</source>
        <translation>文件在“%1”元素（共 %3 个）的第 %2 个之前就结束了</translation>
    </message>
    <message>
        <source>too few values on line %1</source>
        <translation>第 %1 行的数值太少</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 不是数字</translation>
    </message>
    <message>
        <source>not a readable PLY header: %1</source>
        <translation>无法读取的 PLY 文件头：%1</translation>
    </message>
    <message>
        <source>line %1 is too long</source>
        <translation>第 %1 行太长</translation>
    </message>
    <message>
        <source>no end_header line</source>
        <translation>没有“end_header”行</translation>
    </message>
    <message>
        <source>the first line is not &quot;ply&quot;</source>
        <translation>第一行不是“ply”</translation>
    </message>
    <message>
        <source>format without a name on line %1</source>
        <translation>第 %1 行的“format”没有给出格式名</translation>
    </message>
    <message>
        <source>unknown format %1 on line %2</source>
        <translation>第 %2 行的格式 %1 无法识别</translation>
    </message>
    <message>
        <source>element without a name or count on line %1</source>
        <translation>第 %1 行的“element”缺少名称或个数</translation>
    </message>
    <message>
        <source>element count %1 is not a count on line %2</source>
        <translation>第 %2 行的元素个数 %1 不是有效的个数</translation>
    </message>
    <message>
        <source>a second %1 element on line %2</source>
        <translation>第 %2 行出现了第二个“%1”元素</translation>
    </message>
    <message>
        <source>property before any element on line %1</source>
        <translation>第 %1 行的“property”出现在任何元素之前</translation>
    </message>
    <message>
        <source>list property without its types and name on line %1</source>
        <translation>第 %1 行的“list”属性缺少类型和名称</translation>
    </message>
    <message>
        <source>unknown property type on line %1</source>
        <translation>第 %1 行的属性类型无法识别</translation>
    </message>
    <message>
        <source>property without a type or name on line %1</source>
        <translation>第 %1 行的“property”缺少类型或名称</translation>
    </message>
    <message>
        <source>unknown property type %1 on line %2</source>
        <translation>第 %2 行的属性类型 %1 无法识别</translation>
    </message>
    <message>
        <source>no format line</source>
        <translation>没有“format”行</translation>
    </message>
    <message>
        <source>no vertex element</source>
        <translation>没有“vertex”元素</translation>
    </message>
    <message>
        <source>the vertex element lacks x, y or z</source>
        <translation>“vertex”元素缺少“x”、“y”或“z”</translation>
    </message>
    <message>
        <source>the face element has no list of corners</source>
        <translation>“face”元素没有角点列表</translation>
    </message>
    <message>
        <source>element %1 declares %2 records, more than the file holds</source>
        <translation>“%1”元素声明了 %2 条记录，多于文件所能容纳的数量</translation>
    </message>
    <message>
        <source>fewer than three corners</source>
        <translation>角点少于三个</translation>
    </message>
    <message>
        <source>not an ASCII PLY file</source>
        <translation>不是 ASCII PLY 文件</translation>
    </message>
    <message>
        <source>not a binary PLY file</source>
        <translation>不是二进制 PLY 文件</translation>
    </message>
    <message>
        <source>too short for a binary STL</source>
        <translation>文件太短，不可能是二进制 STL</translation>
    </message>
    <message>
        <source>binary STL cut short: %1 of %2 triangles present</source>
        <translation>二进制 STL 文件被截断：%2 个三角形中只有 %1 个</translation>
    </message>
    <message>
        <source>binary STL cut short while reading</source>
        <translation>二进制 STL 文件在读取中途被截断</translation>
    </message>
    <message>
        <source>the file could not be read (libstdc++: %1)</source>
        <translation>未能读取该文件（libstdc++: %1）</translation>
    </message>
</context>
</TS>
