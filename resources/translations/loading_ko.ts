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
<context>
    <name>ModelReader</name>
    <message>
        <source>no model to build</source>
        <translation>만들 모델이 없습니다</translation>
    </message>
    <message>
        <source>no triangle found</source>
        <translation>삼각형을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: no file name</source>
        <translation>파일을 열 수 없습니다: 파일 이름이 없습니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a folder, not a regular file</source>
        <translation>파일을 열 수 없습니다: 일반 파일이 아니라 폴더입니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a named pipe, not a regular file</source>
        <translation>파일을 열 수 없습니다: 일반 파일이 아니라 이름 있는 파이프입니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a device, not a regular file</source>
        <translation>파일을 열 수 없습니다: 일반 파일이 아니라 장치입니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is a socket, not a regular file</source>
        <translation>파일을 열 수 없습니다: 일반 파일이 아니라 소켓입니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: it is something else, not a regular file</source>
        <translation>파일을 열 수 없습니다: 일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the file cannot be opened: %1</source>
        <translation>파일을 열 수 없습니다 (libc: %1)</translation>
    </message>
    <message>
        <source>loading cancelled</source>
        <translation>불러오기가 취소되었습니다</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (line %1)</source>
        <translation>좌표가 유한한 값이 아니거나 너무 큽니다 (%1행)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (triangle %1)</source>
        <translation>좌표가 유한한 값이 아니거나 너무 큽니다 (%1번째 삼각형)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (vertex %1)</source>
        <translation>좌표가 유한한 값이 아니거나 너무 큽니다 (%1번째 꼭짓점)</translation>
    </message>
    <message>
        <source>coordinate not finite or too large (object %1, vertex %2)</source>
        <translation>좌표가 유한한 값이 아니거나 너무 큽니다 (객체 %1, 꼭짓점 %2)</translation>
    </message>
    <message>
        <source>unsupported file type &quot;%1&quot;</source>
        <translation>지원하지 않는 파일 형식입니다: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>파일이 비어 있습니다</translation>
    </message>
    <message>
        <source>the model is too large</source>
        <translation>모델이 너무 큽니다</translation>
    </message>
    <message>
        <source>the file could not be read</source>
        <translation>파일을 읽을 수 없었습니다</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>메모리가 부족합니다</translation>
    </message>
    <message>
        <source>no vertex found</source>
        <translation>꼭짓점을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>no face found</source>
        <translation>면을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>no vertex found (%1 face(s) left out: %2)</source>
        <translation>꼭짓점을 찾을 수 없습니다 (면 %1개 제외: %2)</translation>
    </message>
    <message>
        <source>no face found (%1 face(s) left out: %2)</source>
        <translation>면을 찾을 수 없습니다 (면 %1개 제외: %2)</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>a vertex reference is 0 or outside the vertex list</source>
        <translation>꼭짓점 참조가 0이거나 꼭짓점 목록을 벗어납니다</translation>
    </message>
    <message>
        <source>a list length is not a count</source>
        <translation>목록 길이가 올바른 개수가 아닙니다</translation>
    </message>
    <message>
        <source>a list is longer than the file</source>
        <translation>목록이 파일보다 깁니다</translation>
    </message>
    <message>
        <source>face corner %1 names vertex %2 of %3</source>
        <translation>면의 %1번째 꼭짓점 번호 %2이(가) 꼭짓점 %3개의 범위를 벗어납니다</translation>
    </message>
    <message>
        <source>%1 (%2 %3)</source>
        <translation>%1 (&quot;%2&quot; 요소 %3번째)</translation>
    </message>
    <message>
        <source>the file ends inside %1 %2 of %3</source>
        <translation>&quot;%1&quot; 요소 %3개 중 %2번째를 읽는 도중에 파일이 끝납니다</translation>
    </message>
    <message>
        <source>the file ends before %1 %2 of %3</source>
        <translation>&quot;%1&quot; 요소 %3개 중 %2번째가 나오기 전에 파일이 끝납니다</translation>
    </message>
    <message>
        <source>too few values on line %1</source>
        <translation>%1행의 값이 너무 적습니다</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1은(는) 숫자가 아닙니다</translation>
    </message>
    <message>
        <source>not a readable PLY header: %1</source>
        <translation>읽을 수 있는 PLY 헤더가 아닙니다: %1</translation>
    </message>
    <message>
        <source>line %1 is too long</source>
        <translation>%1행이 너무 깁니다</translation>
    </message>
    <message>
        <source>no end_header line</source>
        <translation>&quot;end_header&quot; 줄이 없습니다</translation>
    </message>
    <message>
        <source>the first line is not &quot;ply&quot;</source>
        <translation>첫 줄이 &quot;ply&quot;가 아닙니다</translation>
    </message>
    <message>
        <source>format without a name on line %1</source>
        <translation>%1행의 &quot;format&quot; 줄에 형식 이름이 없습니다</translation>
    </message>
    <message>
        <source>unknown format %1 on line %2</source>
        <translation>%2행의 형식 %1을(를) 알 수 없습니다</translation>
    </message>
    <message>
        <source>element without a name or count on line %1</source>
        <translation>%1행의 &quot;element&quot; 줄에 이름이나 개수가 없습니다</translation>
    </message>
    <message>
        <source>element count %1 is not a count on line %2</source>
        <translation>%2행의 요소 개수 %1이(가) 올바른 개수가 아닙니다</translation>
    </message>
    <message>
        <source>a second %1 element on line %2</source>
        <translation>%2행에 &quot;%1&quot; 요소가 두 번째로 나옵니다</translation>
    </message>
    <message>
        <source>property before any element on line %1</source>
        <translation>%1행의 &quot;property&quot; 줄이 어느 요소보다도 먼저 나옵니다</translation>
    </message>
    <message>
        <source>list property without its types and name on line %1</source>
        <translation>%1행의 &quot;list&quot; 속성에 형식과 이름이 없습니다</translation>
    </message>
    <message>
        <source>unknown property type on line %1</source>
        <translation>%1행의 속성 형식을 알 수 없습니다</translation>
    </message>
    <message>
        <source>property without a type or name on line %1</source>
        <translation>%1행의 &quot;property&quot; 줄에 형식이나 이름이 없습니다</translation>
    </message>
    <message>
        <source>unknown property type %1 on line %2</source>
        <translation>%2행의 속성 형식 %1을(를) 알 수 없습니다</translation>
    </message>
    <message>
        <source>no format line</source>
        <translation>&quot;format&quot; 줄이 없습니다</translation>
    </message>
    <message>
        <source>no vertex element</source>
        <translation>&quot;vertex&quot; 요소가 없습니다</translation>
    </message>
    <message>
        <source>the vertex element lacks x, y or z</source>
        <translation>&quot;vertex&quot; 요소에 &quot;x&quot;, &quot;y&quot; 또는 &quot;z&quot; 속성이 없습니다</translation>
    </message>
    <message>
        <source>the face element has no list of corners</source>
        <translation>&quot;face&quot; 요소에 꼭짓점 목록이 없습니다</translation>
    </message>
    <message>
        <source>element %1 declares %2 records, more than the file holds</source>
        <translation>&quot;%1&quot; 요소가 선언한 레코드 %2개는 파일에 담긴 것보다 많습니다</translation>
    </message>
    <message>
        <source>fewer than three corners</source>
        <translation>꼭짓점이 세 개 미만입니다</translation>
    </message>
    <message>
        <source>not an ASCII PLY file</source>
        <translation>ASCII PLY 파일이 아닙니다</translation>
    </message>
    <message>
        <source>not a binary PLY file</source>
        <translation>바이너리 PLY 파일이 아닙니다</translation>
    </message>
    <message>
        <source>too short for a binary STL</source>
        <translation>바이너리 STL 파일이라기에는 너무 짧습니다</translation>
    </message>
    <message>
        <source>binary STL cut short: %1 of %2 triangles present</source>
        <translation>바이너리 STL 파일이 중간에 잘렸습니다: 삼각형 %2개 중 %1개만 있습니다</translation>
    </message>
    <message>
        <source>binary STL cut short while reading</source>
        <translation>바이너리 STL 파일이 읽는 도중에 끝났습니다</translation>
    </message>
    <message>
        <source>the file could not be read (libstdc++: %1)</source>
        <translation>파일을 읽을 수 없었습니다 (libstdc++: %1)</translation>
    </message>
</context>
</TS>
