<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AddIPAddress</name>
    <message>
        <source>AddIPAddressMsgA</source>
        <translation>请输入 IP 地址。</translation>
    </message>
    <message>
        <source>AddIPAddressMsgB</source>
        <translation>IP 地址的每个数字必须在 0 到 255 之间。</translation>
    </message>
    <message>
        <source>AddIPAddressMsgC</source>
        <translation>无法连接此地址上的打印机。</translation>
    </message>
    <message>
        <source>AddIPAddressMsgD</source>
        <translation>此地址上的设备不是受支持的打印机。</translation>
    </message>
    <message>
        <source>AddIPAddressMsgE</source>
        <translation>此电脑未连接网络。</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>当前版本的程序不支持此打印机型号。要打开下载页面获取新版本吗？</translation>
    </message>
</context>
<context>
    <name>AddMyPrinter</name>
    <message>
        <source>AddMyPrinterMsgA</source>
        <translation>请在列表中选择一台打印机。</translation>
    </message>
    <message>
        <source>AddMyPrinterMsgB</source>
        <translation>此电脑未连接网络。</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>当前版本的程序不支持此打印机型号。要打开下载页面获取新版本吗？</translation>
    </message>
</context>
<context>
    <name>EditStartEndcodeDlg</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Start G-code</source>
        <translation>起始 G-code</translation>
    </message>
    <message>
        <source>End G-code</source>
        <translation>结束 G-code</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>起始 / 结束 G-code</translation>
    </message>
</context>
<context>
    <name>MyPrinters</name>
    <message>
        <source>MyPrintersMsgA</source>
        <translation>该打印机已在列表中。</translation>
    </message>
    <message>
        <source>MyPrintersMsgB</source>
        <translation>未选择打印机。</translation>
    </message>
</context>
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>SettingMsgA</source>
        <translation>该值与打印机的标准值不同。请确认是否正确。</translation>
    </message>
    <message>
        <source>SettingMsgB</source>
        <translation>该温度超出了材料的推荐范围。</translation>
    </message>
    <message>
        <source>SettingMsgC</source>
        <translation>该值高于推荐值，可能影响打印质量。</translation>
    </message>
    <message>
        <source>SettingMsgD</source>
        <translation>该值低于最小值，已改为最小值。</translation>
    </message>
    <message>
        <source>SettingMsgE</source>
        <translation>该值高于最大值，已改为最大值。</translation>
    </message>
    <message>
        <source>SettingMsgF</source>
        <translation>壁厚不超过喷嘴尺寸的一半，太薄了。</translation>
    </message>
    <message>
        <source>SettingMsgG</source>
        <translation>壁厚相对喷嘴偏薄，可能打印不佳。</translation>
    </message>
    <message>
        <source>SettingMsgH</source>
        <translation>不使用底座时，模型可能从平台上脱落或翘曲。建议此打印机使用底座。</translation>
    </message>
    <message>
        <source>SettingMsgI</source>
        <translation>该值无法按所写打印，已恢复为保存的值。</translation>
    </message>
    <message>
        <source>layer_height_tooltip</source>
        <translation>每个打印层的高度。层越薄越精细，但耗时更长。</translation>
    </message>
    <message>
        <source>wall_thickness_tooltip</source>
        <translation>模型外壁的厚度。</translation>
    </message>
    <message>
        <source>enable_retraction_tooltip</source>
        <translation>喷嘴在空白处移动时回抽耗材，避免拉丝。</translation>
    </message>
    <message>
        <source>print_speed_tooltip</source>
        <translation>打印时喷嘴的移动速度。</translation>
    </message>
    <message>
        <source>print_temperature_tooltip</source>
        <translation>打印时喷嘴的温度。</translation>
    </message>
    <message>
        <source>print_bed_temperature_tooltip</source>
        <translation>打印时加热平台的温度。</translation>
    </message>
    <message>
        <source>bottom_top_thickness_tooltip</source>
        <translation>模型底部和顶部实心层的厚度。</translation>
    </message>
    <message>
        <source>fill_density_tooltip</source>
        <translation>模型内部的填充密度，0 % 为空心，100 % 为实心。</translation>
    </message>
    <message>
        <source>material_tooltip</source>
        <translation>耗材的材料。</translation>
    </message>
    <message>
        <source>filament_diameter_tooltip</source>
        <translation>耗材的直径。</translation>
    </message>
    <message>
        <source>filament_flow_tooltip</source>
        <translation>挤出量占计算量的百分比。</translation>
    </message>
    <message>
        <source>support_tooltip</source>
        <translation>在悬垂部分下方生成支撑的位置。</translation>
    </message>
    <message>
        <source>bed_adhesion_tooltip</source>
        <translation>帮助模型粘附平台：无、周围的裙边或下方的底座。</translation>
    </message>
    <message>
        <source>brim_line_amount_tooltip</source>
        <translation>模型周围裙边的线数。</translation>
    </message>
    <message>
        <source>nozzle_size_tooltip</source>
        <translation>喷嘴开口的直径。</translation>
    </message>
    <message>
        <source>skirt_line_count_tooltip</source>
        <translation>打印模型前在其周围绘制的裙边线数。</translation>
    </message>
    <message>
        <source>skirt_gap_tooltip</source>
        <translation>裙边与模型之间的距离。</translation>
    </message>
    <message>
        <source>skirt_minimal_length_tooltip</source>
        <translation>裙边使用耗材的最小长度，不足时会增加线数。</translation>
    </message>
    <message>
        <source>bottom_thickness_tooltip</source>
        <translation>第一层的高度。第一层越厚越容易粘附平台。</translation>
    </message>
    <message>
        <source>bottom_layer_line_tooltip</source>
        <translation>第一层线宽占正常线宽的百分比。</translation>
    </message>
    <message>
        <source>fill_pattern_tooltip</source>
        <translation>模型内部填充的图案。</translation>
    </message>
    <message>
        <source>fill_overlap_tooltip</source>
        <translation>填充与壁重叠的程度，以线宽的百分比表示。</translation>
    </message>
    <message>
        <source>solid_top_tooltip</source>
        <translation>将顶部层打印为实心。</translation>
    </message>
    <message>
        <source>solid_bottom_tooltip</source>
        <translation>将底部层打印为实心。</translation>
    </message>
    <message>
        <source>support_type_tooltip</source>
        <translation>支撑结构的形状。</translation>
    </message>
    <message>
        <source>support_overhang_angle_tooltip</source>
        <translation>比此角度更陡的悬垂部分会生成支撑。</translation>
    </message>
    <message>
        <source>support_fill_amount_tooltip</source>
        <translation>支撑结构的密度。</translation>
    </message>
    <message>
        <source>support_xy_distance_tooltip</source>
        <translation>支撑与模型之间的水平距离。</translation>
    </message>
    <message>
        <source>support_z_distance_tooltip</source>
        <translation>支撑与模型之间的垂直距离。</translation>
    </message>
    <message>
        <source>travel_speed_tooltip</source>
        <translation>喷嘴不打印时的移动速度。</translation>
    </message>
    <message>
        <source>first_layer_speed_tooltip</source>
        <translation>第一层的打印速度。较慢有助于粘附平台。</translation>
    </message>
    <message>
        <source>infill_speed_tooltip</source>
        <translation>打印填充的速度。</translation>
    </message>
    <message>
        <source>top_bottom_speed_tooltip</source>
        <translation>打印实心顶部和底部层的速度。</translation>
    </message>
    <message>
        <source>outer_wall_speed_tooltip</source>
        <translation>打印最外层壁的速度。</translation>
    </message>
    <message>
        <source>inner_wall_speed_tooltip</source>
        <translation>打印内壁的速度。</translation>
    </message>
    <message>
        <source>cool_min_layer_time_tooltip</source>
        <translation>每层至少花费的时间，以便在下一层之前冷却。</translation>
    </message>
    <message>
        <source>cool_enable_fan_tooltip</source>
        <translation>打印时开启冷却风扇。</translation>
    </message>
    <message>
        <source>cool_fan_full_height_tooltip</source>
        <translation>风扇达到全速时的高度。</translation>
    </message>
    <message>
        <source>cool_min_fan_speed_tooltip</source>
        <translation>冷却风扇的最低速度。</translation>
    </message>
    <message>
        <source>cool_max_fan_speed_tooltip</source>
        <translation>冷却风扇的最高速度。</translation>
    </message>
    <message>
        <source>cool_min_speed_tooltip</source>
        <translation>为冷却而减速时的最低打印速度。</translation>
    </message>
    <message>
        <source>cool_lowering_bed_tooltip</source>
        <translation>等待层冷却时将平台从喷嘴处降下。</translation>
    </message>
    <message>
        <source>retraction_speed_tooltip</source>
        <translation>回抽耗材的速度。</translation>
    </message>
    <message>
        <source>retraction_amount_tooltip</source>
        <translation>回抽耗材的长度。</translation>
    </message>
    <message>
        <source>retraction_min_travel_tooltip</source>
        <translation>执行回抽的最短移动距离。</translation>
    </message>
    <message>
        <source>retraction_minimal_extrusion_tooltip</source>
        <translation>两次回抽之间至少挤出的耗材长度。</translation>
    </message>
    <message>
        <source>retraction_z_hop_tooltip</source>
        <translation>回抽后移动时将喷嘴抬高此高度。</translation>
    </message>
    <message>
        <source>retraction_combing_tooltip</source>
        <translation>让移动路径保持在模型内部以减少回抽。</translation>
    </message>
    <message>
        <source>raft_margin_tooltip</source>
        <translation>底座超出模型的距离。</translation>
    </message>
    <message>
        <source>raft_line_spacing_tooltip</source>
        <translation>底座基层线之间的距离。</translation>
    </message>
    <message>
        <source>raft_base_thickness_tooltip</source>
        <translation>底座基层的厚度。</translation>
    </message>
    <message>
        <source>raft_base_linewidth_tooltip</source>
        <translation>底座基层的线宽。</translation>
    </message>
    <message>
        <source>raft_interface_thickness_tooltip</source>
        <translation>底座中间层的厚度。</translation>
    </message>
    <message>
        <source>raft_interface_linewidth_tooltip</source>
        <translation>底座中间层的线宽。</translation>
    </message>
    <message>
        <source>raft_airgap_all_tooltip</source>
        <translation>底座与模型之间的间隙，便于取下模型。</translation>
    </message>
    <message>
        <source>raft_airgap_tooltip</source>
        <translation>底座与模型第一层之间的间隙。</translation>
    </message>
    <message>
        <source>raft_surface_layers_tooltip</source>
        <translation>底座顶层的层数。</translation>
    </message>
    <message>
        <source>raft_surface_thickness_tooltip</source>
        <translation>底座每个顶层的厚度。</translation>
    </message>
    <message>
        <source>raft_surface_linewidth_tooltip</source>
        <translation>底座顶层的线宽。</translation>
    </message>
    <message>
        <source>enable_raft_outline_inset_tooltip</source>
        <translation>将底座轮廓稍微向内绘制。</translation>
    </message>
    <message>
        <source>offset_amount_tooltip</source>
        <translation>底座轮廓向内偏移的距离（0~1 mm）。</translation>
    </message>
    <message>
        <source>Temp_Control_tooltip</source>
        <translation>打印底座时调整温度。</translation>
    </message>
    <message>
        <source>only_follow_mesh_tooltip</source>
        <translation>仅将网格表面打印为单层壁，不填充。</translation>
    </message>
    <message>
        <source>combination_mode_a_tooltip</source>
        <translation>将损坏模型中重叠的部分合并为一体（模式 A）。</translation>
    </message>
    <message>
        <source>combination_mode_b_tooltip</source>
        <translation>合并损坏模型中重叠的部分并保留内部孔洞（模式 B）。</translation>
    </message>
    <message>
        <source>keep_open_faces_tooltip</source>
        <translation>保留模型中未闭合的面。</translation>
    </message>
    <message>
        <source>extensive_stitching_tooltip</source>
        <translation>更努力地修补模型中的孔洞，切片时间会变长。</translation>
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
        <translation>高级模式</translation>
    </message>
    <message>
        <source>Advanced (1)</source>
        <translation>高级 (1)</translation>
    </message>
    <message>
        <source>Advanced (2)</source>
        <translation>高级 (2)</translation>
    </message>
    <message>
        <source>Advanced (3)</source>
        <translation>高级 (3)</translation>
    </message>
    <message>
        <source>Airgap (mm)</source>
        <translation>间隙 (mm)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Amount (mm)</source>
        <translation>长度 (mm)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Base Line Width (mm)</source>
        <translation>基层线宽 (mm)</translation>
    </message>
    <message>
        <source>Base Thickness (mm)</source>
        <translation>基层厚度 (mm)</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>Bed Adhesion Type</source>
        <translation>平台附着类型</translation>
    </message>
    <message>
        <source>Bed Temperature</source>
        <translation>平台温度</translation>
    </message>
    <message>
        <source>Bottom Layer Line Width (%)</source>
        <translation>底层线宽 (%)</translation>
    </message>
    <message>
        <source>Bottom Layer Thickness (mm)</source>
        <translation>底层厚度 (mm)</translation>
    </message>
    <message>
        <source>Bottom/Top Thickness (mm)</source>
        <translation>底部/顶部厚度 (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>裙边</translation>
    </message>
    <message>
        <source>Combination Mode A</source>
        <translation>合并模式 A</translation>
    </message>
    <message>
        <source>Combination Mode B</source>
        <translation>合并模式 B</translation>
    </message>
    <message>
        <source>Concentric</source>
        <translation>同心</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>冷却</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>直径 (mm)</translation>
    </message>
    <message>
        <source>Distance X/Y (mm)</source>
        <translation>X/Y 距离 (mm)</translation>
    </message>
    <message>
        <source>Distance Z (mm)</source>
        <translation>Z 距离 (mm)</translation>
    </message>
    <message>
        <source>Enable Cooling Fan (on/off)</source>
        <translation>启用冷却风扇（开/关）</translation>
    </message>
    <message>
        <source>Enable Incline</source>
        <translation>启用倾斜</translation>
    </message>
    <message>
        <source>Enable Raft Outline Inset</source>
        <translation>启用底座轮廓内缩</translation>
    </message>
    <message>
        <source>Enable Retraction</source>
        <translation>启用回抽</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>所有位置</translation>
    </message>
    <message>
        <source>Extensive Stitching</source>
        <translation>深度缝合</translation>
    </message>
    <message>
        <source>Extra Margin (mm)</source>
        <translation>额外边距 (mm)</translation>
    </message>
    <message>
        <source>Fan Full On at Height (mm)</source>
        <translation>风扇全速高度 (mm)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>耗材</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Fill Amount (%)</source>
        <translation>填充量 (%)</translation>
    </message>
    <message>
        <source>Fill Density (%)</source>
        <translation>填充密度 (%)</translation>
    </message>
    <message>
        <source>First Layer Airgap (mm)</source>
        <translation>第一层间隙 (mm)</translation>
    </message>
    <message>
        <source>First Layer Speed (mm/s)</source>
        <translation>第一层速度 (mm/s)</translation>
    </message>
    <message>
        <source>Flow Compensation (%)</source>
        <translation>流量补偿 (%)</translation>
    </message>
    <message>
        <source>Gap (mm)</source>
        <translation>间距 (mm)</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>内部填充</translation>
    </message>
    <message>
        <source>Infill Overlap (%)</source>
        <translation>填充重叠 (%)</translation>
    </message>
    <message>
        <source>Infill Pattern</source>
        <translation>填充图案</translation>
    </message>
    <message>
        <source>Infill Speed (mm/s)</source>
        <translation>填充速度 (mm/s)</translation>
    </message>
    <message>
        <source>Initial Support Type</source>
        <translation>初始支撑类型</translation>
    </message>
    <message>
        <source>Inner Wall Speed (mm/s)</source>
        <translation>内壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Interface Line Width (mm)</source>
        <translation>中间层线宽 (mm)</translation>
    </message>
    <message>
        <source>Interface Thickness (mm)</source>
        <translation>中间层厚度 (mm)</translation>
    </message>
    <message>
        <source>Keep Open Face</source>
        <translation>保留开放面</translation>
    </message>
    <message>
        <source>Layer Height (mm)</source>
        <translation>层高 (mm)</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Line Amount</source>
        <translation>线数</translation>
    </message>
    <message>
        <source>Line Count</source>
        <translation>线数</translation>
    </message>
    <message>
        <source>Line Spacing (mm)</source>
        <translation>线间距 (mm)</translation>
    </message>
    <message>
        <source>Lowering Bed</source>
        <translation>降低平台</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <source>Maximum Fan Speed (%)</source>
        <translation>最大风扇速度 (%)</translation>
    </message>
    <message>
        <source>Minimal Extrusion Before Retraction (mm)</source>
        <translation>回抽前最少挤出 (mm)</translation>
    </message>
    <message>
        <source>Minimal Layer Time (sec)</source>
        <translation>最短层时间 (秒)</translation>
    </message>
    <message>
        <source>Minimal Length (mm)</source>
        <translation>最小长度 (mm)</translation>
    </message>
    <message>
        <source>Minimal Travel (mm)</source>
        <translation>最小移动距离 (mm)</translation>
    </message>
    <message>
        <source>Minimum Fan Speed (%)</source>
        <translation>最小风扇速度 (%)</translation>
    </message>
    <message>
        <source>Minimum Speed (mm/s)</source>
        <translation>最低速度 (mm/s)</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>表面除外</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Nozzle Size (mm)</source>
        <translation>喷嘴尺寸 (mm)</translation>
    </message>
    <message>
        <source>Nozzle Temperature</source>
        <translation>喷嘴温度</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Offset Amount (0mm~1mm)</source>
        <translation>偏移量 (0mm~1mm)</translation>
    </message>
    <message>
        <source>Only Follow Mesh Surface</source>
        <translation>仅沿网格表面</translation>
    </message>
    <message>
        <source>Outer Wall Speed (mm/s)</source>
        <translation>外壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Overhang Angle (deg)</source>
        <translation>悬垂角度 (度)</translation>
    </message>
    <message>
        <source>Print Speed (mm/s)</source>
        <translation>打印速度 (mm/s)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>底座</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>回抽</translation>
    </message>
    <message>
        <source>Retraction Combing</source>
        <translation>回抽梳理</translation>
    </message>
    <message>
        <source>Shape Error Correction</source>
        <translation>形状错误修正</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>外围线</translation>
    </message>
    <message>
        <source>Solid Infill Bottom</source>
        <translation>底部实心填充</translation>
    </message>
    <message>
        <source>Solid Infill Top</source>
        <translation>顶部实心填充</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Speed (mm/s)</source>
        <translation>速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed / Temperature</source>
        <translation>速度 / 温度</translation>
    </message>
    <message>
        <source>Structure Type</source>
        <translation>结构类型</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>Surface Layers Amount</source>
        <translation>表面层数</translation>
    </message>
    <message>
        <source>Surface Line Width (mm)</source>
        <translation>表面线宽 (mm)</translation>
    </message>
    <message>
        <source>Surface Thickness (mm)</source>
        <translation>表面厚度 (mm)</translation>
    </message>
    <message>
        <source>Temperature Control</source>
        <translation>温度控制</translation>
    </message>
    <message>
        <source>Top/Bottom Speed (mm/s)</source>
        <translation>顶部/底部速度 (mm/s)</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>接触打印平台处</translation>
    </message>
    <message>
        <source>Travel Speed (mm/s)</source>
        <translation>空驶速度 (mm/s)</translation>
    </message>
    <message>
        <source>Wall Thickness (mm)</source>
        <translation>壁厚 (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>回抽时 Z 抬升 (mm)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>ProfileSettingEasymodeDlg</name>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>无法读取打印机型号文件 %1。未做任何更改。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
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
        <translation>简易模式</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>所有位置</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>接触打印平台处</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>Quick Print Profile</source>
        <translation>快速打印配置</translation>
    </message>
    <message>
        <source>Fast Speed - Low Quality print</source>
        <translation>快速 - 低质量打印</translation>
    </message>
    <message>
        <source>Normal Speed - Normal Quality print</source>
        <translation>普通速度 - 普通质量打印</translation>
    </message>
    <message>
        <source>Silent Speed - Normal Quality print</source>
        <translation>静音速度 - 普通质量打印</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>慢速 - 高质量打印</translation>
    </message>
</context>
<context>
    <name>ProfileSettingMachineDlg</name>
    <message>
        <source>PrinterSettingMsgA</source>
        <translation>仅当打印机的原点位于平台中心时才使用此项。</translation>
    </message>
    <message>
        <source>PrinterSettingMsgB</source>
        <translation>请检查电子邮件地址。多个地址请用分号（;）分隔。</translation>
    </message>
    <message>
        <source>PrinterSettingMsgC</source>
        <translation>电子邮件地址已更改。从下次打印起，打印机会将通知发送到新地址。</translation>
    </message>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>无法读取打印机型号文件 %1。未做任何更改。</translation>
    </message>
    <message>
        <source>email_tooltip</source>
        <translation>接收打印机通知的电子邮件地址，用分号（;）分隔。</translation>
    </message>
    <message>
        <source>steps_per_e_tooltip</source>
        <translation>每毫米耗材对应的电机步数。</translation>
    </message>
    <message>
        <source>bed_heating_function_tooltip</source>
        <translation>打印机带有加热平台。</translation>
    </message>
    <message>
        <source>machine_center_is_zero_tooltip</source>
        <translation>打印机的原点位于平台中心。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Bed Heating Function</source>
        <translation>平台加热功能</translation>
    </message>
    <message>
        <source>Check Count</source>
        <translation>检查次数</translation>
    </message>
    <message>
        <source>E-Steps / 1mm filament</source>
        <translation>E 步数 / 1mm 耗材</translation>
    </message>
    <message>
        <source>E-mail Transmission</source>
        <translation>电子邮件发送</translation>
    </message>
    <message>
        <source>Machine Center is (0, 0)</source>
        <translation>机器中心为 (0, 0)</translation>
    </message>
    <message>
        <source>Maximum Depth (mm)</source>
        <translation>最大深度 (mm)</translation>
    </message>
    <message>
        <source>Maximum Height (mm)</source>
        <translation>最大高度 (mm)</translation>
    </message>
    <message>
        <source>Maximum Width (mm)</source>
        <translation>最大宽度 (mm)</translation>
    </message>
    <message>
        <source>Printer Control</source>
        <translation>打印机控制</translation>
    </message>
    <message>
        <source>Printer Model</source>
        <translation>打印机型号</translation>
    </message>
    <message>
        <source>Printer Setting</source>
        <translation>打印机设置</translation>
    </message>
    <message>
        <source>Printing Size</source>
        <translation>打印尺寸</translation>
    </message>
    <message>
        <source>Recipients Address</source>
        <translation>收件人地址</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Calculating Thickness..</source>
        <translation>正在计算壁厚..</translation>
    </message>
    <message>
        <source>Calculating..</source>
        <translation>正在计算..</translation>
    </message>
    <message>
        <source>Optimized Print Direction Calculating..</source>
        <translation>正在计算最佳打印方向..</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>MainMsg_OpenGL</source>
        <translation>此电脑的 OpenGL 版本过低。三维视图可能无法正常工作。</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>在程序的配置文件夹中找不到打印机型号数据。程序无法启动。</translation>
    </message>
    <message>
        <source>File Loading..</source>
        <translation>正在载入文件..</translation>
    </message>
    <message>
        <source>Post Processing..</source>
        <translation>正在后处理..</translation>
    </message>
</context>
<context>
    <name>ZOLTfffProcessor</name>
    <message>
        <source>ProcessorMsgA</source>
        <translation>裙边或底座会超出打印平台。请将模型移近平台中心。</translation>
    </message>
    <message>
        <source>Slicing..</source>
        <translation>正在切片..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Generating polygons..</source>
        <translation>正在生成轮廓..</translation>
    </message>
    <message>
        <source>Generating Inset..</source>
        <translation>正在生成壁..</translation>
    </message>
    <message>
        <source>Generating Skin..</source>
        <translation>正在生成顶底面..</translation>
    </message>
    <message>
        <source>Generating GCode..</source>
        <translation>正在生成 G-code..</translation>
    </message>
</context>
<context>
    <name>checkVersion</name>
    <message>
        <source>CheckVersionMsgA</source>
        <translation>无法连接更新服务器。请稍后再试。</translation>
    </message>
    <message>
        <source>CheckVersionMsgB</source>
        <translation>无法从服务器获取版本信息。</translation>
    </message>
    <message>
        <source>CheckVersionMsgC</source>
        <translation>新版本 %1 已发布。要打开下载页面吗？</translation>
    </message>
    <message>
        <source>CheckVersionMsgD</source>
        <translation>您正在使用最新版本。</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsgA</source>
        <translation>G-code 文件已保存。</translation>
    </message>
    <message>
        <source>MainMsgB</source>
        <translation>有模型位于可打印区域之外。请先将其移入区域内或缩小。</translation>
    </message>
    <message>
        <source>MainMsgC</source>
        <translation>配置已恢复为默认值。</translation>
    </message>
    <message>
        <source>MainMsgE</source>
        <translation>设置模式已更改。</translation>
    </message>
    <message>
        <source>MainMsgF</source>
        <translation>未选择模型。请先选择一个模型。</translation>
    </message>
    <message>
        <source>MainMsgG</source>
        <translation>未选择打印机。请选择一台打印机。</translation>
    </message>
    <message>
        <source>MainMsgH</source>
        <translation>只有网络打印机才能打开网页。</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>此电脑未连接网络。</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>无法连接打印机 %1 (%2)。请确认打印机已开机并已连接网络。</translation>
    </message>
    <message>
        <source>MainMsgK</source>
        <translation>打印机中装载的耗材与配置中的材料不同。</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>打印机尚未准备好打印。</translation>
    </message>
    <message>
        <source>MainMsgM</source>
        <translation>要将配置恢复为默认值吗？</translation>
    </message>
    <message>
        <source>MainMsgN</source>
        <translation>配置已导入。</translation>
    </message>
    <message>
        <source>MainMsgO</source>
        <translation>配置已导出。</translation>
    </message>
    <message>
        <source>MainMsgP</source>
        <translation>打印平台是空的，并且干净。</translation>
    </message>
    <message>
        <source>MainMsgQ</source>
        <translation>没有可打印的内容。请先载入模型或 G-code 文件。</translation>
    </message>
    <message>
        <source>MainMsgR</source>
        <translation>要退出 PLOVA Vorezov 吗？</translation>
    </message>
    <message>
        <source>MainMsgS</source>
        <translation>找不到 USB 打印机。请检查数据线以及打印机是否已开机。</translation>
    </message>
    <message>
        <source>MainMsgT</source>
        <translation>模型的部分壁太薄，可能无法良好打印。</translation>
    </message>
    <message>
        <source>MainMsgU</source>
        <translation>不再显示此消息</translation>
    </message>
    <message>
        <source>MainMsgV</source>
        <translation>模型有需要支撑的悬垂部分。</translation>
    </message>
    <message>
        <source>MainMsgW</source>
        <translation>要保存 G-code 文件吗？</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>打印机正忙。</translation>
    </message>
    <message>
        <source>MainMsgY</source>
        <translation>打印机中装载的是 %1。</translation>
    </message>
    <message>
        <source>MainMsgZ</source>
        <translation>打印完成时将发送电子邮件通知。</translation>
    </message>
    <message>
        <source>MainMsg_DiffrentModel</source>
        <translation>打印机的型号与程序中设置的型号不同。要将程序的打印机型号改为该打印机的型号吗？</translation>
    </message>
    <message>
        <source>MainMsg_DifferentModel_Gcode</source>
        <translation>此 G-code 文件是为其他打印机型号生成的，无法在 %1 上打印。</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToAdvanced</source>
        <translation>要切换到高级模式吗？</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToEasy</source>
        <translation>要切换到简易模式吗？切片参数将被替换为普通预设。</translation>
    </message>
    <message>
        <source>MainMsg_Model</source>
        <translation>模型大于可打印区域。按“确定”将其缩小到合适的尺寸。</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>在程序的配置文件夹中找不到打印机型号数据。程序无法启动。</translation>
    </message>
    <message>
        <source>MainMsg_ProfileFileFailed</source>
        <translation>无法使用配置文件 %1：%2。未做任何更改。</translation>
    </message>
    <message>
        <source>MainMsg_RecentProfileSetAside</source>
        <translation>无法使用最近的配置文件 %1：%2。现使用打印机型号的默认设置；您的文件已保存为 %3。</translation>
    </message>
    <message>
        <source>MainMsg_SlicingRaftPathWarning</source>
        <translation>底座路径很短，底座可能无法牢固粘附在平台上。请检查模型尺寸和底座设置。</translation>
    </message>
    <message>
        <source>MainMsg_OutOfMemory</source>
        <translation>内存不足，无法切片此平台。模型已保留；请关闭其他程序或减少模型后重试。</translation>
    </message>
    <message>
        <source>MainMsg_WriteFailed</source>
        <translation>无法写入文件 %1。请检查剩余空间和文件夹权限。</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>导入配置</translation>
    </message>
    <message>
        <source>Profile Information File (*.ini)</source>
        <translation>配置信息文件 (*.ini)</translation>
    </message>
</context>
<context>
    <name>morvaPClass</name>
    <message>
        <source>EditSliderHintA</source>
        <translation>添加或删除支撑的画笔大小</translation>
    </message>
</context>
<context>
    <name>printConfirm</name>
    <message>
        <source>PrintConfirmMsgA</source>
        <translation>打印前请确认：</translation>
    </message>
</context>
<context>
    <name>printControl</name>
    <message>
        <source>PrintMsgA</source>
        <translation>正在准备打印...</translation>
    </message>
    <message>
        <source>PrintMsgB</source>
        <translation>无法开始打印。</translation>
    </message>
    <message>
        <source>PrintMsgC</source>
        <translation>打印机剩余的耗材少于本次打印所需。仍要打印吗？</translation>
    </message>
    <message>
        <source>PrintMsgD</source>
        <translation>正在将文件发送到打印机...</translation>
    </message>
    <message>
        <source>PrintMsgE</source>
        <translation>向打印机发送文件失败。</translation>
    </message>
    <message>
        <source>PrintMsgF</source>
        <translation>打印已取消。</translation>
    </message>
    <message>
        <source>PrintMsgG</source>
        <translation>文件已发送到打印机。</translation>
    </message>
    <message>
        <source>PrintMsgH</source>
        <translation>找不到 USB 打印机。</translation>
    </message>
    <message>
        <source>PrintMsgI</source>
        <translation>打印机的可用内存不足以接收此文件。</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>此电脑未连接网络。</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>无法连接打印机 %1 (%2)。请确认打印机已开机并已连接网络。</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>打印机尚未准备好打印。</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>打印机正忙。</translation>
    </message>
</context>
</TS>
