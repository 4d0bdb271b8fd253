<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
    </message>
    <message>
        <source>Advance Mode</source>
        <translation>고급 모드</translation>
    </message>
    <message>
        <source>Advanced (1)</source>
        <translation>고급 (1)</translation>
    </message>
    <message>
        <source>Advanced (2)</source>
        <translation>고급 (2)</translation>
    </message>
    <message>
        <source>Advanced (3)</source>
        <translation>고급 (3)</translation>
    </message>
    <message>
        <source>Airgap (mm)</source>
        <translation>에어갭 (mm)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>Amount (mm)</source>
        <translation>양 (mm)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>자동</translation>
    </message>
    <message>
        <source>Base Line Width (mm)</source>
        <translation>베이스 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Base Thickness (mm)</source>
        <translation>베이스 두께 (mm)</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Bed Adhesion Type</source>
        <translation>베드 접착 유형</translation>
    </message>
    <message>
        <source>Bed Temperature</source>
        <translation>베드 온도</translation>
    </message>
    <message>
        <source>Bottom Layer Line Width (%)</source>
        <translation>첫 레이어 선 폭 (%)</translation>
    </message>
    <message>
        <source>Bottom Layer Thickness (mm)</source>
        <translation>첫 레이어 두께 (mm)</translation>
    </message>
    <message>
        <source>Bottom/Top Thickness (mm)</source>
        <translation>바닥/상단 두께 (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>브림</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Combination Mode A</source>
        <translation>결합 모드 A</translation>
    </message>
    <message>
        <source>Combination Mode B</source>
        <translation>결합 모드 B</translation>
    </message>
    <message>
        <source>Concentric</source>
        <translation>동심원</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>냉각</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>지름 (mm)</translation>
    </message>
    <message>
        <source>Distance X/Y (mm)</source>
        <translation>X/Y 거리 (mm)</translation>
    </message>
    <message>
        <source>Distance Z (mm)</source>
        <translation>Z 거리 (mm)</translation>
    </message>
    <message>
        <source>Enable Cooling Fan (on/off)</source>
        <translation>냉각 팬 사용 (켜기/끄기)</translation>
    </message>
    <message>
        <source>Enable Incline</source>
        <translation>경사 사용</translation>
    </message>
    <message>
        <source>Enable Raft Outline Inset</source>
        <translation>라프트 외곽 안쪽 들이기 사용</translation>
    </message>
    <message>
        <source>Enable Retraction</source>
        <translation>리트랙션 사용</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>모든 곳</translation>
    </message>
    <message>
        <source>Extensive Stitching</source>
        <translation>광범위 연결</translation>
    </message>
    <message>
        <source>Extra Margin (mm)</source>
        <translation>추가 여백 (mm)</translation>
    </message>
    <message>
        <source>Fan Full On at Height (mm)</source>
        <translation>팬 최대 작동 높이 (mm)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>필라멘트</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>채우기</translation>
    </message>
    <message>
        <source>Fill Amount (%)</source>
        <translation>채움 양 (%)</translation>
    </message>
    <message>
        <source>Fill Density (%)</source>
        <translation>채움 밀도 (%)</translation>
    </message>
    <message>
        <source>First Layer Airgap (mm)</source>
        <translation>첫 레이어 에어갭 (mm)</translation>
    </message>
    <message>
        <source>First Layer Speed (mm/s)</source>
        <translation>첫 레이어 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Flow Compensation (%)</source>
        <translation>유량 보정 (%)</translation>
    </message>
    <message>
        <source>Gap (mm)</source>
        <translation>간격 (mm)</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>격자</translation>
    </message>
    <message>
        <source>HIPS</source>
        <translation>HIPS</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>내부 채움</translation>
    </message>
    <message>
        <source>Infill Overlap (%)</source>
        <translation>내부 채움 겹침 (%)</translation>
    </message>
    <message>
        <source>Infill Pattern</source>
        <translation>내부 채움 패턴</translation>
    </message>
    <message>
        <source>Infill Speed (mm/s)</source>
        <translation>내부 채움 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Initial Support Type</source>
        <translation>기본 서포트 유형</translation>
    </message>
    <message>
        <source>Inner Wall Speed (mm/s)</source>
        <translation>내벽 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Interface Line Width (mm)</source>
        <translation>중간층 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Interface Thickness (mm)</source>
        <translation>중간층 두께 (mm)</translation>
    </message>
    <message>
        <source>Keep Open Face</source>
        <translation>열린 면 유지</translation>
    </message>
    <message>
        <source>Layer Height (mm)</source>
        <translation>레이어 높이 (mm)</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>선</translation>
    </message>
    <message>
        <source>Line Amount</source>
        <translation>선 개수</translation>
    </message>
    <message>
        <source>Line Count</source>
        <translation>선 수</translation>
    </message>
    <message>
        <source>Line Spacing (mm)</source>
        <translation>선 간격 (mm)</translation>
    </message>
    <message>
        <source>Lowering Bed</source>
        <translation>베드 내리기</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>장비</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>재료</translation>
    </message>
    <message>
        <source>Maximum Fan Speed (%)</source>
        <translation>최대 팬 속도 (%)</translation>
    </message>
    <message>
        <source>Minimal Extrusion Before Retraction (mm)</source>
        <translation>리트랙션 전 최소 압출 (mm)</translation>
    </message>
    <message>
        <source>Minimal Layer Time (sec)</source>
        <translation>최소 레이어 시간 (초)</translation>
    </message>
    <message>
        <source>Minimal Length (mm)</source>
        <translation>최소 길이 (mm)</translation>
    </message>
    <message>
        <source>Minimal Travel (mm)</source>
        <translation>최소 이동 거리 (mm)</translation>
    </message>
    <message>
        <source>Minimum Fan Speed (%)</source>
        <translation>최소 팬 속도 (%)</translation>
    </message>
    <message>
        <source>Minimum Speed (mm/s)</source>
        <translation>최소 속도 (mm/s)</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>스킨 제외</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Nozzle Size (mm)</source>
        <translation>노즐 크기 (mm)</translation>
    </message>
    <message>
        <source>Nozzle Temperature</source>
        <translation>노즐 온도</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>끄기</translation>
    </message>
    <message>
        <source>Offset Amount (0mm~1mm)</source>
        <translation>안쪽 들이기 양 (0mm~1mm)</translation>
    </message>
    <message>
        <source>Only Follow Mesh Surface</source>
        <translation>메시 표면만 따르기</translation>
    </message>
    <message>
        <source>Outer Wall Speed (mm/s)</source>
        <translation>외벽 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Overhang Angle (deg)</source>
        <translation>오버행 각도 (도)</translation>
    </message>
    <message>
        <source>PETG</source>
        <translation>PETG</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>Print Speed (mm/s)</source>
        <translation>출력 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>품질</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>라프트</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>리트랙션</translation>
    </message>
    <message>
        <source>Retraction Combing</source>
        <translation>리트랙션 코밍</translation>
    </message>
    <message>
        <source>Shape Error Correction</source>
        <translation>형상 오류 보정</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>스커트</translation>
    </message>
    <message>
        <source>Solid Infill Bottom</source>
        <translation>바닥 꽉 채우기</translation>
    </message>
    <message>
        <source>Solid Infill Top</source>
        <translation>상단 꽉 채우기</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>속도</translation>
    </message>
    <message>
        <source>Speed (mm/s)</source>
        <translation>속도 (mm/s)</translation>
    </message>
    <message>
        <source>Speed / Temperature</source>
        <translation>속도 / 온도</translation>
    </message>
    <message>
        <source>Structure Type</source>
        <translation>구조 유형</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>서포트</translation>
    </message>
    <message>
        <source>Surface Layers Amount</source>
        <translation>표면 레이어 수</translation>
    </message>
    <message>
        <source>Surface Line Width (mm)</source>
        <translation>표면 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Surface Thickness (mm)</source>
        <translation>표면 두께 (mm)</translation>
    </message>
    <message>
        <source>Temperature Control</source>
        <translation>온도 제어</translation>
    </message>
    <message>
        <source>Top/Bottom Speed (mm/s)</source>
        <translation>상단/바닥 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>빌드 플레이트에 닿는 곳</translation>
    </message>
    <message>
        <source>Travel Speed (mm/s)</source>
        <translation>이동 속도 (mm/s)</translation>
    </message>
    <message>
        <source>WOOD</source>
        <translation>WOOD</translation>
    </message>
    <message>
        <source>Wall Thickness (mm)</source>
        <translation>벽 두께 (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>리트랙션 시 Z 들기 (mm)</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>Export profile</source>
        <translation>프로파일 내보내기</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>프로파일 가져오기</translation>
    </message>
    <message>
        <source>Profile Information File (*.ini)</source>
        <translation>프로파일 정보 파일 (*.ini)</translation>
    </message>
</context>
</TS>
