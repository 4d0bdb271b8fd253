<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>AddIPAddress</name>
    <message>
        <source>Add</source>
        <translation>추가</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Enter printer IP address</source>
        <translation>프린터 IP 주소를 입력하세요</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>IP 주소로 프린터 찾기</translation>
    </message>
</context>
<context>
    <name>AddMyPrinter</name>
    <message>
        <source>Add</source>
        <translation>추가</translation>
    </message>
    <message>
        <source>Add My Printer</source>
        <translation>내 프린터 추가</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>IP 주소로 프린터 찾기</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>모델</translation>
    </message>
    <message>
        <source>Printer Name</source>
        <translation>프린터 이름</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>시리얼</translation>
    </message>
</context>
<context>
    <name>MyPrinters</name>
    <message>
        <source>Add local printer</source>
        <translation>로컬 프린터 추가</translation>
    </message>
    <message>
        <source>Add network printer</source>
        <translation>네트워크 프린터 추가</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>모델</translation>
    </message>
    <message>
        <source>My Printers</source>
        <translation>내 프린터</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Printer Name</source>
        <translation>프린터 이름</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>연결</translation>
    </message>
</context>
<context>
    <name>printConfirm</name>
    <message>
        <source>No</source>
        <translation>아니요</translation>
    </message>
    <message>
        <source>PLOVA</source>
        <translation>PLOVA</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>예</translation>
    </message>
</context>
</TS>
