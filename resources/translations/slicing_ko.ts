<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>morvaP</name>
    <message>
        <source>hr</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>min</source>
        <translation>분</translation>
    </message>
    <message>
        <source>meter</source>
        <translation>m</translation>
    </message>
    <message>
        <source>gram</source>
        <translation>g</translation>
    </message>
    <message>
        <source>Saving G-code..</source>
        <translation>G-code 저장 중..</translation>
    </message>
    <message>
        <source>Open G-code</source>
        <translation>G-code 열기</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>재료</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>G-code 저장</translation>
    </message>
</context>
</TS>
