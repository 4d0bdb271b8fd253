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
</context>
</TS>
