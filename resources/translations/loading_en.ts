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
        <source>the text does not decode as its declared encoding</source>
        <translation>the text does not decode as its declared encoding</translation>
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
        <source>not readable XML: %1 (line %2, column %3)</source>
        <translation>not readable XML: %1 (line %2, column %3)</translation>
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
</context>
</TS>
