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
        <source>the text does not decode as its declared encoding</source>
        <translation>텍스트를 선언된 인코딩으로 해석할 수 없습니다</translation>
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
        <source>not readable XML: %1 (line %2, column %3)</source>
        <translation>읽을 수 없는 XML: %1 (%2행, %3열)</translation>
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
</context>
</TS>
