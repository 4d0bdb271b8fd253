<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>morvaP</name>
    <message>
        <source>Open 3D model</source>
        <translation>Open 3D model</translation>
    </message>
    <message>
        <source>Model Loading..</source>
        <translation>Model Loading..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>MainMsg_LoadFailed</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>MainMsg_LoadOutOfMemory</source>
        <translation>There is not enough memory to load %1. The models already on the plate are kept; close other programs or load a smaller model and try again.</translation>
    </message>
    <message>
        <source>MainMsg_LoadRunning</source>
        <translation>A model is loading; try again when it ends.</translation>
    </message>
</context>
<context>
    <name>AmfReader</name>
    <message>
        <source>the zipped file %1 is packed with %2, which this reader cannot unpack; only stored or deflated files are read</source>
        <translation>the zipped file %1 is packed with %2, which this reader cannot unpack; only stored or deflated files are read</translation>
    </message>
    <message>
        <source>the parameter entity reference %1 in the document type names no entity declared in the file (line %2, column %3)</source>
        <translation>the parameter entity reference %1 in the document type names no entity declared in the file (line %2, column %3)</translation>
    </message>
    <message>
        <source>a &quot;&amp;&quot; begins a reference to no known character (line %1, column %2)</source>
        <translation>a &quot;&amp;&quot; begins a reference to no known character (line %1, column %2)</translation>
    </message>
    <message>
        <source>an attribute's value is not in quotes (line %1, column %2)</source>
        <translation>an attribute's value is not in quotes (line %1, column %2)</translation>
    </message>
    <message>
        <source>the XML declaration at the start gives no version</source>
        <translation>the XML declaration at the start gives no version</translation>
    </message>
    <message>
        <source>a comment, CDATA section, tag or attribute value is longer than this reader takes (line %1, column %2)</source>
        <translation>a comment, CDATA section, tag or attribute value is longer than this reader takes (line %1, column %2)</translation>
    </message>
    <message>
        <source>the entity &amp;%1; is declared outside the file</source>
        <translation>the entity &amp;%1; is declared outside the file</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed</source>
        <translation>the text is cut short: it ends before its root element is closed</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner &quot;%3&quot; is not a vertex number</source>
        <translation>object %1, triangle %2: corner &quot;%3&quot; is not a vertex number</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner %3 is not one of its %4 vertices</source>
        <translation>object %1, triangle %2: corner %3 is not one of its %4 vertices</translation>
    </message>
    <message>
        <source>a &quot;&lt;&quot; in a name or other text is not written as &amp;lt; (line %1, column %2)</source>
        <translation>a &quot;&lt;&quot; in a name or other text is not written as &amp;lt; (line %1, column %2)</translation>
    </message>
    <message>
        <source>not readable XML: the text holds no root element</source>
        <translation>not readable XML: the text holds no root element</translation>
    </message>
    <message>
        <source>not readable XML: libxml2 error %1</source>
        <translation>not readable XML: libxml2 error %1</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed (line %1, column %2)</source>
        <translation>the text is cut short: it ends before its root element is closed (line %1, column %2)</translation>
    </message>
    <message>
        <source>the character reference %1 stands for no character an XML text may hold (line %2, column %3)</source>
        <translation>the character reference %1 stands for no character an XML text may hold (line %2, column %3)</translation>
    </message>
    <message>
        <source>the end tag &lt;/%1&gt; does not close the open element &lt;%2&gt; (line %3, column %4)</source>
        <translation>the end tag &lt;/%1&gt; does not close the open element &lt;%2&gt; (line %3, column %4)</translation>
    </message>
    <message>
        <source>not readable XML (line %1, column %2)</source>
        <translation>not readable XML (line %1, column %2)</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>not a readable zip archive</source>
        <translation>not a readable zip archive</translation>
    </message>
    <message>
        <source>the zip archive holds no file</source>
        <translation>the zip archive holds no file</translation>
    </message>
    <message>
        <source>the first file of the zip archive cannot be opened</source>
        <translation>the first file of the zip archive cannot be opened</translation>
    </message>
    <message>
        <source>the zip archive is damaged</source>
        <translation>the zip archive is damaged</translation>
    </message>
    <message>
        <source>the zipped file is larger than 4 GiB</source>
        <translation>the zipped file is larger than 4 GiB</translation>
    </message>
    <message>
        <source>the zipped file inflates past 100 times its packed size</source>
        <translation>the zipped file inflates past 100 times its packed size</translation>
    </message>
    <message>
        <source>nothing was extracted from the zip archive</source>
        <translation>nothing was extracted from the zip archive</translation>
    </message>
    <message>
        <source>the text is %1, which is not read: AMF files are read as UTF-8 or a single-byte encoding</source>
        <translation>the text is %1, which is not read: AMF files are read as UTF-8 or a single-byte encoding</translation>
    </message>
    <message>
        <source>the XML nests deeper than %1 elements</source>
        <translation>the XML nests deeper than %1 elements</translation>
    </message>
    <message>
        <source>no object found</source>
        <translation>no object found</translation>
    </message>
    <message>
        <source>object %1 has no triangle</source>
        <translation>object %1 has no triangle</translation>
    </message>
    <message>
        <source>object %1, triangle %2: a corner is missing</source>
        <translation>object %1, triangle %2: a corner is missing</translation>
    </message>
</context>
</TS>
