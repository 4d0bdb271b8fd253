<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddIPAddress</name>
    <message>
        <source>AddIPAddressMsgA</source>
        <translation>Please enter the IP address.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgB</source>
        <translation>Each number of the IP address must lie between 0 and 255.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgC</source>
        <translation>Cannot connect to a printer at this address.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgD</source>
        <translation>The device at this address is not a supported printer.</translation>
    </message>
    <message>
        <source>AddIPAddressMsgE</source>
        <translation>This computer is not connected to a network.</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>This printer model is not supported by this version of the program. Open the download page to get a newer version?</translation>
    </message>
</context>
<context>
    <name>AddMyPrinter</name>
    <message>
        <source>AddMyPrinterMsgA</source>
        <translation>Please select a printer in the list.</translation>
    </message>
    <message>
        <source>AddMyPrinterMsgB</source>
        <translation>This computer is not connected to a network.</translation>
    </message>
    <message>
        <source>NoPrinterModelMsg</source>
        <translation>This printer model is not supported by this version of the program. Open the download page to get a newer version?</translation>
    </message>
</context>
<context>
    <name>EditStartEndcodeDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Start G-code</source>
        <translation>Start G-code</translation>
    </message>
    <message>
        <source>End G-code</source>
        <translation>End G-code</translation>
    </message>
    <message>
        <source>Start / End G-code</source>
        <translation>Start / End G-code</translation>
    </message>
</context>
<context>
    <name>MyPrinters</name>
    <message>
        <source>MyPrintersMsgA</source>
        <translation>This printer is already in the list.</translation>
    </message>
    <message>
        <source>MyPrintersMsgB</source>
        <translation>No printer is selected.</translation>
    </message>
</context>
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>SettingMsgA</source>
        <translation>This value differs from the printer's standard value. Please make sure it is right.</translation>
    </message>
    <message>
        <source>SettingMsgB</source>
        <translation>This temperature is outside the range recommended for the material.</translation>
    </message>
    <message>
        <source>SettingMsgC</source>
        <translation>This value is higher than recommended; the print quality may suffer.</translation>
    </message>
    <message>
        <source>SettingMsgD</source>
        <translation>The value was below the minimum and has been set to the minimum.</translation>
    </message>
    <message>
        <source>SettingMsgE</source>
        <translation>The value was above the maximum and has been set to the maximum.</translation>
    </message>
    <message>
        <source>SettingMsgF</source>
        <translation>The wall is too thin for the nozzle: at most half the nozzle size.</translation>
    </message>
    <message>
        <source>SettingMsgG</source>
        <translation>The wall is thin for the nozzle and may print poorly.</translation>
    </message>
    <message>
        <source>SettingMsgH</source>
        <translation>Without a raft the model may come loose from the bed or warp. A raft is recommended for this printer.</translation>
    </message>
    <message>
        <source>SettingMsgI</source>
        <translation>This value cannot be printed as written, so the stored value was brought back.</translation>
    </message>
    <message>
        <source>layer_height_tooltip</source>
        <translation>Height of each printed layer. Thinner layers print finer but take longer.</translation>
    </message>
    <message>
        <source>wall_thickness_tooltip</source>
        <translation>Thickness of the outer walls of the model.</translation>
    </message>
    <message>
        <source>enable_retraction_tooltip</source>
        <translation>Pull the filament back when the nozzle travels over open space, to avoid strings.</translation>
    </message>
    <message>
        <source>print_speed_tooltip</source>
        <translation>Speed of the nozzle while printing.</translation>
    </message>
    <message>
        <source>print_temperature_tooltip</source>
        <translation>Temperature of the nozzle while printing.</translation>
    </message>
    <message>
        <source>print_bed_temperature_tooltip</source>
        <translation>Temperature of the heated bed while printing.</translation>
    </message>
    <message>
        <source>bottom_top_thickness_tooltip</source>
        <translation>Thickness of the solid layers at the bottom and top of the model.</translation>
    </message>
    <message>
        <source>fill_density_tooltip</source>
        <translation>How densely the inside of the model is filled, from 0 % (hollow) to 100 % (solid).</translation>
    </message>
    <message>
        <source>material_tooltip</source>
        <translation>Material of the filament.</translation>
    </message>
    <message>
        <source>filament_diameter_tooltip</source>
        <translation>Diameter of the filament.</translation>
    </message>
    <message>
        <source>filament_flow_tooltip</source>
        <translation>Amount of extruded filament in percent of the computed amount.</translation>
    </message>
    <message>
        <source>support_tooltip</source>
        <translation>Where supports are built under overhanging parts.</translation>
    </message>
    <message>
        <source>bed_adhesion_tooltip</source>
        <translation>Helps the model stick to the bed: none, a brim around it or a raft under it.</translation>
    </message>
    <message>
        <source>brim_line_amount_tooltip</source>
        <translation>Number of lines of the brim around the model.</translation>
    </message>
    <message>
        <source>nozzle_size_tooltip</source>
        <translation>Diameter of the nozzle opening.</translation>
    </message>
    <message>
        <source>skirt_line_count_tooltip</source>
        <translation>Number of skirt lines drawn around the model before printing it.</translation>
    </message>
    <message>
        <source>skirt_gap_tooltip</source>
        <translation>Distance between the skirt and the model.</translation>
    </message>
    <message>
        <source>skirt_minimal_length_tooltip</source>
        <translation>Least length of filament the skirt uses; more lines are added until it is reached.</translation>
    </message>
    <message>
        <source>bottom_thickness_tooltip</source>
        <translation>Height of the first layer. A thicker first layer sticks better to the bed.</translation>
    </message>
    <message>
        <source>bottom_layer_line_tooltip</source>
        <translation>Line width of the first layer in percent of the normal width.</translation>
    </message>
    <message>
        <source>fill_pattern_tooltip</source>
        <translation>Pattern of the infill inside the model.</translation>
    </message>
    <message>
        <source>fill_overlap_tooltip</source>
        <translation>How far the infill overlaps the walls, in percent of the line width.</translation>
    </message>
    <message>
        <source>solid_top_tooltip</source>
        <translation>Print the top layers solid.</translation>
    </message>
    <message>
        <source>solid_bottom_tooltip</source>
        <translation>Print the bottom layers solid.</translation>
    </message>
    <message>
        <source>support_type_tooltip</source>
        <translation>Shape of the support structure.</translation>
    </message>
    <message>
        <source>support_overhang_angle_tooltip</source>
        <translation>Overhangs steeper than this angle get support.</translation>
    </message>
    <message>
        <source>support_fill_amount_tooltip</source>
        <translation>Density of the support structure.</translation>
    </message>
    <message>
        <source>support_xy_distance_tooltip</source>
        <translation>Horizontal distance between the support and the model.</translation>
    </message>
    <message>
        <source>support_z_distance_tooltip</source>
        <translation>Vertical distance between the support and the model.</translation>
    </message>
    <message>
        <source>travel_speed_tooltip</source>
        <translation>Speed of the nozzle while it moves without printing.</translation>
    </message>
    <message>
        <source>first_layer_speed_tooltip</source>
        <translation>Printing speed of the first layer. Slower helps it stick to the bed.</translation>
    </message>
    <message>
        <source>infill_speed_tooltip</source>
        <translation>Printing speed of the infill.</translation>
    </message>
    <message>
        <source>top_bottom_speed_tooltip</source>
        <translation>Printing speed of the solid top and bottom layers.</translation>
    </message>
    <message>
        <source>outer_wall_speed_tooltip</source>
        <translation>Printing speed of the outermost wall.</translation>
    </message>
    <message>
        <source>inner_wall_speed_tooltip</source>
        <translation>Printing speed of the inner walls.</translation>
    </message>
    <message>
        <source>cool_min_layer_time_tooltip</source>
        <translation>Least time spent on one layer, so that it can cool before the next one.</translation>
    </message>
    <message>
        <source>cool_enable_fan_tooltip</source>
        <translation>Switch the cooling fan on while printing.</translation>
    </message>
    <message>
        <source>cool_fan_full_height_tooltip</source>
        <translation>Height at which the fan reaches full speed.</translation>
    </message>
    <message>
        <source>cool_min_fan_speed_tooltip</source>
        <translation>Lowest speed of the cooling fan.</translation>
    </message>
    <message>
        <source>cool_max_fan_speed_tooltip</source>
        <translation>Highest speed of the cooling fan.</translation>
    </message>
    <message>
        <source>cool_min_speed_tooltip</source>
        <translation>Lowest printing speed when a layer is slowed down to cool.</translation>
    </message>
    <message>
        <source>cool_lowering_bed_tooltip</source>
        <translation>Lower the bed away from the nozzle while waiting for a layer to cool.</translation>
    </message>
    <message>
        <source>retraction_speed_tooltip</source>
        <translation>Speed at which the filament is pulled back.</translation>
    </message>
    <message>
        <source>retraction_amount_tooltip</source>
        <translation>Length of filament pulled back.</translation>
    </message>
    <message>
        <source>retraction_min_travel_tooltip</source>
        <translation>Shortest travel move that retracts.</translation>
    </message>
    <message>
        <source>retraction_minimal_extrusion_tooltip</source>
        <translation>Least filament extruded between two retractions.</translation>
    </message>
    <message>
        <source>retraction_z_hop_tooltip</source>
        <translation>Lift the nozzle by this height while it travels after a retraction.</translation>
    </message>
    <message>
        <source>retraction_combing_tooltip</source>
        <translation>Keep travel moves inside the model to avoid retractions.</translation>
    </message>
    <message>
        <source>raft_margin_tooltip</source>
        <translation>How far the raft reaches beyond the model.</translation>
    </message>
    <message>
        <source>raft_line_spacing_tooltip</source>
        <translation>Distance between the lines of the raft base.</translation>
    </message>
    <message>
        <source>raft_base_thickness_tooltip</source>
        <translation>Thickness of the raft's base layer.</translation>
    </message>
    <message>
        <source>raft_base_linewidth_tooltip</source>
        <translation>Line width of the raft's base layer.</translation>
    </message>
    <message>
        <source>raft_interface_thickness_tooltip</source>
        <translation>Thickness of the raft's middle layer.</translation>
    </message>
    <message>
        <source>raft_interface_linewidth_tooltip</source>
        <translation>Line width of the raft's middle layer.</translation>
    </message>
    <message>
        <source>raft_airgap_all_tooltip</source>
        <translation>Gap between the raft and the model, so the model comes off easily.</translation>
    </message>
    <message>
        <source>raft_airgap_tooltip</source>
        <translation>Gap between the raft and the first layer of the model.</translation>
    </message>
    <message>
        <source>raft_surface_layers_tooltip</source>
        <translation>Number of top layers of the raft.</translation>
    </message>
    <message>
        <source>raft_surface_thickness_tooltip</source>
        <translation>Thickness of each top layer of the raft.</translation>
    </message>
    <message>
        <source>raft_surface_linewidth_tooltip</source>
        <translation>Line width of the top layers of the raft.</translation>
    </message>
    <message>
        <source>enable_raft_outline_inset_tooltip</source>
        <translation>Draw the outline of the raft slightly inside.</translation>
    </message>
    <message>
        <source>offset_amount_tooltip</source>
        <translation>How far the raft outline is moved inside, from 0 to 1 mm.</translation>
    </message>
    <message>
        <source>Temp_Control_tooltip</source>
        <translation>Adjust the temperatures while the raft is printed.</translation>
    </message>
    <message>
        <source>only_follow_mesh_tooltip</source>
        <translation>Print only the surface of the mesh, as a single wall without infill.</translation>
    </message>
    <message>
        <source>combination_mode_a_tooltip</source>
        <translation>Join overlapping parts of a damaged model into one (mode A).</translation>
    </message>
    <message>
        <source>combination_mode_b_tooltip</source>
        <translation>Join overlapping parts of a damaged model and keep inner holes (mode B).</translation>
    </message>
    <message>
        <source>keep_open_faces_tooltip</source>
        <translation>Keep faces of the model that are not closed.</translation>
    </message>
    <message>
        <source>extensive_stitching_tooltip</source>
        <translation>Try harder to close holes in the model. Slicing takes longer.</translation>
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
        <translation>Advance Mode</translation>
    </message>
    <message>
        <source>Advanced (1)</source>
        <translation>Advanced (1)</translation>
    </message>
    <message>
        <source>Advanced (2)</source>
        <translation>Advanced (2)</translation>
    </message>
    <message>
        <source>Advanced (3)</source>
        <translation>Advanced (3)</translation>
    </message>
    <message>
        <source>Airgap (mm)</source>
        <translation>Airgap (mm)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Amount (mm)</source>
        <translation>Amount (mm)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Base Line Width (mm)</source>
        <translation>Base Line Width (mm)</translation>
    </message>
    <message>
        <source>Base Thickness (mm)</source>
        <translation>Base Thickness (mm)</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>Bed Adhesion Type</source>
        <translation>Bed Adhesion Type</translation>
    </message>
    <message>
        <source>Bed Temperature</source>
        <translation>Bed Temperature</translation>
    </message>
    <message>
        <source>Bottom Layer Line Width (%)</source>
        <translation>Bottom Layer Line Width (%)</translation>
    </message>
    <message>
        <source>Bottom Layer Thickness (mm)</source>
        <translation>Bottom Layer Thickness (mm)</translation>
    </message>
    <message>
        <source>Bottom/Top Thickness (mm)</source>
        <translation>Bottom/Top Thickness (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Brim</translation>
    </message>
    <message>
        <source>Combination Mode A</source>
        <translation>Combination Mode A</translation>
    </message>
    <message>
        <source>Combination Mode B</source>
        <translation>Combination Mode B</translation>
    </message>
    <message>
        <source>Concentric</source>
        <translation>Concentric</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Cool</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>Diameter (mm)</translation>
    </message>
    <message>
        <source>Distance X/Y (mm)</source>
        <translation>Distance X/Y (mm)</translation>
    </message>
    <message>
        <source>Distance Z (mm)</source>
        <translation>Distance Z (mm)</translation>
    </message>
    <message>
        <source>Enable Cooling Fan (on/off)</source>
        <translation>Enable Cooling Fan (on/off)</translation>
    </message>
    <message>
        <source>Enable Incline</source>
        <translation>Enable Incline</translation>
    </message>
    <message>
        <source>Enable Raft Outline Inset</source>
        <translation>Enable Raft Outline Inset</translation>
    </message>
    <message>
        <source>Enable Retraction</source>
        <translation>Enable Retraction</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>Everywhere</translation>
    </message>
    <message>
        <source>Extensive Stitching</source>
        <translation>Extensive Stitching</translation>
    </message>
    <message>
        <source>Extra Margin (mm)</source>
        <translation>Extra Margin (mm)</translation>
    </message>
    <message>
        <source>Fan Full On at Height (mm)</source>
        <translation>Fan Full On at Height (mm)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>Filament</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>Fill Amount (%)</source>
        <translation>Fill Amount (%)</translation>
    </message>
    <message>
        <source>Fill Density (%)</source>
        <translation>Fill Density (%)</translation>
    </message>
    <message>
        <source>First Layer Airgap (mm)</source>
        <translation>First Layer Airgap (mm)</translation>
    </message>
    <message>
        <source>First Layer Speed (mm/s)</source>
        <translation>First Layer Speed (mm/s)</translation>
    </message>
    <message>
        <source>Flow Compensation (%)</source>
        <translation>Flow Compensation (%)</translation>
    </message>
    <message>
        <source>Gap (mm)</source>
        <translation>Gap (mm)</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Infill</translation>
    </message>
    <message>
        <source>Infill Overlap (%)</source>
        <translation>Infill Overlap (%)</translation>
    </message>
    <message>
        <source>Infill Pattern</source>
        <translation>Infill Pattern</translation>
    </message>
    <message>
        <source>Infill Speed (mm/s)</source>
        <translation>Infill Speed (mm/s)</translation>
    </message>
    <message>
        <source>Initial Support Type</source>
        <translation>Initial Support Type</translation>
    </message>
    <message>
        <source>Inner Wall Speed (mm/s)</source>
        <translation>Inner Wall Speed (mm/s)</translation>
    </message>
    <message>
        <source>Interface Line Width (mm)</source>
        <translation>Interface Line Width (mm)</translation>
    </message>
    <message>
        <source>Interface Thickness (mm)</source>
        <translation>Interface Thickness (mm)</translation>
    </message>
    <message>
        <source>Keep Open Face</source>
        <translation>Keep Open Face</translation>
    </message>
    <message>
        <source>Layer Height (mm)</source>
        <translation>Layer Height (mm)</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Line Amount</source>
        <translation>Line Amount</translation>
    </message>
    <message>
        <source>Line Count</source>
        <translation>Line Count</translation>
    </message>
    <message>
        <source>Line Spacing (mm)</source>
        <translation>Line Spacing (mm)</translation>
    </message>
    <message>
        <source>Lowering Bed</source>
        <translation>Lowering Bed</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Maximum Fan Speed (%)</source>
        <translation>Maximum Fan Speed (%)</translation>
    </message>
    <message>
        <source>Minimal Extrusion Before Retraction (mm)</source>
        <translation>Minimal Extrusion Before Retraction (mm)</translation>
    </message>
    <message>
        <source>Minimal Layer Time (sec)</source>
        <translation>Minimal Layer Time (sec)</translation>
    </message>
    <message>
        <source>Minimal Length (mm)</source>
        <translation>Minimal Length (mm)</translation>
    </message>
    <message>
        <source>Minimal Travel (mm)</source>
        <translation>Minimal Travel (mm)</translation>
    </message>
    <message>
        <source>Minimum Fan Speed (%)</source>
        <translation>Minimum Fan Speed (%)</translation>
    </message>
    <message>
        <source>Minimum Speed (mm/s)</source>
        <translation>Minimum Speed (mm/s)</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>No Skin</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Nozzle Size (mm)</source>
        <translation>Nozzle Size (mm)</translation>
    </message>
    <message>
        <source>Nozzle Temperature</source>
        <translation>Nozzle Temperature</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Offset Amount (0mm~1mm)</source>
        <translation>Offset Amount (0mm~1mm)</translation>
    </message>
    <message>
        <source>Only Follow Mesh Surface</source>
        <translation>Only Follow Mesh Surface</translation>
    </message>
    <message>
        <source>Outer Wall Speed (mm/s)</source>
        <translation>Outer Wall Speed (mm/s)</translation>
    </message>
    <message>
        <source>Overhang Angle (deg)</source>
        <translation>Overhang Angle (deg)</translation>
    </message>
    <message>
        <source>Print Speed (mm/s)</source>
        <translation>Print Speed (mm/s)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Raft</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Retraction</translation>
    </message>
    <message>
        <source>Retraction Combing</source>
        <translation>Retraction Combing</translation>
    </message>
    <message>
        <source>Shape Error Correction</source>
        <translation>Shape Error Correction</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>Skirt</translation>
    </message>
    <message>
        <source>Solid Infill Bottom</source>
        <translation>Solid Infill Bottom</translation>
    </message>
    <message>
        <source>Solid Infill Top</source>
        <translation>Solid Infill Top</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Speed (mm/s)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>Speed / Temperature</source>
        <translation>Speed / Temperature</translation>
    </message>
    <message>
        <source>Structure Type</source>
        <translation>Structure Type</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Surface Layers Amount</source>
        <translation>Surface Layers Amount</translation>
    </message>
    <message>
        <source>Surface Line Width (mm)</source>
        <translation>Surface Line Width (mm)</translation>
    </message>
    <message>
        <source>Surface Thickness (mm)</source>
        <translation>Surface Thickness (mm)</translation>
    </message>
    <message>
        <source>Temperature Control</source>
        <translation>Temperature Control</translation>
    </message>
    <message>
        <source>Top/Bottom Speed (mm/s)</source>
        <translation>Top/Bottom Speed (mm/s)</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>Touching Buildplate</translation>
    </message>
    <message>
        <source>Travel Speed (mm/s)</source>
        <translation>Travel Speed (mm/s)</translation>
    </message>
    <message>
        <source>Wall Thickness (mm)</source>
        <translation>Wall Thickness (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>Z Hop When Retracting (mm)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>ProfileSettingEasymodeDlg</name>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>Cannot read the printer model file %1. Nothing was changed.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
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
        <translation>Easy Mode</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>Everywhere</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Touching Buildplate</source>
        <translation>Touching Buildplate</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Quick Print Profile</source>
        <translation>Quick Print Profile</translation>
    </message>
    <message>
        <source>Fast Speed - Low Quality print</source>
        <translation>Fast Speed - Low Quality print</translation>
    </message>
    <message>
        <source>Normal Speed - Normal Quality print</source>
        <translation>Normal Speed - Normal Quality print</translation>
    </message>
    <message>
        <source>Silent Speed - Normal Quality print</source>
        <translation>Silent Speed - Normal Quality print</translation>
    </message>
    <message>
        <source>Slow Speed - High Quality print</source>
        <translation>Slow Speed - High Quality print</translation>
    </message>
</context>
<context>
    <name>ProfileSettingMachineDlg</name>
    <message>
        <source>PrinterSettingMsgA</source>
        <translation>Use this only if the origin of your printer lies in the centre of the bed.</translation>
    </message>
    <message>
        <source>PrinterSettingMsgB</source>
        <translation>Please check the e-mail addresses. Separate several addresses with semicolons (;).</translation>
    </message>
    <message>
        <source>PrinterSettingMsgC</source>
        <translation>The e-mail addresses have been changed. The printers send their notices to the new addresses from the next print on.</translation>
    </message>
    <message>
        <source>PrinterSettingMsgD</source>
        <translation>Cannot read the printer model file %1. Nothing was changed.</translation>
    </message>
    <message>
        <source>email_tooltip</source>
        <translation>E-mail addresses that receive the printers' notices, separated by semicolons (;).</translation>
    </message>
    <message>
        <source>steps_per_e_tooltip</source>
        <translation>Motor steps per millimetre of filament.</translation>
    </message>
    <message>
        <source>bed_heating_function_tooltip</source>
        <translation>The printer has a heated bed.</translation>
    </message>
    <message>
        <source>machine_center_is_zero_tooltip</source>
        <translation>The origin of the printer lies in the centre of the bed.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Bed Heating Function</source>
        <translation>Bed Heating Function</translation>
    </message>
    <message>
        <source>Check Count</source>
        <translation>Check Count</translation>
    </message>
    <message>
        <source>E-Steps / 1mm filament</source>
        <translation>E-Steps / 1mm filament</translation>
    </message>
    <message>
        <source>E-mail Transmission</source>
        <translation>E-mail Transmission</translation>
    </message>
    <message>
        <source>Machine Center is (0, 0)</source>
        <translation>Machine Center is (0, 0)</translation>
    </message>
    <message>
        <source>Maximum Depth (mm)</source>
        <translation>Maximum Depth (mm)</translation>
    </message>
    <message>
        <source>Maximum Height (mm)</source>
        <translation>Maximum Height (mm)</translation>
    </message>
    <message>
        <source>Maximum Width (mm)</source>
        <translation>Maximum Width (mm)</translation>
    </message>
    <message>
        <source>Printer Control</source>
        <translation>Printer Control</translation>
    </message>
    <message>
        <source>Printer Model</source>
        <translation>Printer Model</translation>
    </message>
    <message>
        <source>Printer Setting</source>
        <translation>Printer Setting</translation>
    </message>
    <message>
        <source>Printing Size</source>
        <translation>Printing Size</translation>
    </message>
    <message>
        <source>Recipients Address</source>
        <translation>Recipients Address</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Calculating Thickness..</source>
        <translation>Calculating Thickness..</translation>
    </message>
    <message>
        <source>Calculating..</source>
        <translation>Calculating..</translation>
    </message>
    <message>
        <source>Optimized Print Direction Calculating..</source>
        <translation>Optimized Print Direction Calculating..</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>MainMsg_OpenGL</source>
        <translation>The OpenGL version of this computer is too old. The 3D view may not work properly.</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>No printer model data was found in the program's profile folder. The program cannot start.</translation>
    </message>
    <message>
        <source>File Loading..</source>
        <translation>File Loading..</translation>
    </message>
    <message>
        <source>Post Processing..</source>
        <translation>Post Processing..</translation>
    </message>
</context>
<context>
    <name>ZOLTfffProcessor</name>
    <message>
        <source>ProcessorMsgA</source>
        <translation>The skirt or raft would lie outside the bed. Move the model closer to the centre of the bed.</translation>
    </message>
    <message>
        <source>Slicing..</source>
        <translation>Slicing..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Generating polygons..</source>
        <translation>Generating polygons..</translation>
    </message>
    <message>
        <source>Generating Inset..</source>
        <translation>Generating Inset..</translation>
    </message>
    <message>
        <source>Generating Skin..</source>
        <translation>Generating Skin..</translation>
    </message>
    <message>
        <source>Generating GCode..</source>
        <translation>Generating GCode..</translation>
    </message>
</context>
<context>
    <name>checkVersion</name>
    <message>
        <source>CheckVersionMsgA</source>
        <translation>Cannot reach the update server. Please try again later.</translation>
    </message>
    <message>
        <source>CheckVersionMsgB</source>
        <translation>Cannot get the version information from the server.</translation>
    </message>
    <message>
        <source>CheckVersionMsgC</source>
        <translation>A new version %1 is available. Open the download page?</translation>
    </message>
    <message>
        <source>CheckVersionMsgD</source>
        <translation>You are using the latest version.</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
    <message>
        <source>MainMsgA</source>
        <translation>The G-code file has been saved.</translation>
    </message>
    <message>
        <source>MainMsgB</source>
        <translation>A model lies outside the printable area. Move or scale it into the area first.</translation>
    </message>
    <message>
        <source>MainMsgC</source>
        <translation>The profile has been reset to its default values.</translation>
    </message>
    <message>
        <source>MainMsgE</source>
        <translation>The setting mode has been changed.</translation>
    </message>
    <message>
        <source>MainMsgF</source>
        <translation>No model is selected. Please select a model first.</translation>
    </message>
    <message>
        <source>MainMsgG</source>
        <translation>No printer is selected. Please choose a printer.</translation>
    </message>
    <message>
        <source>MainMsgH</source>
        <translation>The web page is available only for network printers.</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>This computer is not connected to a network.</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>Cannot connect to the printer %1 (%2). Check that it is switched on and connected to the network.</translation>
    </message>
    <message>
        <source>MainMsgK</source>
        <translation>The filament loaded in the printer differs from the material of the profile.</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>The printer is not ready to print.</translation>
    </message>
    <message>
        <source>MainMsgM</source>
        <translation>Reset the profile to its default values?</translation>
    </message>
    <message>
        <source>MainMsgN</source>
        <translation>The profile has been imported.</translation>
    </message>
    <message>
        <source>MainMsgO</source>
        <translation>The profile has been exported.</translation>
    </message>
    <message>
        <source>MainMsgP</source>
        <translation>The build plate is empty and clean.</translation>
    </message>
    <message>
        <source>MainMsgQ</source>
        <translation>There is nothing to print. Load a model or a G-code file first.</translation>
    </message>
    <message>
        <source>MainMsgR</source>
        <translation>Do you want to quit PLOVA Vorezov?</translation>
    </message>
    <message>
        <source>MainMsgS</source>
        <translation>The USB printer cannot be found. Check the cable and that the printer is switched on.</translation>
    </message>
    <message>
        <source>MainMsgT</source>
        <translation>Some walls of the model are too thin to print well.</translation>
    </message>
    <message>
        <source>MainMsgU</source>
        <translation>Do not show this message again</translation>
    </message>
    <message>
        <source>MainMsgV</source>
        <translation>The model has overhangs that need support.</translation>
    </message>
    <message>
        <source>MainMsgW</source>
        <translation>Do you want to save the G-code file?</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>The printer is busy.</translation>
    </message>
    <message>
        <source>MainMsgY</source>
        <translation>The printer is loaded with %1.</translation>
    </message>
    <message>
        <source>MainMsgZ</source>
        <translation>An e-mail is sent when the print is finished.</translation>
    </message>
    <message>
        <source>MainMsg_DiffrentModel</source>
        <translation>The printer is a different model from the one set in the program. Change the program's printer model to the printer's?</translation>
    </message>
    <message>
        <source>MainMsg_DifferentModel_Gcode</source>
        <translation>This G-code file was made for another printer model and cannot be printed on the %1.</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToAdvanced</source>
        <translation>Switch to advanced mode?</translation>
    </message>
    <message>
        <source>MainMsg_ModeChange_ToEasy</source>
        <translation>Switch to easy mode? The slicing values are replaced by the normal preset.</translation>
    </message>
    <message>
        <source>MainMsg_Model</source>
        <translation>The model is larger than the printable area. Press OK to scale it down to fit.</translation>
    </message>
    <message>
        <source>MainMsg_NoPrinterModels</source>
        <translation>No printer model data was found in the program's profile folder. The program cannot start.</translation>
    </message>
    <message>
        <source>MainMsg_ProfileFileFailed</source>
        <translation>Cannot use the profile file %1: %2. Nothing was changed.</translation>
    </message>
    <message>
        <source>MainMsg_RecentProfileSetAside</source>
        <translation>Cannot use your recent profile %1: %2. The printer model's default settings are in use; your file was kept as %3.</translation>
    </message>
    <message>
        <source>MainMsg_SlicingRaftPathWarning</source>
        <translation>The raft path is very short, so the raft may not stick to the bed well. Check the size of the model and the raft settings.</translation>
    </message>
    <message>
        <source>MainMsg_OutOfMemory</source>
        <translation>There is not enough memory to slice this plate. Your models are kept; close other programs or slice fewer models and try again.</translation>
    </message>
    <message>
        <source>MainMsg_WriteFailed</source>
        <translation>Cannot write the file %1. Check the free space and the permissions of its folder.</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>Export profile</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>Import profile</translation>
    </message>
    <message>
        <source>Profile Information File (*.ini)</source>
        <translation>Profile Information File (*.ini)</translation>
    </message>
</context>
<context>
    <name>morvaPClass</name>
    <message>
        <source>EditSliderHintA</source>
        <translation>Size of the brush that adds or removes supports</translation>
    </message>
</context>
<context>
    <name>printConfirm</name>
    <message>
        <source>PrintConfirmMsgA</source>
        <translation>Please check before printing:</translation>
    </message>
</context>
<context>
    <name>printControl</name>
    <message>
        <source>PrintMsgA</source>
        <translation>Preparing the print...</translation>
    </message>
    <message>
        <source>PrintMsgB</source>
        <translation>The print could not be started.</translation>
    </message>
    <message>
        <source>PrintMsgC</source>
        <translation>The printer has less filament left than this print needs. Print anyway?</translation>
    </message>
    <message>
        <source>PrintMsgD</source>
        <translation>Sending the file to the printer...</translation>
    </message>
    <message>
        <source>PrintMsgE</source>
        <translation>Sending the file to the printer failed.</translation>
    </message>
    <message>
        <source>PrintMsgF</source>
        <translation>The print has been cancelled.</translation>
    </message>
    <message>
        <source>PrintMsgG</source>
        <translation>The file has been sent to the printer.</translation>
    </message>
    <message>
        <source>PrintMsgH</source>
        <translation>The USB printer cannot be found.</translation>
    </message>
    <message>
        <source>PrintMsgI</source>
        <translation>The printer does not have enough free memory for this file.</translation>
    </message>
    <message>
        <source>MainMsgI</source>
        <translation>This computer is not connected to a network.</translation>
    </message>
    <message>
        <source>MainMsgJ</source>
        <translation>Cannot connect to the printer %1 (%2). Check that it is switched on and connected to the network.</translation>
    </message>
    <message>
        <source>MainMsgL</source>
        <translation>The printer is not ready to print.</translation>
    </message>
    <message>
        <source>MainMsgX</source>
        <translation>The printer is busy.</translation>
    </message>
</context>
</TS>
