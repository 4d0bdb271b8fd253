<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ProfileSettingDlg</name>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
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
        <source>Apply</source>
        <translation>Apply</translation>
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
        <source>Cancel</source>
        <translation>Cancel</translation>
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
        <source>HIPS</source>
        <translation>HIPS</translation>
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
        <source>OK</source>
        <translation>OK</translation>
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
        <source>PETG</source>
        <translation>PETG</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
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
        <source>WOOD</source>
        <translation>WOOD</translation>
    </message>
    <message>
        <source>Wall Thickness (mm)</source>
        <translation>Wall Thickness (mm)</translation>
    </message>
    <message>
        <source>Z Hop When Retracting (mm)</source>
        <translation>Z Hop When Retracting (mm)</translation>
    </message>
</context>
<context>
    <name>morvaP</name>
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
</TS>
