<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_StartOutOfMemory</source>
        <translation>창을 열 메모리가 부족합니다. 주소 공간이 %1 MiB로 제한되어 있습니다. 제한을 늘린 뒤(ulimit -v) 프로그램을 다시 시작하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_StartNoGraphics</source>
        <translation>창을 열 수 없습니다. OpenGL 그래픽 라이브러리가 실패했습니다.</translation>
    </message>
</context>
</TS>
