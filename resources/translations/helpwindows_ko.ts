<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>InformationDialog</name>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
</context>
<context>
    <name>ShortcutInfoDialog</name>
    <message>
        <source>Mouse Control / Shortcut Key</source>
        <translation>마우스 조작 / 단축키</translation>
    </message>
    <message>
        <source>Mouse Control</source>
        <translation>마우스 조작</translation>
    </message>
    <message>
        <source>Shortcut Key</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>View</source>
        <translation>보기</translation>
    </message>
    <message>
        <source>Key + Mouse Control</source>
        <translation>키 + 마우스 조작</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>키</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>설명</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>휠</translation>
    </message>
    <message>
        <source>Zooms camera</source>
        <translation>카메라 확대/축소</translation>
    </message>
    <message>
        <source>Left double click</source>
        <translation>왼쪽 더블 클릭</translation>
    </message>
    <message>
        <source>Zooms camera to fit the model</source>
        <translation>모델에 맞게 카메라 확대/축소</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>모델</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>오른쪽 버튼</translation>
    </message>
    <message>
        <source>Rotates camera</source>
        <translation>카메라 회전</translation>
    </message>
    <message>
        <source>Shift + Right</source>
        <translation>Shift + 오른쪽 버튼</translation>
    </message>
    <message>
        <source>Translates camera</source>
        <translation>카메라 이동</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>왼쪽 버튼</translation>
    </message>
    <message>
        <source>Constructs support on edit plane</source>
        <translation>편집 평면에 서포트 추가</translation>
    </message>
    <message>
        <source>command + Left</source>
        <translation>Ctrl + 왼쪽 버튼</translation>
    </message>
    <message>
        <source>Removes support on edit plane</source>
        <translation>편집 평면의 서포트 제거</translation>
    </message>
    <message>
        <source>Supoort Edit</source>
        <translation>서포트 편집</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>레이어</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Show mesh grid</source>
        <translation>메시 격자 보기</translation>
    </message>
    <message>
        <source>fn + delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Remove the selected model</source>
        <translation>선택한 모델 삭제</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>위 화살표</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>아래 화살표</translation>
    </message>
    <message>
        <source>Moves support edit plane up</source>
        <translation>서포트 편집 평면을 위로 이동</translation>
    </message>
    <message>
        <source>Moves support edit plane down</source>
        <translation>서포트 편집 평면을 아래로 이동</translation>
    </message>
    <message>
        <source>Moves layer slide bar up</source>
        <translation>레이어 슬라이더를 위로 이동</translation>
    </message>
    <message>
        <source>Moves layer slide bar down</source>
        <translation>레이어 슬라이더를 아래로 이동</translation>
    </message>
    <message>
        <source>All</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>Option + return</source>
        <translation>Alt + Enter</translation>
    </message>
    <message>
        <source>Toggle Between Full Screen and Normal</source>
        <translation>전체 화면과 일반 화면 전환</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsg_NoBrowser</source>
        <translation>페이지를 열 웹 브라우저를 찾을 수 없습니다. 브라우저에서 %1 을(를) 여십시오.</translation>
    </message>
</context>
</TS>
