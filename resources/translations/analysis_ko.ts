<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>VolumAnalysisDialogClass</name>
    <message>
        <source>Analysis</source>
        <translation>분석</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>두께</translation>
    </message>
    <message>
        <source>Min Thickness</source>
        <translation>최소 두께</translation>
    </message>
    <message>
        <source>Overhang</source>
        <translation>오버행</translation>
    </message>
    <message>
        <source>Display Overhang</source>
        <translation>오버행 표시</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>각도</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
</context>
<context>
    <name>OptimizedDialog</name>
    <message>
        <source>Optimize Print Direction</source>
        <translation>출력 방향 최적화</translation>
    </message>
    <message>
        <source>A : Thin Region</source>
        <translation>A : 얇은 영역</translation>
    </message>
    <message>
        <source>B : Area of Overhang Surface  </source>
        <translation>B : 오버행 면적  </translation>
    </message>
    <message>
        <source>C : Amount of Support    </source>
        <translation>C : 서포트 양    </translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>분석</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>선택</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>순위</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
</TS>
