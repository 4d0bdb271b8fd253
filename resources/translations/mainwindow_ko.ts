<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>morvaP</name>
    <message>
        <source>Easy Mode</source>
        <translation>쉬운 모드</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>고급 모드</translation>
    </message>
    <message>
        <source>Fast Speed - Low Quality print</source>
        <translation>빠른 속도 - 낮은 품질 출력</translation>
    </message>
    <message>
        <source>Normal Speed - Normal Quality print</source>
        <translation>보통 속도 - 보통 품질 출력</translation>
    </message>
    <message>
        <source>Silent Speed - Normal Quality print</source>
        <translation>저소음 속도 - 보통 품질 출력</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>느린 속도 - 높은 품질 출력</translation>
    </message>
</context>
<context>
    <name>morvaPClass</name>
    <message>
        <source>Open 3D model</source>
        <translation>3D 모델 열기</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Isometric</source>
        <translation>등각 보기</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>앞</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>위</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>왼쪽</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>오른쪽</translation>
    </message>
    <message>
        <source>Normal Viewer</source>
        <translation>기본 보기</translation>
    </message>
    <message>
        <source>Edit Support</source>
        <translation>서포트 편집</translation>
    </message>
    <message>
        <source>Layer Viewer</source>
        <translation>레이어 보기</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>위치</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>크기</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>회전</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>출력</translation>
    </message>
    <message>
        <source>Show travel path</source>
        <translation>이동 경로 보기</translation>
    </message>
    <message>
        <source>Radius
Size</source>
        <translation>브러시
크기</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>프린터</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Temperature Unit</source>
        <translation>온도 단위</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>분석</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>모드</translation>
    </message>
    <message>
        <source>View</source>
        <translation>보기</translation>
    </message>
    <message>
        <source>Load Model</source>
        <translation>모델 불러오기</translation>
    </message>
    <message>
        <source>Save G-code</source>
        <translation>G-code 저장</translation>
    </message>
    <message>
        <source>Easy Mode</source>
        <translation>쉬운 모드</translation>
    </message>
    <message>
        <source>Advanced Mode</source>
        <translation>고급 모드</translation>
    </message>
    <message>
        <source>Printer Settings</source>
        <translation>프린터 설정</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>시작 / 종료 G-code</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>프로파일 초기화</translation>
    </message>
    <message>
        <source>My Printers</source>
        <translation>내 프린터</translation>
    </message>
    <message>
        <source>Add Network Printer</source>
        <translation>네트워크 프린터 추가</translation>
    </message>
    <message>
        <source>Find printer by IP address</source>
        <translation>IP 주소로 프린터 찾기</translation>
    </message>
    <message>
        <source>Import Profile</source>
        <translation>프로파일 가져오기</translation>
    </message>
    <message>
        <source>Export Profile</source>
        <translation>프로파일 내보내기</translation>
    </message>
    <message>
        <source>Load G-code</source>
        <translation>G-code 불러오기</translation>
    </message>
    <message>
        <source>Add Local Printer</source>
        <translation>로컬 프린터 추가</translation>
    </message>
    <message>
        <source>Web Monitoring</source>
        <translation>웹 모니터링</translation>
    </message>
    <message>
        <source>Thickness / Overhang</source>
        <translation>두께 / 오버행</translation>
    </message>
    <message>
        <source>Optimize Print Direction</source>
        <translation>출력 방향 최적화</translation>
    </message>
    <message>
        <source>Online FAQ</source>
        <translation>온라인 FAQ</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Celsius</source>
        <translation>섭씨</translation>
    </message>
    <message>
        <source>Fahrenheit</source>
        <translation>화씨</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>처음 보기</translation>
    </message>
</context>
</TS>
