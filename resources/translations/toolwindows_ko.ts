<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>MoveDialog</name>
    <message>
        <source>Position</source>
        <translation>위치</translation>
    </message>
    <message>
        <source>X (mm)</source>
        <translation>X (mm)</translation>
    </message>
    <message>
        <source>Y (mm)</source>
        <translation>Y (mm)</translation>
    </message>
    <message>
        <source>Apply Translation</source>
        <translation>이동 적용</translation>
    </message>
    <message>
        <source>Move to center</source>
        <translation>가운데로 이동</translation>
    </message>
    <message>
        <source>Reset Position</source>
        <translation>위치 초기화</translation>
    </message>
</context>
<context>
    <name>RotationDialog</name>
    <message>
        <source>Rotation</source>
        <translation>회전</translation>
    </message>
    <message>
        <source>Axis X (deg)</source>
        <translation>X축 (도)</translation>
    </message>
    <message>
        <source>Axis Y (deg)</source>
        <translation>Y축 (도)</translation>
    </message>
    <message>
        <source>Axis Z (deg)</source>
        <translation>Z축 (도)</translation>
    </message>
    <message>
        <source>+ 90</source>
        <translation>+ 90</translation>
    </message>
    <message>
        <source>- 90</source>
        <translation>- 90</translation>
    </message>
    <message>
        <source>Apply Rotation</source>
        <translation>회전 적용</translation>
    </message>
    <message>
        <source>Reset Orientation</source>
        <translation>방향 초기화</translation>
    </message>
    <message>
        <source>Lay Flat</source>
        <translation>바닥에 눕히기</translation>
    </message>
</context>
<context>
    <name>ScalDialog</name>
    <message>
        <source>Scale</source>
        <translation>크기</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>X 배율</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Y 배율</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Z 배율</translation>
    </message>
    <message>
        <source>Scale X(mm)</source>
        <translation>X 크기(mm)</translation>
    </message>
    <message>
        <source>Scale Y(mm)</source>
        <translation>Y 크기(mm)</translation>
    </message>
    <message>
        <source>Scale Z(mm)</source>
        <translation>Z 크기(mm)</translation>
    </message>
    <message>
        <source>Uniform Scale</source>
        <translation>비율 유지</translation>
    </message>
    <message>
        <source>Max Size</source>
        <translation>최대 크기</translation>
    </message>
    <message>
        <source>Reset Scale</source>
        <translation>크기 초기화</translation>
    </message>
</context>
<context>
    <name>MultiplyDialogClass</name>
    <message>
        <source>Selected model will be copied.</source>
        <translation>선택한 모델을 복제합니다.</translation>
    </message>
    <message>
        <source>Number of copies</source>
        <translation>복제 개수</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
</TS>
