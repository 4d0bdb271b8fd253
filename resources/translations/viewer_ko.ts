<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>Viewer</name>
    <message>
        <source>Move to center</source>
        <translation>가운데로 이동</translation>
    </message>
    <message>
        <source>Delete object</source>
        <translation>객체 삭제</translation>
    </message>
    <message>
        <source>Multiply object</source>
        <translation>객체 복제</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>바닥에 눕히기</translation>
    </message>
    <message>
        <source>Delete all objects</source>
        <translation>모든 객체 삭제</translation>
    </message>
    <message>
        <source>Reload all objects</source>
        <translation>모든 객체 다시 불러오기</translation>
    </message>
    <message>
        <source>Delete all supports</source>
        <translation>모든 서포트 삭제</translation>
    </message>
    <message>
        <source>Reset all supports</source>
        <translation>모든 서포트 초기화</translation>
    </message>
</context>
</TS>
