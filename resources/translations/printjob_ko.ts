<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Status Monitor</source>
        <translation>상태 모니터</translation>
    </message>
    <message>
        <source>Error Monitor</source>
        <translation>오류 모니터</translation>
    </message>
    <message>
        <source>Trobex</source>
        <translation>Trobex</translation>
    </message>
    <message>
        <source>Mode Setting</source>
        <translation>모드 설정</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>Convert to *.bin file</source>
        <translation>*.bin 파일로 변환</translation>
    </message>
</context>
</TS>
