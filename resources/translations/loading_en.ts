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
<context>
    <name>ModelReader</name>
    <message>
        <source>no model to build</source>
        <translation>no model to build</translation>
    </message>
    <message>
        <source>no triangle found</source>
        <translation>no triangle found</translation>
    </message>
    <message>
        <source>the file cannot be opened: no file name</source>
        <translation>the file cannot be opened: no file name</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a folder, not a regular file</source>
        <translation>the file cannot be opened: it is a folder, not a regular file</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a named pipe, not a regular file</source>
        <translation>the file cannot be opened: it is a named pipe, not a regular file</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a device, not a regular file</source>
        <translation>the file cannot be opened: it is a device, not a regular file</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a socket, not a regular file</source>
        <translation>the file cannot be opened: it is a socket, not a regular file</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is something else, not a regular file</source>
        <translation>the file cannot be opened: it is something else, not a regular file</translation>
    </message>
    <message>
        <source>the file cannot be opened: %1</source>
        <translation>the file cannot be opened: %1</translation>
    </message>
    <message>
        <source>loading cancelled</source>
        <translation>loading cancelled</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (line %1)</source>
        <translation>coordinate not finite or too large (line %1)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (triangle %1)</source>
        <translation>coordinate not finite or too large (triangle %1)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (vertex %1)</source>
        <translation>coordinate not finite or too large (vertex %1)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (object %1, vertex %2)</source>
        <translation>coordinate not finite or too large (object %1, vertex %2)</translation>
    </message>
    <message>
        <source>unsupported file type &quot;%1&quot;</source>
        <translation>unsupported file type &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>the model is too large</source>
        <translation>the model is too large</translation>
    </message>
    <message>
        <source>the file could not be read</source>
        <translation>the file could not be read</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>no vertex found</source>
        <translation>no vertex found</translation>
    </message>
    <message>
        <source>no face found</source>
        <translation>no face found</translation>
    </message>
    <message>
        <source>no vertex found (%1 face(s) left out: %2)</source>
        <translation>no vertex found (%1 face(s) left out: %2)</translation>
    </message>
    <message>
        <source>no face found (%1 face(s) left out: %2)</source>
        <translation>no face found (%1 face(s) left out: %2)</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>a vertex reference is 0 or outside the vertex list</source>
        <translation>a vertex reference is 0 or outside the vertex list</translation>
    </message>
    <message>
        <source>a list length is not a count</source>
        <translation>a list length is not a count</translation>
    </message>
    <message>
        <source>a list is longer than the file</source>
        <translation>a list is longer than the file</translation>
    </message>
    <message>
        <source>face corner %1 names vertex %2 of %3</source>
        <translation>face corner %1 names vertex %2 of %3</translation>
    </message>
    <message>
        <source>%1 (%2 %3)</source>
        <translation>%1 (%2 %3)</translation>
    </message>
    <message>
        <source>the file ends inside %1 %2 of %3</source>
        <translation>the file ends inside %1 %2 of %3</translation>
    </message>
    <message>
        <source>the file ends before %1 %2 of %3</source>
        <translation>the file ends before %1 %2 of %3</translation>
    </message>
    <message>
        <source>too few values on line %1</source>
        <translation>too few values on line %1</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 is not a number</translation>
    </message>
    <message>
        <source>not a readable PLY header: %1</source>
        <translation>not a readable PLY header: %1</translation>
    </message>
    <message>
        <source>line %1 is too long</source>
        <translation>line %1 is too long</translation>
    </message>
    <message>
        <source>no end_header line</source>
        <translation>no end_header line</translation>
    </message>
    <message>
        <source>the first line is not &quot;ply&quot;</source>
        <translation>the first line is not &quot;ply&quot;</translation>
    </message>
    <message>
        <source>format without a name on line %1</source>
        <translation>format without a name on line %1</translation>
    </message>
    <message>
        <source>unknown format %1 on line %2</source>
        <translation>unknown format %1 on line %2</translation>
    </message>
    <message>
        <source>element without a name or count on line %1</source>
        <translation>element without a name or count on line %1</translation>
    </message>
    <message>
        <source>element count %1 is not a count on line %2</source>
        <translation>element count %1 is not a count on line %2</translation>
    </message>
    <message>
        <source>a second %1 element on line %2</source>
        <translation>a second %1 element on line %2</translation>
    </message>
    <message>
        <source>property before any element on line %1</source>
        <translation>property before any element on line %1</translation>
    </message>
    <message>
        <source>list property without its types and name on line %1</source>
        <translation>list property without its types and name on line %1</translation>
    </message>
    <message>
        <source>unknown property type on line %1</source>
        <translation>unknown property type on line %1</translation>
    </message>
    <message>
        <source>property without a type or name on line %1</source>
        <translation>property without a type or name on line %1</translation>
    </message>
    <message>
        <source>unknown property type %1 on line %2</source>
        <translation>unknown property type %1 on line %2</translation>
    </message>
    <message>
        <source>no format line</source>
        <translation>no format line</translation>
    </message>
    <message>
        <source>no vertex element</source>
        <translation>no vertex element</translation>
    </message>
    <message>
        <source>the vertex element lacks x, y or z</source>
        <translation>the vertex element lacks x, y or z</translation>
    </message>
    <message>
        <source>the face element has no list of corners</source>
        <translation>the face element has no list of corners</translation>
    </message>
    <message>
        <source>element %1 declares %2 records, more than the file holds</source>
        <translation>element %1 declares %2 records, more than the file holds</translation>
    </message>
    <message>
        <source>fewer than three corners</source>
        <translation>fewer than three corners</translation>
    </message>
    <message>
        <source>not an ASCII PLY file</source>
        <translation>not an ASCII PLY file</translation>
    </message>
    <message>
        <source>not a binary PLY file</source>
        <translation>not a binary PLY file</translation>
    </message>
    <message>
        <source>too short for a binary STL</source>
        <translation>too short for a binary STL</translation>
    </message>
    <message>
        <source>binary STL cut short: %1 of %2 triangles present</source>
        <translation>binary STL cut short: %1 of %2 triangles present</translation>
    </message>
    <message>
        <source>binary STL cut short while reading</source>
        <translation>binary STL cut short while reading</translation>
    </message>
    <message>
        <source>the file could not be read (libstdc++: %1)</source>
        <translation>the file could not be read (libstdc++: %1)</translation>
    </message>
</context>
</TS>
