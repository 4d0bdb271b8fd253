<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>AddIPAddress</name>
    <message>
        <source>AddIPAddressMsgA</source>
        <translation>IP 주소를 입력하십시오.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgB</source>
        <translation>IP 주소의 각 숫자는 0에서 255 사이여야 합니다.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgC</source>
        <translation>이 주소의 프린터에 연결할 수 없습니다.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgD</source>
        <translation>이 주소의 장치는 지원되는 프린터가 아닙니다.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgE</source>
        <translation>이 컴퓨터가 네트워크에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>이 프린터 모델은 현재 버전의 프로그램에서 지원하지 않습니다. 새 버전을 받을 수 있는 다운로드 페이지를 여시겠습니까?</translation>
    </message>
</context>
<context>
    <name>AddMyPrinter</name>
    <message>
        <source>AddMyPrinterMsgA</source>
        <translation>목록에서 프린터를 선택하십시오.</translation>
    </message>
    <message>
        <source>AddMyPrinterMsgB</source>
        <translation>이 컴퓨터가 네트워크에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>이 프린터 모델은 현재 버전의 프로그램에서 지원하지 않습니다. 새 버전을 받을 수 있는 다운로드 페이지를 여시겠습니까?</translation>
    </message>
</context>
<context>
    <name>EditStartEndcodeDlg</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>Start G-code</source>
        <translation>시작 G-code</translation>
    </message>
    <message>
        <source>End G-code</source>
        <translation>종료 G-code</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>시작 / 종료 G-code</translation>
    </message>
</context>
<context>
    <name>MyPrinters</name>
    <message>
        <source>MyPrintersMsgA</source>
        <translation>이 프린터는 이미 목록에 있습니다.</translation>
    </message>
    <message>
        <source>MyPrintersMsgB</source>
        <translation>선택된 프린터가 없습니다.</translation>
    </message>
</context>
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>SettingMsgA</source>
        <translation>이 값은 프린터의 표준 값과 다릅니다. 값이 맞는지 확인하십시오.</translation>
    </message>
    <message>
        <source>SettingMsgB</source>
        <translation>이 온도는 재료의 권장 범위를 벗어났습니다.</translation>
    </message>
    <message>
        <source>SettingMsgC</source>
        <translation>이 값은 권장 값보다 높아 출력 품질이 떨어질 수 있습니다.</translation>
    </message>
    <message>
        <source>SettingMsgD</source>
        <translation>값이 최솟값보다 작아 최솟값으로 바꾸었습니다.</translation>
    </message>
    <message>
        <source>SettingMsgE</source>
        <translation>값이 최댓값보다 커서 최댓값으로 바꾸었습니다.</translation>
    </message>
    <message>
        <source>SettingMsgF</source>
        <translation>벽 두께가 노즐 크기의 절반 이하로 너무 얇습니다.</translation>
    </message>
    <message>
        <source>SettingMsgG</source>
        <translation>벽 두께가 노즐에 비해 얇아 잘 출력되지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>SettingMsgH</source>
        <translation>래프트 없이 출력하면 모델이 베드에서 떨어지거나 휠 수 있습니다. 이 프린터에는 래프트를 권장합니다.</translation>
    </message>
    <message>
        <source>SettingMsgI</source>
        <translation>이 값은 입력한 그대로 출력할 수 없어 저장된 값으로 되돌렸습니다.</translation>
    </message>
    <message>
        <source>layer_height_tooltip</source>
        <translation>출력되는 각 층의 높이입니다. 얇을수록 정밀하지만 시간이 더 걸립니다.</translation>
    </message>
    <message>
        <source>wall_thickness_tooltip</source>
        <translation>모델 바깥 벽의 두께입니다.</translation>
    </message>
    <message>
        <source>enable_retraction_tooltip</source>
        <translation>노즐이 빈 공간 위로 이동할 때 필라멘트를 되감아 실 모양 찌꺼기를 막습니다.</translation>
    </message>
    <message>
        <source>print_speed_tooltip</source>
        <translation>출력 중 노즐의 이동 속도입니다.</translation>
    </message>
    <message>
        <source>print_temperature_tooltip</source>
        <translation>출력 중 노즐의 온도입니다.</translation>
    </message>
    <message>
        <source>print_bed_temperature_tooltip</source>
        <translation>출력 중 히팅 베드의 온도입니다.</translation>
    </message>
    <message>
        <source>bottom_top_thickness_tooltip</source>
        <translation>모델 아래와 위의 꽉 찬 층 두께입니다.</translation>
    </message>
    <message>
        <source>fill_density_tooltip</source>
        <translation>모델 내부를 채우는 밀도입니다. 0 %는 비어 있고 100 %는 꽉 찹니다.</translation>
    </message>
    <message>
        <source>material_tooltip</source>
        <translation>필라멘트의 재료입니다.</translation>
    </message>
    <message>
        <source>filament_diameter_tooltip</source>
        <translation>필라멘트의 지름입니다.</translation>
    </message>
    <message>
        <source>filament_flow_tooltip</source>
        <translation>계산된 양에 대한 압출량의 비율입니다.</translation>
    </message>
    <message>
        <source>support_tooltip</source>
        <translation>돌출된 부분 아래에 서포트를 만들 위치입니다.</translation>
    </message>
    <message>
        <source>bed_adhesion_tooltip</source>
        <translation>모델이 베드에 잘 붙도록 합니다: 없음, 둘레의 브림, 아래의 래프트.</translation>
    </message>
    <message>
        <source>brim_line_amount_tooltip</source>
        <translation>모델 둘레에 그리는 브림의 선 개수입니다.</translation>
    </message>
    <message>
        <source>nozzle_size_tooltip</source>
        <translation>노즐 구멍의 지름입니다.</translation>
    </message>
    <message>
        <source>skirt_line_count_tooltip</source>
        <translation>모델을 출력하기 전에 둘레에 그리는 스커트 선의 개수입니다.</translation>
    </message>
    <message>
        <source>skirt_gap_tooltip</source>
        <translation>스커트와 모델 사이의 거리입니다.</translation>
    </message>
    <message>
        <source>skirt_minimal_length_tooltip</source>
        <translation>스커트에 쓰는 필라멘트의 최소 길이입니다. 이 길이가 될 때까지 선을 더합니다.</translation>
    </message>
    <message>
        <source>bottom_thickness_tooltip</source>
        <translation>첫 층의 높이입니다. 두꺼울수록 베드에 잘 붙습니다.</translation>
    </message>
    <message>
        <source>bottom_layer_line_tooltip</source>
        <translation>첫 층의 선 폭을 보통 선 폭에 대한 비율로 나타낸 값입니다.</translation>
    </message>
    <message>
        <source>fill_pattern_tooltip</source>
        <translation>모델 내부 채움의 무늬입니다.</translation>
    </message>
    <message>
        <source>fill_overlap_tooltip</source>
        <translation>채움이 벽과 겹치는 정도를 선 폭에 대한 비율로 나타낸 값입니다.</translation>
    </message>
    <message>
        <source>solid_top_tooltip</source>
        <translation>윗면 층을 꽉 채워 출력합니다.</translation>
    </message>
    <message>
        <source>solid_bottom_tooltip</source>
        <translation>아랫면 층을 꽉 채워 출력합니다.</translation>
    </message>
    <message>
        <source>support_type_tooltip</source>
        <translation>서포트 구조의 모양입니다.</translation>
    </message>
    <message>
        <source>support_overhang_angle_tooltip</source>
        <translation>이 각도보다 가파른 돌출부에 서포트를 만듭니다.</translation>
    </message>
    <message>
        <source>support_fill_amount_tooltip</source>
        <translation>서포트 구조의 밀도입니다.</translation>
    </message>
    <message>
        <source>support_xy_distance_tooltip</source>
        <translation>서포트와 모델 사이의 수평 거리입니다.</translation>
    </message>
    <message>
        <source>support_z_distance_tooltip</source>
        <translation>서포트와 모델 사이의 수직 거리입니다.</translation>
    </message>
    <message>
        <source>travel_speed_tooltip</source>
        <translation>출력하지 않고 이동할 때 노즐의 속도입니다.</translation>
    </message>
    <message>
        <source>first_layer_speed_tooltip</source>
        <translation>첫 층의 출력 속도입니다. 느릴수록 베드에 잘 붙습니다.</translation>
    </message>
    <message>
        <source>infill_speed_tooltip</source>
        <translation>채움을 출력하는 속도입니다.</translation>
    </message>
    <message>
        <source>top_bottom_speed_tooltip</source>
        <translation>꽉 찬 윗면과 아랫면 층을 출력하는 속도입니다.</translation>
    </message>
    <message>
        <source>outer_wall_speed_tooltip</source>
        <translation>가장 바깥 벽을 출력하는 속도입니다.</translation>
    </message>
    <message>
        <source>inner_wall_speed_tooltip</source>
        <translation>안쪽 벽을 출력하는 속도입니다.</translation>
    </message>
    <message>
        <source>cool_min_layer_time_tooltip</source>
        <translation>다음 층 전에 식을 수 있도록 한 층에 쓰는 최소 시간입니다.</translation>
    </message>
    <message>
        <source>cool_enable_fan_tooltip</source>
        <translation>출력 중 냉각 팬을 켭니다.</translation>
    </message>
    <message>
        <source>cool_fan_full_height_tooltip</source>
        <translation>팬이 최고 속도에 이르는 높이입니다.</translation>
    </message>
    <message>
        <source>cool_min_fan_speed_tooltip</source>
        <translation>냉각 팬의 최저 속도입니다.</translation>
    </message>
    <message>
        <source>cool_max_fan_speed_tooltip</source>
        <translation>냉각 팬의 최고 속도입니다.</translation>
    </message>
    <message>
        <source>cool_min_speed_tooltip</source>
        <translation>층을 식히려고 속도를 늦출 때의 최저 출력 속도입니다.</translation>
    </message>
    <message>
        <source>cool_lowering_bed_tooltip</source>
        <translation>층이 식기를 기다리는 동안 베드를 노즐에서 내립니다.</translation>
    </message>
    <message>
        <source>retraction_speed_tooltip</source>
        <translation>필라멘트를 되감는 속도입니다.</translation>
    </message>
    <message>
        <source>retraction_amount_tooltip</source>
        <translation>되감는 필라멘트의 길이입니다.</translation>
    </message>
    <message>
        <source>retraction_min_travel_tooltip</source>
        <translation>되감기를 하는 가장 짧은 이동 거리입니다.</translation>
    </message>
    <message>
        <source>retraction_minimal_extrusion_tooltip</source>
        <translation>두 번의 되감기 사이에 압출해야 하는 최소 길이입니다.</translation>
    </message>
    <message>
        <source>retraction_z_hop_tooltip</source>
        <translation>되감기 후 이동할 때 노즐을 이 높이만큼 들어 올립니다.</translation>
    </message>
    <message>
        <source>retraction_combing_tooltip</source>
        <translation>되감기를 줄이기 위해 이동 경로를 모델 안쪽으로 유지합니다.</translation>
    </message>
    <message>
        <source>raft_margin_tooltip</source>
        <translation>래프트가 모델 바깥으로 더 나가는 거리입니다.</translation>
    </message>
    <message>
        <source>raft_line_spacing_tooltip</source>
        <translation>래프트 바닥 선 사이의 거리입니다.</translation>
    </message>
    <message>
        <source>raft_base_thickness_tooltip</source>
        <translation>래프트 바닥 층의 두께입니다.</translation>
    </message>
    <message>
        <source>raft_base_linewidth_tooltip</source>
        <translation>래프트 바닥 층의 선 폭입니다.</translation>
    </message>
    <message>
        <source>raft_interface_thickness_tooltip</source>
        <translation>래프트 중간 층의 두께입니다.</translation>
    </message>
    <message>
        <source>raft_interface_linewidth_tooltip</source>
        <translation>래프트 중간 층의 선 폭입니다.</translation>
    </message>
    <message>
        <source>raft_airgap_all_tooltip</source>
        <translation>모델이 쉽게 떨어지도록 래프트와 모델 사이에 두는 간격입니다.</translation>
    </message>
    <message>
        <source>raft_airgap_tooltip</source>
        <translation>래프트와 모델 첫 층 사이의 간격입니다.</translation>
    </message>
    <message>
        <source>raft_surface_layers_tooltip</source>
        <translation>래프트 윗면 층의 개수입니다.</translation>
    </message>
    <message>
        <source>raft_surface_thickness_tooltip</source>
        <translation>래프트 윗면 층 하나의 두께입니다.</translation>
    </message>
    <message>
        <source>raft_surface_linewidth_tooltip</source>
        <translation>래프트 윗면 층의 선 폭입니다.</translation>
    </message>
    <message>
        <source>enable_raft_outline_inset_tooltip</source>
        <translation>래프트의 외곽선을 조금 안쪽으로 그립니다.</translation>
    </message>
    <message>
        <source>offset_amount_tooltip</source>
        <translation>래프트 외곽선을 안쪽으로 옮기는 거리입니다(0~1 mm).</translation>
    </message>
    <message>
        <source>Temp_Control_tooltip</source>
        <translation>래프트를 출력하는 동안 온도를 조절합니다.</translation>
    </message>
    <message>
        <source>only_follow_mesh_tooltip</source>
        <translation>메시의 표면만 채움 없이 한 겹의 벽으로 출력합니다.</translation>
    </message>
    <message>
        <source>combination_mode_a_tooltip</source>
        <translation>손상된 모델의 겹친 부분을 하나로 합칩니다(모드 A).</translation>
    </message>
    <message>
        <source>combination_mode_b_tooltip</source>
        <translation>손상된 모델의 겹친 부분을 합치고 안쪽 구멍은 남깁니다(모드 B).</translation>
    </message>
    <message>
        <source>keep_open_faces_tooltip</source>
        <translation>닫히지 않은 모델의 면을 남겨 둡니다.</translation>
    </message>
    <message>
        <source>extensive_stitching_tooltip</source>
        <translation>모델의 구멍을 더 적극적으로 메웁니다. 슬라이싱 시간이 길어집니다.</translation>
    </message>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>PETG</source>
        <translation>PETG</translation>
    </message>
    <message>
        <source>HIPS</source>
        <translation>HIPS</translation>
    </message>
    <message>
        <source>WOOD</source>
        <translation>WOOD</translation>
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
        <translation>간격 (mm)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>모두</translation>
    </message>
    <message>
        <source>Amount (mm)</source>
        <translation>길이 (mm)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>자동</translation>
    </message>
    <message>
        <source>Base Line Width (mm)</source>
        <translation>바닥 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Base Thickness (mm)</source>
        <translation>바닥 두께 (mm)</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Bed Adhesion Type</source>
        <translation>베드 접착 방식</translation>
    </message>
    <message>
        <source>Bed Temperature</source>
        <translation>베드 온도</translation>
    </message>
    <message>
        <source>Bottom Layer Line Width (%)</source>
        <translation>첫 층 선 폭 (%)</translation>
    </message>
    <message>
        <source>Bottom Layer Thickness (mm)</source>
        <translation>첫 층 두께 (mm)</translation>
    </message>
    <message>
        <source>Bottom/Top Thickness (mm)</source>
        <translation>아랫면/윗면 두께 (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>브림</translation>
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
        <translation>래프트 외곽 안쪽 이동 사용</translation>
    </message>
    <message>
        <source>Enable Retraction</source>
        <translation>되감기 사용</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>모든 곳</translation>
    </message>
    <message>
        <source>Extensive Stitching</source>
        <translation>확장 봉합</translation>
    </message>
    <message>
        <source>Extra Margin (mm)</source>
        <translation>추가 여백 (mm)</translation>
    </message>
    <message>
        <source>Fan Full On at Height (mm)</source>
        <translation>팬 최고 속도 높이 (mm)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>필라멘트</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>채움</translation>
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
        <translation>첫 층 간격 (mm)</translation>
    </message>
    <message>
        <source>First Layer Speed (mm/s)</source>
        <translation>첫 층 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Flow Compensation (%)</source>
        <translation>압출량 보정 (%)</translation>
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
        <source>Infill</source>
        <translation>내부 채움</translation>
    </message>
    <message>
        <source>Infill Overlap (%)</source>
        <translation>채움 겹침 (%)</translation>
    </message>
    <message>
        <source>Infill Pattern</source>
        <translation>채움 무늬</translation>
    </message>
    <message>
        <source>Infill Speed (mm/s)</source>
        <translation>채움 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Initial Support Type</source>
        <translation>기본 서포트 방식</translation>
    </message>
    <message>
        <source>Inner Wall Speed (mm/s)</source>
        <translation>안쪽 벽 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Interface Line Width (mm)</source>
        <translation>중간 층 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Interface Thickness (mm)</source>
        <translation>중간 층 두께 (mm)</translation>
    </message>
    <message>
        <source>Keep Open Face</source>
        <translation>열린 면 유지</translation>
    </message>
    <message>
        <source>Layer Height (mm)</source>
        <translation>층 높이 (mm)</translation>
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
        <translation>선 개수</translation>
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
        <translation>최고 팬 속도 (%)</translation>
    </message>
    <message>
        <source>Minimal Extrusion Before Retraction (mm)</source>
        <translation>되감기 전 최소 압출 (mm)</translation>
    </message>
    <message>
        <source>Minimal Layer Time (sec)</source>
        <translation>최소 층 시간 (초)</translation>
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
        <translation>최저 팬 속도 (%)</translation>
    </message>
    <message>
        <source>Minimum Speed (mm/s)</source>
        <translation>최저 속도 (mm/s)</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>표면 제외</translation>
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
        <source>Off</source>
        <translation>끄기</translation>
    </message>
    <message>
        <source>Offset Amount (0mm~1mm)</source>
        <translation>이동 거리 (0mm~1mm)</translation>
    </message>
    <message>
        <source>Only Follow Mesh Surface</source>
        <translation>메시 표면만 따라가기</translation>
    </message>
    <message>
        <source>Outer Wall Speed (mm/s)</source>
        <translation>바깥 벽 속도 (mm/s)</translation>
    </message>
    <message>
        <source>Overhang Angle (deg)</source>
        <translation>돌출 각도 (도)</translation>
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
        <translation>래프트</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>되감기</translation>
    </message>
    <message>
        <source>Retraction Combing</source>
        <translation>되감기 없는 이동</translation>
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
        <translation>아랫면 꽉 채우기</translation>
    </message>
    <message>
        <source>Solid Infill Top</source>
        <translation>윗면 꽉 채우기</translation>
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
        <translation>구조 방식</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>서포트</translation>
    </message>
    <message>
        <source>Surface Layers Amount</source>
        <translation>윗면 층 개수</translation>
    </message>
    <message>
        <source>Surface Line Width (mm)</source>
        <translation>윗면 선 폭 (mm)</translation>
    </message>
    <message>
        <source>Surface Thickness (mm)</source>
        <translation>윗면 두께 (mm)</translation>
    </message>
    <message>
        <source>Temperature Control</source>
        <translation>온도 조절</translation>
    </message>
    <message>
        <source>Top/Bottom Speed (mm/s)</source>
        <translation>윗면/아랫면 속도 (mm/s)</translation>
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
        <source>Wall Thickness (mm)</source>
        <translation>벽 두께 (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>되감을 때 Z 들어 올리기 (mm)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
</context>
<context>
    <name>ProfileSettingEasymodeDlg</name>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>프린터 모델 파일 %1을(를) 읽을 수 없습니다. 변경된 내용은 없습니다.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
    </message>
    <message>
        <source>WOOD</source>
        <translation>WOOD</translation>
    </message>
    <message>
        <source>PETG</source>
        <translation>PETG</translation>
    </message>
    <message>
        <source>HIPS</source>
        <translation>HIPS</translation>
    </message>
    <message>
        <source>Easy Mode</source>
        <translation>쉬운 모드</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>모든 곳</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>빌드 플레이트에 닿는 곳</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>재료</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>서포트</translation>
    </message>
    <message>
        <source>Quick Print Profile</source>
        <translation>빠른 출력 프로파일</translation>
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
        <translation>조용한 속도 - 보통 품질 출력</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>느린 속도 - 높은 품질 출력</translation>
    </message>
</context>
<context>
    <name>ProfileSettingMachineDlg</name>
    <message>
        <source>PrinterSettingMsgA</source>
        <translation>프린터의 원점이 베드 가운데에 있을 때만 사용하십시오.</translation>
    </message>
    <message>
        <source>PrinterSettingMsgB</source>
        <translation>이메일 주소를 확인하십시오. 여러 주소는 세미콜론(;)으로 구분합니다.</translation>
    </message>
    <message>
        <source>PrinterSettingMsgC</source>
        <translation>이메일 주소를 변경했습니다. 다음 출력부터 프린터가 새 주소로 알림을 보냅니다.</translation>
    </message>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>프린터 모델 파일 %1을(를) 읽을 수 없습니다. 변경된 내용은 없습니다.</translation>
    </message>
    <message>
        <source>email_tooltip</source>
        <translation>프린터 알림을 받을 이메일 주소입니다. 세미콜론(;)으로 구분합니다.</translation>
    </message>
    <message>
        <source>steps_per_e_tooltip</source>
        <translation>필라멘트 1 mm당 모터 스텝 수입니다.</translation>
    </message>
    <message>
        <source>bed_heating_function_tooltip</source>
        <translation>프린터에 히팅 베드가 있습니다.</translation>
    </message>
    <message>
        <source>machine_center_is_zero_tooltip</source>
        <translation>프린터의 원점이 베드 가운데에 있습니다.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>Bed Heating Function</source>
        <translation>베드 가열 기능</translation>
    </message>
    <message>
        <source>Check Count</source>
        <translation>확인 횟수</translation>
    </message>
    <message>
        <source>E-Steps / 1mm filament</source>
        <translation>E 스텝 / 필라멘트 1mm</translation>
    </message>
    <message>
        <source>E-mail Transmission</source>
        <translation>이메일 전송</translation>
    </message>
    <message>
        <source>Machine Center is (0, 0)</source>
        <translation>장비 중심이 (0, 0)</translation>
    </message>
    <message>
        <source>Maximum Depth (mm)</source>
        <translation>최대 깊이 (mm)</translation>
    </message>
    <message>
        <source>Maximum Height (mm)</source>
        <translation>최대 높이 (mm)</translation>
    </message>
    <message>
        <source>Maximum Width (mm)</source>
        <translation>최대 너비 (mm)</translation>
    </message>
    <message>
        <source>Printer Control</source>
        <translation>프린터 제어</translation>
    </message>
    <message>
        <source>Printer Model</source>
        <translation>프린터 모델</translation>
    </message>
    <message>
        <source>Printer Setting</source>
        <translation>프린터 설정</translation>
    </message>
    <message>
        <source>Printing Size</source>
        <translation>출력 크기</translation>
    </message>
    <message>
        <source>Recipients Address</source>
        <translation>받는 사람 주소</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Calculating Thickness..</source>
        <translation>두께 계산 중..</translation>
    </message>
    <message>
        <source>Calculating..</source>
        <translation>계산 중..</translation>
    </message>
    <message>
        <source>Optimized Print Direction Calculating..</source>
        <translation>최적 출력 방향 계산 중..</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>경고</translation>
    </message>
    <message>
        <source>MainMsg_OpenGL</source>
        <translation>이 컴퓨터의 OpenGL 버전이 너무 낮습니다. 3D 화면이 제대로 동작하지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>프로그램의 프로파일 폴더에서 프린터 모델 데이터를 찾을 수 없습니다. 프로그램을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>File Loading..</source>
        <translation>파일을 불러오는 중..</translation>
    </message>
    <message>
        <source>Post Processing..</source>
        <translation>후처리 중..</translation>
    </message>
</context>
<context>
    <name>ZOLTfffProcessor</name>
    <message>
        <source>ProcessorMsgA</source>
        <translation>스커트나 래프트가 베드 밖으로 나갑니다. 모델을 베드 가운데 쪽으로 옮기십시오.</translation>
    </message>
    <message>
        <source>Slicing..</source>
        <translation>슬라이싱 중..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Generating polygons..</source>
        <translation>윤곽을 만드는 중..</translation>
    </message>
    <message>
        <source>Generating Inset..</source>
        <translation>벽을 만드는 중..</translation>
    </message>
    <message>
        <source>Generating Skin..</source>
        <translation>윗면과 아랫면을 만드는 중..</translation>
    </message>
    <message>
        <source>Generating GCode..</source>
        <translation>G-code를 만드는 중..</translation>
    </message>
</context>
<context>
    <name>checkVersion</name>
    <message>
        <source>CheckVersionMsgA</source>
        <translation>업데이트 서버에 연결할 수 없습니다. 나중에 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>CheckVersionMsgB</source>
        <translation>서버에서 버전 정보를 받을 수 없습니다.</translation>
    </message>
    <message>
        <source>CheckVersionMsgC</source>
        <translation>새 버전 %1이(가) 나왔습니다. 다운로드 페이지를 여시겠습니까?</translation>
    </message>
    <message>
        <source>CheckVersionMsgD</source>
        <translation>최신 버전을 사용하고 있습니다.</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsgA</source>
        <translation>G-code 파일을 저장했습니다.</translation>
    </message>
    <message>
        <source>MainMsgB</source>
        <translation>출력 가능 영역 밖에 있는 모델이 있습니다. 먼저 모델을 영역 안으로 옮기거나 크기를 줄이십시오.</translation>
    </message>
    <message>
        <source>MainMsgC</source>
        <translation>프로파일을 기본값으로 초기화했습니다.</translation>
    </message>
    <message>
        <source>MainMsgE</source>
        <translation>설정 모드를 변경했습니다.</translation>
    </message>
    <message>
        <source>MainMsgF</source>
        <translation>선택된 모델이 없습니다. 먼저 모델을 선택하십시오.</translation>
    </message>
    <message>
        <source>MainMsgG</source>
        <translation>선택된 프린터가 없습니다. 프린터를 선택하십시오.</translation>
    </message>
    <message>
        <source>MainMsgH</source>
        <translation>웹 페이지는 네트워크 프린터에서만 볼 수 있습니다.</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>이 컴퓨터가 네트워크에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>프린터 %1 (%2)에 연결할 수 없습니다. 프린터가 켜져 있고 네트워크에 연결되어 있는지 확인하십시오.</translation>
    </message>
    <message>
        <source>MainMsgK</source>
        <translation>프린터에 장착된 필라멘트가 프로파일의 재료와 다릅니다.</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>프린터가 출력할 준비가 되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>MainMsgM</source>
        <translation>프로파일을 기본값으로 초기화하시겠습니까?</translation>
    </message>
    <message>
        <source>MainMsgN</source>
        <translation>프로파일을 가져왔습니다.</translation>
    </message>
    <message>
        <source>MainMsgO</source>
        <translation>프로파일을 내보냈습니다.</translation>
    </message>
    <message>
        <source>MainMsgP</source>
        <translation>빌드 플레이트가 비어 있고 깨끗합니다.</translation>
    </message>
    <message>
        <source>MainMsgQ</source>
        <translation>출력할 내용이 없습니다. 먼저 모델이나 G-code 파일을 불러오십시오.</translation>
    </message>
    <message>
        <source>MainMsgR</source>
        <translation>PLOVA Vorezov를 종료하시겠습니까?</translation>
    </message>
    <message>
        <source>MainMsgS</source>
        <translation>USB 프린터를 찾을 수 없습니다. 케이블과 프린터 전원을 확인하십시오.</translation>
    </message>
    <message>
        <source>MainMsgT</source>
        <translation>모델의 일부 벽이 너무 얇아 제대로 출력되지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>MainMsgU</source>
        <translation>이 메시지를 다시 표시하지 않음</translation>
    </message>
    <message>
        <source>MainMsgV</source>
        <translation>모델에 서포트가 필요한 돌출부가 있습니다.</translation>
    </message>
    <message>
        <source>MainMsgW</source>
        <translation>G-code 파일을 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>프린터가 사용 중입니다.</translation>
    </message>
    <message>
        <source>MainMsgY</source>
        <translation>프린터에 %1 필라멘트가 장착되어 있습니다.</translation>
    </message>
    <message>
        <source>MainMsgZ</source>
        <translation>출력이 끝나면 이메일로 알려 드립니다.</translation>
    </message>
    <message>
        <source>MainMsg_DiffrentModel</source>
        <translation>프린터의 모델이 프로그램에 설정된 모델과 다릅니다. 프로그램의 프린터 모델을 이 프린터의 모델로 바꾸시겠습니까?</translation>
    </message>
    <message>
        <source>MainMsg_DifferentModel_Gcode</source>
        <translation>이 G-code 파일은 다른 프린터 모델용이므로 %1에서 출력할 수 없습니다.</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToAdvanced</source>
        <translation>고급 모드로 전환하시겠습니까?</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToEasy</source>
        <translation>쉬운 모드로 전환하시겠습니까? 슬라이싱 값이 보통 프리셋으로 바뀝니다.</translation>
    </message>
    <message>
        <source>MainMsg_Model</source>
        <translation>모델이 출력 가능 영역보다 큽니다. 확인을 누르면 영역에 맞게 크기를 줄입니다.</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>프로그램의 프로파일 폴더에서 프린터 모델 데이터를 찾을 수 없습니다. 프로그램을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>MainMsg_ProfileFileFailed</source>
        <translation>프로파일 파일 %1을(를) 사용할 수 없습니다: %2. 변경된 내용은 없습니다.</translation>
    </message>
    <message>
        <source>MainMsg_RecentProfileSetAside</source>
        <translation>최근 프로파일 %1을(를) 사용할 수 없습니다: %2. 프린터 모델의 기본 설정을 사용합니다. 원래 파일은 %3(으)로 보관했습니다.</translation>
    </message>
    <message>
        <source>MainMsg_SlicingRaftPathWarning</source>
        <translation>래프트 경로가 매우 짧아 래프트가 베드에 잘 붙지 않을 수 있습니다. 모델 크기와 래프트 설정을 확인하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_OutOfMemory</source>
        <translation>메모리가 부족하여 이 플레이트를 슬라이싱할 수 없습니다. 모델은 그대로 남아 있습니다. 다른 프로그램을 닫거나 모델 수를 줄여 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>MainMsg_WriteFailed</source>
        <translation>파일 %1을(를) 쓸 수 없습니다. 남은 공간과 폴더 권한을 확인하십시오.</translation>
    </message>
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
<context>
    <name>morvaPClass</name>
    <message>
        <source>EditSliderHintA</source>
        <translation>서포트를 추가하거나 지우는 브러시의 크기</translation>
    </message>
</context>
<context>
    <name>printConfirm</name>
    <message>
        <source>PrintConfirmMsgA</source>
        <translation>출력하기 전에 확인하십시오:</translation>
    </message>
</context>
<context>
    <name>printControl</name>
    <message>
        <source>PrintMsgA</source>
        <translation>출력을 준비하고 있습니다...</translation>
    </message>
    <message>
        <source>PrintMsgB</source>
        <translation>출력을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>PrintMsgC</source>
        <translation>프린터에 남은 필라멘트가 이 출력에 필요한 양보다 적습니다. 그래도 출력하시겠습니까?</translation>
    </message>
    <message>
        <source>PrintMsgD</source>
        <translation>파일을 프린터로 보내고 있습니다...</translation>
    </message>
    <message>
        <source>PrintMsgE</source>
        <translation>파일을 프린터로 보내지 못했습니다.</translation>
    </message>
    <message>
        <source>PrintMsgF</source>
        <translation>출력을 취소했습니다.</translation>
    </message>
    <message>
        <source>PrintMsgG</source>
        <translation>파일을 프린터로 보냈습니다.</translation>
    </message>
    <message>
        <source>PrintMsgH</source>
        <translation>USB 프린터를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>PrintMsgI</source>
        <translation>프린터의 남은 메모리가 이 파일을 받기에 부족합니다.</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>이 컴퓨터가 네트워크에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>프린터 %1 (%2)에 연결할 수 없습니다. 프린터가 켜져 있고 네트워크에 연결되어 있는지 확인하십시오.</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>프린터가 출력할 준비가 되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>프린터가 사용 중입니다.</translation>
    </message>
</context>
</TS>
