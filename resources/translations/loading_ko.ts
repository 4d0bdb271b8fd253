<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>morvaP</name>
    <message>
        <source>Open 3D model</source>
        <translation>3D 모델 열기</translation>
    </message>
    <message>
        <source>Model Loading..</source>
        <translation>모델 불러오는 중..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>MainMsg_LoadFailed</source>
        <translation>%1 파일을 열 수 없습니다: %2</translation>
    </message>
    <message>
        <source>MainMsg_LoadOutOfMemory</source>
        <translation>메모리가 부족하여 %1 파일을 불러올 수 없습니다. 플레이트에 있던 모델은 그대로 남아 있습니다. 다른 프로그램을 닫거나 더 작은 모델을 불러와 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_LoadRunning</source>
        <translation>모델을 불러오는 중입니다. 불러오기가 끝나면 다시 시도하십시오.</translation>
    </message>
</context>
<context>
    <name>AmfReader</name>
    <message>
        <source>the zipped file %1 is packed with %2, which this reader cannot unpack; only stored or deflated files are read</source>
        <translation>압축 파일 안의 %1 파일은 %2 방식으로 압축되어 있어 풀 수 없습니다. 압축하지 않았거나 deflate 방식으로 압축한 파일만 읽을 수 있습니다</translation>
    </message>
    <message>
        <source>the parameter entity reference %1 in the document type names no entity declared in the file (line %2, column %3)</source>
        <translation>문서 형식 선언의 매개변수 엔터티 참조 %1이(가) 파일에 선언되지 않은 엔터티를 가리킵니다 (%2행, %3열)</translation>
    </message>
    <message>
        <source>a &quot;&amp;&quot; begins a reference to no known character (line %1, column %2)</source>
        <translation>&quot;&amp;&quot; 뒤에 알려진 문자를 가리키는 참조가 없습니다 (%1행, %2열)</translation>
    </message>
    <message>
        <source>an attribute's value is not in quotes (line %1, column %2)</source>
        <translation>속성 값이 따옴표로 묶여 있지 않습니다 (%1행, %2열)</translation>
    </message>
    <message>
        <source>the XML declaration at the start gives no version</source>
        <translation>맨 앞의 XML 선언에 버전이 없습니다</translation>
    </message>
    <message>
        <source>a comment, CDATA section, tag or attribute value is longer than this reader takes (line %1, column %2)</source>
        <translation>주석, CDATA 구역, 태그 또는 속성 값이 읽을 수 있는 길이보다 깁니다 (%1행, %2열)</translation>
    </message>
    <message>
        <source>the entity &amp;%1; is declared outside the file</source>
        <translation>엔티티 &amp;%1;은(는) 파일 밖에서 선언되어 있습니다</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed</source>
        <translation>텍스트가 중간에 잘렸습니다: 루트 요소가 닫히기 전에 끝납니다</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner &quot;%3&quot; is not a vertex number</source>
        <translation>객체 %1, 삼각형 %2: 꼭짓점 &quot;%3&quot;은(는) 정점 번호가 아닙니다</translation>
    </message>
    <message>
        <source>object %1, triangle %2: corner %3 is not one of its %4 vertices</source>
        <translation>객체 %1, 삼각형 %2: 꼭짓점 %3은(는) 이 객체의 정점 %4개 중 하나가 아닙니다</translation>
    </message>
    <message>
        <source>a &quot;&lt;&quot; in a name or other text is not written as &amp;lt; (line %1, column %2)</source>
        <translation>이름이나 다른 텍스트 안의 &quot;&lt;&quot;가 &amp;lt;로 쓰여 있지 않습니다 (%1행, %2열)</translation>
    </message>
    <message>
        <source>not readable XML: the text holds no root element</source>
        <translation>읽을 수 없는 XML: 텍스트에 루트 요소가 없습니다</translation>
    </message>
    <message>
        <source>not readable XML: libxml2 error %1</source>
        <translation>읽을 수 없는 XML: libxml2 오류 %1</translation>
    </message>
    <message>
        <source>the text is cut short: it ends before its root element is closed (line %1, column %2)</source>
        <translation>텍스트가 중간에 잘렸습니다: 루트 요소가 닫히기 전에 끝납니다 (%1행, %2열)</translation>
    </message>
    <message>
        <source>the character reference %1 stands for no character an XML text may hold (line %2, column %3)</source>
        <translation>문자 참조 %1은(는) XML 텍스트에 쓸 수 없는 문자를 가리킵니다 (%2행, %3열)</translation>
    </message>
    <message>
        <source>the end tag &lt;/%1&gt; does not close the open element &lt;%2&gt; (line %3, column %4)</source>
        <translation>끝 태그 &lt;/%1&gt;이(가) 열려 있는 요소 &lt;%2&gt;를 닫지 않습니다 (%3행, %4열)</translation>
    </message>
    <message>
        <source>not readable XML (line %1, column %2)</source>
        <translation>읽을 수 없는 XML (%1행, %2열)</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>not a readable zip archive</source>
        <translation>읽을 수 있는 zip 압축 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the zip archive holds no file</source>
        <translation>zip 압축 파일 안에 파일이 없습니다</translation>
    </message>
    <message>
        <source>the first file of the zip archive cannot be opened</source>
        <translation>zip 압축 파일의 첫 번째 파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>the zip archive is damaged</source>
        <translation>zip 압축 파일이 손상되었습니다</translation>
    </message>
    <message>
        <source>the zipped file is larger than 4 GiB</source>
        <translation>압축된 파일이 4 GiB보다 큽니다</translation>
    </message>
    <message>
        <source>the zipped file inflates past 100 times its packed size</source>
        <translation>압축된 파일이 압축된 크기의 100배를 넘게 풀립니다</translation>
    </message>
    <message>
        <source>nothing was extracted from the zip archive</source>
        <translation>zip 압축 파일에서 아무것도 풀리지 않았습니다</translation>
    </message>
    <message>
        <source>the text is %1, which is not read: AMF files are read as UTF-8 or a single-byte encoding</source>
        <translation>텍스트가 %1 인코딩이어서 읽을 수 없습니다: AMF 파일은 UTF-8 또는 단일 바이트 인코딩으로만 읽습니다</translation>
    </message>
    <message>
        <source>the XML nests deeper than %1 elements</source>
        <translation>XML 요소가 %1단계보다 깊게 중첩되어 있습니다</translation>
    </message>
    <message>
        <source>no object found</source>
        <translation>객체를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>object %1 has no triangle</source>
        <translation>객체 %1에 삼각형이 없습니다</translation>
    </message>
    <message>
        <source>object %1, triangle %2: a corner is missing</source>
        <translation>객체 %1, 삼각형 %2: 꼭짓점이 빠져 있습니다</translation>
    </message>
</context>
</TS>
