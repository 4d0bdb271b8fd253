/*
 * Turns a slicing profile and machine settings into the engine's integer configuration, builds the
 * text blocks placed around the generated G-code, and formats result lines and a settings dump.
 * Lengths come in as millimetres and leave as whole micrometres, through conversions that clamp
 * instead of overflowing. ConvertToConfig fills the numbers, leaning on the Calculate functions
 * for wall width, wall count and solid layers; GenerateStartEndCode separately fills the image,
 * email, start and end texts of the same config. The temperature steps write back into the profile
 * and machine they are given, so those two are not read-only inputs.
 */
#include "profiles/ProfileToConfig.h"

#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileFileReader.h"
#include "profiles/RegularFile.h"
#include "profiles/SliceProfile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Profile values arrive unchecked (imported files, the dialogs): NaN reads as 0
// and anything beyond 32 bits as the nearest end, so no conversion is undefined.
int32_t toInt(double x)
{
    // NaN has to go first: it fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // Only values inside the range get here, and the cast drops the fraction: 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<int32_t>(x);
}

// Overload for products formed in 64 bits, such as a machine width times 1000. A plain int
// argument converts equally well to either overload and does not compile, so callers pass a double
// or an int64_t.
int32_t toInt(int64_t x)
{
    return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Millimetres to micrometres, truncated toward zero (never rounded).
int32_t um(double mm)
{
    // 0.2 mm gives 200, while 0.0005 mm gives 0. NaN and huge lengths are settled by toInt.
    return toInt(1000.0 * mm);
}

// A double kept within the 32-bit range, NaN as 0: what temperatures and widths may hold.
double sane(double x)
{
    // std::clamp compares, and every comparison with NaN is false, so NaN would pass through it
    // unchanged.
    if (std::isnan(x))
        return 0;
    return std::clamp(x, -2147483648.0, 2147483647.0);
}

// The wall formulas divide by (nozzle - 0.1 um); a nozzle under 10 um would make
// that divisor meaningless and the line width round to nothing.
constexpr double kMinNozzle = 0.01;

// Walls thicker than the engine's micrometre range are out of range: kept
// there, the wall count stays far from the int limit the walls stage adds to.
double wallWidth(const SliceProfile& p)
{
    // The upper end is the largest 32-bit number of micrometres. Even with the smallest nozzle the
    // count is 2147483.647 / 0.0099, about 217 million, roughly a tenth of the int limit. A
    // negative thickness stays negative, and the callers treat it as no wall.
    return std::clamp(sane(p.wall_thickness.value), -2147483.648, 2147483.647);
}

double nozzleWidth(const SliceProfile& p)
{
    // A nozzle of 0, a negative one or NaN ends up as 0.01 mm, so the divisor (nozzle - 0.0001) is
    // never below 0.0099.
    return std::max(sane(p.nozzle_size.value), kMinNozzle);
}

// The model must match exactly. The answer selects the lower Z move after homing and, for material
// code 0 without a raft, the larger Z offset.
bool isKV521Family(const MachineProfile& m)
{
    return m.model == QLatin1String("KV521") || m.model == QLatin1String("KV522");
}

// The raft writer only writes a raft with a raft adhesion and both lower raft
// layers present; the raised nozzle temperature belongs to that raft alone.
bool raftTemperatureApplies(const SliceProfile& p)
{
    // The thicknesses are tested in micrometres, as the engine gets them: 0.0005 mm truncates to 0
    // and counts as no layer. Both temperature blocks ask this one function, so the raised target
    // in the first and the omitted wait in the second always go together.
    return p.raft_temperature_control.value && p.platform_adhesion.value == 2 && um(p.raft_base_thickness.value) > 0
        && um(p.raft_interface_thickness.value) > 0;
}

// Splits base64 text into lines of at most 80 characters, each headed by the tag, its number from
// 1 and the total. The result starts with a line break, and for empty input that break is all
// there is.
std::string numberedLines(const QByteArray& base64, const char* tag)
{
    std::string out = "\n";
    const int length = base64.size();
    // Rounds up, so a partial last piece gets its own line: 200 characters make 3 lines, 160 make
    // 2.
    const int count = length / 80 + (length % 80 != 0 ? 1 : 0);
    for (int i = 1; i <= count; ++i) {
        out += engine::strprintf("%s[%d/%d] ", tag, i, count);
        // On the last line mid returns just what is left, which may be fewer than 80 characters.
        const QByteArray piece = base64.mid((i - 1) * 80, 80);
        out.append(piece.constData(), static_cast<size_t>(piece.size()));
        out += '\n';
    }
    return out;
}

// Base64 adds a third, so a full 16 MiB image becomes about 22.4 million characters, which still
// fits the int arithmetic of numberedLines.
constexpr qint64 kMaxThumbnailBytes = 16 << 20;

// The editor keeps the code as typed, often without a line break after its
// last line: the next generated command must not run on into that line.
void appendUserCode(std::string& out, const std::string& code)
{
    // Empty code adds nothing, not even a line break; the test for empty also has to come before
    // back(), which needs at least one character.
    out += code;
    if (!code.empty() && code.back() != '\n')
        out += '\n';
}

// Formats one "name: value" line, padding the name to the given width so that the colons line up.
// With tabFirst a tab replaces the first padding space, so "upSkinCount" at width 24 gets one tab
// and 12 spaces.
std::string settingLine(const char* name, int width, bool tabFirst, int32_t value)
{
    std::string label = name;
    // A name as long as the width or longer gets no padding, as with "sparseInfillLineDistance" at
    // 24. Inside the branch the fill has at least one character, so fill[0] exists.
    if (static_cast<int>(label.size()) < width) {
        std::string fill(static_cast<size_t>(width) - label.size(), ' ');
        if (tabFirst)
            fill[0] = '\t';
        label += fill;
    }
    label += ": ";
    engine::appendInt(label, value);
    label += '\n';
    return label;
}

} // namespace

// Picks the line width in millimetres with which a whole number of lines fills the wall thickness.
// The choice of count must stay the same as in CalculateLineCount, or count times width no longer
// gives the wall asked for. Infill and support spacing are derived from this width too.
double ProfileToConfig::CalculateEdgeWidth(SliceProfile* profile)
{
    const double w = wallWidth(*profile);
    const double n = nozzleWidth(*profile);
    // In these modes the wall is a single line, so its width is the full thickness. This is
    // decided before the checks for thin walls, so even a thickness of 0 is returned as it is.
    if (profile->spiralize.value || profile->simple_mode.value == 1)
        return w;
    // Without a wall there is nothing to divide, yet infill and support still need a line width,
    // so they get the nozzle's.
    if (w < 0.01)
        return n;
    // A wall thinner than the nozzle is one line of exactly that thickness.
    if (w < n)
        return w;
    // The 0.0001 keeps a quotient that rounding left just under a whole number from losing a line:
    // 0.8 / 0.3999 is 2.0005 and gives 2.
    const double lines = static_cast<double>(toInt(w / (n - 0.0001)));
    if (lines == 0)
        return n;
    const double a = w / lines;
    const double b = w / (lines + 1);
    // Lines may be up to 1.5 nozzles wide; beyond that one more line is used. With a 0.4 nozzle
    // the limit is 0.6: a 1.0 wall gives 2 lines of 0.5, while a 0.7 wall would be one line of 0.7
    // and becomes two of 0.35.
    return a > 1.5 * n ? b : a;
}

// Number of wall lines that belongs to the width from CalculateEdgeWidth. Here the check for no
// wall comes first, so a thickness below 0.01 gives 0 lines even in spiralize mode.
int ProfileToConfig::CalculateLineCount(SliceProfile* profile)
{
    const double w = wallWidth(*profile);
    const double n = nozzleWidth(*profile);
    if (w < 0.01)
        return 0;
    if (w < n)
        return 1;
    if (profile->spiralize.value || profile->simple_mode.value == 1)
        return 1;
    int64_t lines = toInt(w / (n - 0.0001));
    if (lines < 1)
        lines = 1;
    // The same 1.5 nozzle rule as for the width: a 0.7 wall with a 0.4 nozzle gives 2. The sum is
    // made in 64 bits and narrowed by toInt.
    return toInt(w / static_cast<double>(lines) > 1.5 * n ? lines + 1 : lines);
}

// Layers needed to reach the solid thickness, rounded up: 1.0 mm in layers of 0.3 gives 4. Taking
// off 0.0001 stops a quotient a hair above a whole number from adding a layer, and a thickness of
// 0 gives 0 layers.
int ProfileToConfig::CalculateSolidLayerCount(SliceProfile* profile)
{
    // Avoids the division by zero.
    if (profile->layer_height.value == 0)
        return 1;
    return toInt(std::ceil((profile->solid_layer_thickness.value - 0.0001) / profile->layer_height.value));
}

// Gives 2 only when the machine has at least two extruders, support is on and support is assigned
// to the second one. ConvertToConfig relies on this before it hands support to extruder 1.
int ProfileToConfig::MinimalExtruderCount(SliceProfile* profile)
{
    if (profile->extruder_amount.value < 2)
        return 1;
    if (profile->support.value == 0)
        return 1;
    if (profile->support_dual_extrusion.value == 2)
        return 2;
    return 1;
}

// Clears the raft sizes, gaps, speeds and layer count, so that values from an earlier conversion
// into the same config do not survive into a brim or skirt print.
void ProfileToConfig::RaftSettingReset(ConfigSettings* config)
{
    config->raftMargin = 0;
    config->raftLineSpacing = 0;
    config->raftBaseThickness = 0;
    config->raftBaseLinewidth = 0;
    config->raftInterfaceThickness = 0;
    config->raftInterfaceLinewidth = 0;
    config->raftInterfaceLineSpacing = 0;
    config->raftAirGap = 0;
    config->raftAirGapLayer0 = 0;
    config->raftBaseSpeed = 0;
    config->raftFanSpeed = 0;
    config->raftSurfaceThickness = 0;
    config->raftSurfaceLinewidth = 0;
    config->raftSurfaceLineSpacing = 0;
    config->raftSurfaceLayers = 0;
    config->raftSurfaceSpeed = 0;
}

// Fills config from the profile and machine without changing either. The order matters in places:
// the fill density step overrides the solid layer counts and reads extrusionWidth, and the layer
// thickness fallback must run between the fan layer and the wipe tower.
void ProfileToConfig::ConvertToConfig(SliceProfile* profile, MachineProfile* machine, ConfigSettings* config)
{
    const SliceProfile& p = *profile;
    const MachineProfile& m = *machine;
    ConfigSettings& c = *config;

    c.material = p.filament_material.value;
    c.print_temperature = toInt(p.print_temperature.value);
    c.layerThickness = um(p.layer_height.value);
    // A first layer thickness of 0 or below means the first layer is as thick as the others.
    c.initialLayerThickness = p.layer0_thickness.value > 0 ? um(p.layer0_thickness.value) : um(p.layer_height.value);
    c.filamentDiameter = um(p.filament_diameter.value);
    c.filamentFlow = toInt(p.filament_flow.value);
    c.extrusionWidth = toInt(CalculateEdgeWidth(profile) * 1000);
    // The factor is a percentage: a 0.4 mm line at 150 gives 600 micrometres.
    c.layer0extrusionWidth = toInt(CalculateEdgeWidth(profile) * p.layer0_width_factor.value / 100 * 1000);
    const int solidLayers = CalculateSolidLayerCount(profile);
    c.downSkinCount = p.solid_bottom.value ? solidLayers : 0;
    c.upSkinCount = p.solid_top.value ? solidLayers : 0;
    c.infillOverlap = p.infill_overlap.value;
    c.initialSpeedupLayers = 4;
    c.initialLayerSpeed = toInt(p.bottom_layer_speed.value);
    c.printSpeed = toInt(p.printer_speed.value);
    // Fallback for the infill, wall and skin speeds below, where 0 or less means "as the general
    // print speed".
    const int32_t printSpeed = toInt(p.printer_speed.value);
    c.infillSpeed = p.infill_speed.value > 0 ? toInt(p.infill_speed.value) : printSpeed;
    c.inset0Speed = p.inset0_speed.value > 0 ? toInt(p.inset0_speed.value) : printSpeed;
    c.insetXSpeed = p.insetx_speed.value > 0 ? toInt(p.insetx_speed.value) : printSpeed;
    c.skinSpeed = p.solidarea_speed.value > 0 ? toInt(p.solidarea_speed.value) : printSpeed;
    c.moveSpeed = toInt(p.travel_speed.value);
    c.fanSpeedMin = p.fan_enabled.value ? toInt(p.fan_speed_min.value) : 0;
    c.fanSpeedMax = p.fan_enabled.value ? toInt(p.fan_speed_max.value) : 0;
    // -1 tells that support is off, since 0 would be a real angle.
    c.supportAngle = p.support.value == 0 ? -1 : toInt(p.support_angle.value);
    c.supportEverywhere = p.support.value == 2 ? 1 : 0;
    // The fill rate is a percentage, so spacing grows as it falls: a 0.4 mm line at 20 gives 2000
    // micrometres. A rate of 0 or below gives -1 and avoids the division.
    c.supportLineDistance = p.support_fill_rate.value > 0
        ? toInt(100 * CalculateEdgeWidth(profile) * 1000 / p.support_fill_rate.value)
        : -1;
    c.supportXYDistance = um(p.support_xy_distance.value);
    c.supportZDistance = um(p.support_z_distance.value);
    // Choice 2 without a usable second extruder falls through to -1, the same as when no extruder
    // is chosen.
    if (p.support_dual_extrusion.value == 1)
        c.supportExtruder = 0;
    else if (p.support_dual_extrusion.value == 2 && MinimalExtruderCount(profile) > 1)
        c.supportExtruder = 1;
    else
        c.supportExtruder = -1;
    // Turning retraction off zeroes just the amount; speed, minimal distance and hop are still
    // copied.
    c.retractionAmount = p.retraction_enable.value ? um(p.retraction_amount.value) : 0;
    c.retractionSpeed = toInt(p.retraction_speed.value);
    c.retractionMinimalDistance = um(p.retraction_min_travle.value);
    c.retractionAmountExtruderSwitch = um(p.retraction_dual_amount.value);
    c.retractionZHop = um(p.retraction_hop.value);
    c.minimalExtrusionBeforeRetraction = um(p.retraction_minimal_extrusion.value);
    c.multiVolumeOverlap = um(p.overlap_dual.value);
    const double sink = 1000.0 * p.object_sink.value;
    // A negative sink, which would lift the object, and NaN both fail the comparison and become 0.
    c.objectSink = sink > 0 ? toInt(sink) : 0;
    c.minimalLayerTime = toInt(p.cool_min_layer_time.value);
    c.minimalFeedrate = toInt(p.cool_min_feedrate.value);
    c.coolHeadLift = p.cool_head_lift.value ? 1 : 0;
    // Tests the layer thickness before the 1000 fallback further down, because it is the divisor
    // here.
    if (c.layerThickness == 0) {
        c.fanFullOnLayerNr = 0;
    } else {
        // Finds the layer whose top reaches the full-fan height. With 0.5 mm, a first layer of 0.3
        // and layers of 0.2 this is (500 - 300 - 1) / 200 + 1 = 1.995, so layer 1; without the -1
        // it would be layer 2. Heights inside the first layer can come out negative and are set to
        // 0.
        const int32_t layer = toInt((1000.0 * p.fan_full_height.value - static_cast<double>(c.initialLayerThickness) - 1)
                                        / static_cast<double>(c.layerThickness)
                                    + 1);
        c.fanFullOnLayerNr = layer < 0 ? 0 : layer;
    }
    c.enableCombing = p.retraction_combing.value == 1 ? 1 : p.retraction_combing.value == 2 ? 2 : 0;
    c.supportType = p.support_type.value;
    c.infillPattern = p.infill_pattern.value;
    if (p.fill_density.value == 0) {
        c.sparseInfillLineDistance = -1;
    } else if (p.fill_density.value == 100) {
        // Lines exactly one width apart leave no gaps. The 10000 skin layers make practically
        // every layer solid and replace the counts set above, even when solid top or bottom is
        // switched off.
        c.sparseInfillLineDistance = c.extrusionWidth;
        c.downSkinCount = 10000;
        c.upSkinCount = 10000;
    } else {
        c.sparseInfillLineDistance = toInt(100 * CalculateEdgeWidth(profile) * 1000 / p.fill_density.value);
    }

    if (p.platform_adhesion.value == 1) {
        // A brim is written as a skirt that touches the object: distance 0, with the brim's line
        // count.
        c.skirtDistance = 0;
        c.skirtLineCount = p.brim_line_count.value;
        RaftSettingReset(config);
    } else if (p.platform_adhesion.value == 2) {
        c.skirtDistance = 0;
        c.skirtLineCount = 0;
        // A line width of 0 means the nozzle size, both here and for the surface layers.
        const double interfaceWidth = p.raft_interface_linewidth.value != 0 ? p.raft_interface_linewidth.value : p.nozzle_size.value;
        const double surfaceWidth = p.raft_surface_linewidth.value != 0 ? p.raft_surface_linewidth.value : p.nozzle_size.value;
        c.raftMargin = um(p.raft_margin.value);
        c.raftLineSpacing = p.raft_line_spacing.value == 0 ? 100 : um(p.raft_line_spacing.value);
        c.raftBaseThickness = um(p.raft_base_thickness.value);
        c.raftBaseLinewidth = um(p.raft_base_linewidth.value);
        c.raftInterfaceThickness = um(p.raft_interface_thickness.value);
        c.raftInterfaceLinewidth = um(interfaceWidth);
        // Interface lines lie two widths apart, so 0.4 mm gives 800 micrometres and a gap of one
        // line between neighbours. The surface lines below are spaced one width apart.
        c.raftInterfaceLineSpacing = toInt(1000.0 * interfaceWidth * 2);
        // The gap under the first object layer is the general gap plus an extra one: 0.2 and 0.1
        // mm give 300 micrometres.
        c.raftAirGapLayer0 = toInt(1000.0 * p.raft_airgap.value + 1000.0 * p.raft_airgap_all.value);
        c.raftAirGap = um(p.raft_airgap_all.value);
        c.raftBaseSpeed = toInt(p.bottom_layer_speed.value);
        c.raftFanSpeed = 0;
        c.raftSurfaceThickness = um(p.raft_surface_thickness.value);
        c.raftSurfaceLinewidth = um(surfaceWidth);
        c.raftSurfaceLineSpacing = um(surfaceWidth);
        c.raftSurfaceLayers = toInt(p.raft_surface_layers.value);
        c.raftSurfaceSpeed = toInt(p.bottom_layer_speed.value);
        c.raftInset = p.raft_inset.value ? 1 : 0;
        c.raftInsetOffset = um(p.raft_inset_offset.value);
        c.raftTemperatureControl = p.raft_temperature_control.value ? 1 : 0;
    } else {
        c.skirtDistance = um(p.skirt_gap.value);
        c.skirtLineCount = p.skirt_line_count.value;
        c.skirtMinLength = um(p.skirt_minimal_length.value);
        RaftSettingReset(config);
    }

    c.raftIncline = p.raft_incline.value ? 1 : 0;
    // Each repair option is one bit, so they combine freely: union type A with extensive stitching
    // gives 0x05.
    c.fixHorrible = 0;
    if (p.fix_horrible_union_all_type_a.value)
        c.fixHorrible |= 0x01;
    if (p.fix_horrible_union_all_type_b.value)
        c.fixHorrible |= 0x02;
    if (p.fix_horrible_use_open_bits.value)
        c.fixHorrible |= 0x10;
    if (p.fix_horrible_extensive_stitching.value)
        c.fixHorrible |= 0x04;
    // Gives later steps a positive thickness, which the wipe tower divides by. Done earlier, it
    // would hide the zero that the fan calculation checks for.
    if (c.layerThickness <= 0)
        c.layerThickness = 1000;
    c.gcodeFlavor = p.gcode_flavor.value;
    c.spiralizeMode = p.spiralize.value ? 1 : 0;
    c.simpleMode = p.simple_mode.value;
    // Any simple mode other than 0 prints without the usual walls, whatever the wall thickness
    // says.
    c.insetCount = c.simpleMode != 0 ? 0 : CalculateLineCount(profile);
    // Side of a square tower that holds the volume in one layer. The three factors of 1000 turn
    // cubic millimetres into cubic micrometres: 20 mm³ at 200 micrometres is 20e9 / 200 = 1e8,
    // whose root is 10000, or 10 mm. A negative volume gives NaN and so 0.
    if (p.wipe_tower.value == 1)
        c.wipeTowerSize = toInt(std::sqrt(1000.0 * p.wipe_tower_volume.value * 1000 * 1000 / c.layerThickness));
    c.enableOozeShield = p.ooze_shield.value;
    c.autoCenter = m.auto_center.value ? 1 : 0;
    const bool centreIsZero = m.machine_center_is_zero.value;
    // Widened before multiplying, since a large width times 1000 can exceed 32 bits.
    const int64_t width = static_cast<int64_t>(m.machine_width.value) * 1000;
    const int64_t depth = static_cast<int64_t>(m.machine_depth.value) * 1000;
    // True when exactly one of the two settings is on. Centring on a bed whose origin is a corner
    // needs half the bed size, 100000 for a 200 mm width; with the origin in the middle it needs
    // 0. Without centring the two cases swap.
    if (c.autoCenter != 0 ? !centreIsZero : centreIsZero) {
        c.objectPosition.X = toInt(width / 2);
        c.objectPosition.Y = toInt(depth / 2);
    } else {
        c.objectPosition.X = 0;
        c.objectPosition.Y = 0;
    }
    c.machineWidth = toInt(width);
    c.machineDepth = toInt(depth);
    c.machineHeight = toInt(static_cast<int64_t>(m.machine_height.value) * 1000);
    c.machineCenterIsZero = centreIsZero ? 1 : 0;
    c.preretration0Length = um(p.preretract0_length.value);
    c.preretration0FilamentLength = um(p.preretract0_filament_length.value);
    c.overmoving0Length = um(p.overmove0_length.value);
    c.preretrationXLength = um(p.preretractx_length.value);
    c.preretrationXFilamentLength = um(p.preretractx_filament_length.value);
    c.overmovingXLength = um(p.overmovex_length.value);
    c.seamWeights[0] = p.seam_angle_weight1.value;
    c.seamWeights[1] = p.seam_angle_weight2.value;
    c.seamWeights[2] = p.seam_distance_weight.value;
    c.retractionWithComb = 0;
}

// ---- Start and end code

std::string ProfileToConfig::GenerateStartTemperatureCode(SliceProfile* profile, MachineProfile* machine)
{
    // This changes the caller's profile: once a machine without a heated bed has been through
    // here, the bed temperature stays 0.
    if (!machine->has_heated_bed.value)
        profile->print_bed_temperature.value = 0;
    const double t = sane(profile->print_temperature.value);
    double nozzle = t;
    if (raftTemperatureApplies(*profile)) {
        // At 200 degrees, material code 0 gives 230. At 240, code 1 gives 250 instead of 260.
        const int material = profile->filament_material.value;
        // PLA and wood take the full raise; the rest (and an unknown code, as the
        // raft writer treats it) are capped where the hot end stops.
        nozzle = (material == 0 || material == 2) ? t + 30 : std::min(t + 20, 250.0);
    }
    return engine::strprintf("M104 S%.f\t\t;Heat up the nozzle without waiting\n"
                             "M140 S%.f\t\t;Heat up the bed without waiting\n\n",
                             nozzle, sane(profile->print_bed_temperature.value));
}

// The second heating block, which waits for the temperatures the first one only requested. It goes
// after the user's start code.
std::string ProfileToConfig::GenerateStartTemperatureCode2(SliceProfile* profile, MachineProfile* machine)
{
    if (!machine->has_heated_bed.value)
        profile->print_bed_temperature.value = 0;
    const double bed = sane(profile->print_bed_temperature.value);
    // M109 would set the nozzle back to the plain print temperature and undo the raise from the
    // first block, so with this raft only the bed is waited for.
    if (raftTemperatureApplies(*profile))
        return engine::strprintf(";Not applied M109 code by raft-temperature-control function\n"
                                 "M190 S%.f\t\t;Heat up the bed\n\n",
                                 bed);
    const double nozzle = std::min(sane(profile->print_temperature.value), 250.0);
    return engine::strprintf("M109 S%.f\t\t;Heat up the nozzle\nM190 S%.f\t\t;Heat up the bed\n\n", nozzle, bed);
}

std::string ProfileToConfig::GenerateZoffsetCode(SliceProfile* profile, MachineProfile* machine)
{
    static const char* const kNotApplied = ";Not applied Z offset function\n\n";
    static const char* const kOffset015 = "M206 X0.0 Y0.0 Z-0.15\t\t;Offset z direction\n\n";
    static const char* const kOffset02 = "M206 X0.0 Y0.0 Z-0.2\t\t;Offset z direction\n\n";
    const bool raft = profile->platform_adhesion.value == 2;
    // A raft suppresses the offset for codes 0 and 2 alone; codes 1, 3 and 4 get -0.15 with or
    // without one. The larger -0.2 needs code 0, no raft and a KV521 family model.
    switch (profile->filament_material.value) {
    case 0:
        return raft ? kNotApplied : isKV521Family(*machine) ? kOffset02 : kOffset015;
    case 2:
        return raft ? kNotApplied : kOffset015;
    case 1:
    case 3:
    case 4:
        return kOffset015;
    default:
        // An unknown material gets no offset: the nozzle then never goes lower than homed.
        return std::string();
    }
}

// Builds the texts written around the sliced layers. It also stores both temperature blocks in
// machine, and through them may zero the profile's bed temperature.
void ProfileToConfig::GenerateStartEndCode(SliceProfile* profile, MachineProfile* machine, ConfigSettings* config)
{
    machine->startTemperatureCode = GenerateStartTemperatureCode(profile, machine);
    machine->startTemperatureCode2 = GenerateStartTemperatureCode2(profile, machine);

    QSettings settings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    const QByteArray addresses = settings.value(QStringLiteral("emailAddress")).toString().toUtf8();
    // An empty string counts as blank as well, because all_of is true for an empty range.
    const bool blank = std::all_of(addresses.begin(), addresses.end(), [](char ch) { return ch == ' '; });

    config->imageText.clear();
    config->imageText = GenerateImageText(
        PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Thumbnail.png")).toUtf8().constData());
    config->imageText += "\n";

    config->emailText.clear();
    config->emailText += "\n";
    if (blank) {
        config->emailText += GenerateEmailCount(0);
    } else {
        bool ok = false;
        int count = settings.value(QStringLiteral("emailCount")).toInt(&ok);
        if (!ok)
            count = 0;
        // Replaces the line break added above instead of appending, because the address text
        // begins with its own.
        config->emailText = GenerateEmailAddress(settings.value(QStringLiteral("emailAddress")).toString());
        config->emailText += GenerateEmailCount(count);
    }

    // The order is deliberate: heating starts, the user's code runs while it warms up, then the
    // print waits for the temperatures, homes, moves to a starting height and applies the Z
    // offset.
    std::string& start = config->startCode;
    start.clear();
    start += "\n\n";
    start += machine->startTemperatureCode;
    appendUserCode(start, machine->startCode);
    start += machine->startTemperatureCode2;
    start += "G28\t;Home\n";
    start += isKV521Family(*machine) ? "G0 F9000 Z0.2\n" : "G0 F9000 Z3.000\n";
    start += "\n";
    start += GenerateZoffsetCode(profile, machine);

    config->endCode = "\n";
    appendUserCode(config->endCode, machine->endCode);
}

// ---- Header blocks

std::string ProfileToConfig::GenerateImageText(const char* path)
{
    // Stays empty when the file cannot be opened or is too large. The image text is then a single
    // line break and slicing goes on without a thumbnail.
    QByteArray bytes;
    QFile file(QString::fromUtf8(path));
    if (profiles::openRegularFile(file)) {
        // The read is bounded as well as the size check, so a file that grows in between still
        // cannot exceed the limit.
        if (file.size() <= kMaxThumbnailBytes)
            bytes = file.read(kMaxThumbnailBytes);
        else
            std::fprintf(stderr, "%s: thumbnail larger than %lld bytes left out\n", path, static_cast<long long>(kMaxThumbnailBytes));
    }
    return numberedLines(bytes.toBase64(), ";IMAGE");
}

std::string ProfileToConfig::GenerateEmailAddress(QString addresses)
{
    // numberedLines would write no line at all for empty input; this keeps one recipients line
    // with nothing after its tag.
    if (addresses.isEmpty())
        return "\n;EMAIL_RECIPIENTS[1/1]\n";
    return numberedLines(addresses.toUtf8().toBase64(), ";EMAIL_RECIPIENTS");
}

std::string ProfileToConfig::GenerateEmailCount(int count)
{
    return engine::strprintf(";EMAIL_CHECKCOUNT: [%d]\n", count);
}

// ---- Diagnostics

void ProfileToConfig::GenerateSlicingResult(double printTime, double filament, double supportFilament)
{
    // Whole seconds are cut once and the parts come from integer division, so they always add up:
    // 3725 gives 1 hour, 2 minutes and 5 seconds.
    const int32_t seconds = toInt(printTime);
    if (toInt(printTime / 3600) > 0)
        printTimeText = engine::strprintf(";Print time: %d hours %d mins %d sec\n", seconds / 3600, seconds % 3600 / 60,
                                          seconds % 60);
    else
        printTimeText = engine::strprintf(";Print time : %d mins %d sec\n", seconds % 3600 / 60, seconds % 60);
    // 1.75 mm filament cross-section times the density, in single precision like the printer's own figure.
    auto grams = [](double mm) { return static_cast<double>(static_cast<float>(2.405281375 * mm * static_cast<double>(0.00125f))); };
    // Filament lengths are in millimetres: 1000 gives 1.00 meter and 3.01 g.
    filamentText = engine::strprintf(";Filament: %.2f meter / %.2f g\n", filament / 1000, grams(filament));
    supportFilamentText = engine::strprintf(";Support Filament: %.2f meter / %.2f g\n", supportFilament / 1000, grams(supportFilament));
}

// Writes chosen config fields as aligned text, one group per block, and returns whether the file
// was written. It only reads config, so the conversion has to come first.
bool ProfileToConfig::ExportConfigSettingValue(ConfigSettings* config, const char* path)
{
    const ConfigSettings& c = *config;
    struct Row {
        const char* name;
        int32_t value;
        // Column the name is padded to. The longer retraction names need 33 where the rest use 24.
        int width;
        bool tab;
    };
    // The order of groups and rows is the order in the file; a field shows up there only if it has
    // a row here.
    const std::vector<std::vector<Row>> groups = {
        {{"initialLayerThickness", c.initialLayerThickness, 24, false},
         {"filamentDiameter", c.filamentDiameter, 24, false},
         {"filamentFlow", c.filamentFlow, 24, false},
         {"layer0extrusionWidth", c.layer0extrusionWidth, 24, false},
         {"extrusionWidth", c.extrusionWidth, 24, false},
         {"insetCount", c.insetCount, 24, false},
         {"downSkinCount", c.downSkinCount, 24, false},
         {"upSkinCount", c.upSkinCount, 24, true},
         {"skirtDistance", c.skirtDistance, 24, false},
         {"skirtLineCount", c.skirtLineCount, 24, false},
         {"skirtMinLength", c.skirtMinLength, 24, false}},
        {{"retractionAmount", c.retractionAmount, 24, false},
         {"retractionAmountPrime", c.retractionAmountPrime, 24, false},
         {"retractionAmountExtruderSwitch", c.retractionAmountExtruderSwitch, 33, false},
         {"retractionSpeed", c.retractionSpeed, 33, true},
         {"retractionMinimalDistance", c.retractionMinimalDistance, 33, false},
         {"minimalExtrusionBeforeRetraction", c.minimalExtrusionBeforeRetraction, 33, false},
         {"retractionZHop", c.retractionZHop, 33, false}},
        {{"enableCombing", c.enableCombing, 24, false},
         {"enableOozeShield", c.enableOozeShield, 24, false},
         {"wipeTowerSize", c.wipeTowerSize, 24, false},
         {"multiVolumeOverlap", c.multiVolumeOverlap, 24, false}},
        {{"initialSpeedupLayers", c.initialSpeedupLayers, 24, false},
         {"initialLayerSpeed", c.initialLayerSpeed, 24, false},
         {"printSpeed", c.printSpeed, 24, false},
         {"inset0Speed", c.inset0Speed, 24, false},
         {"insetXSpeed", c.insetXSpeed, 24, false},
         {"moveSpeed", c.moveSpeed, 24, false},
         {"fanFullOnLayerNr", c.fanFullOnLayerNr, 24, false}},
        {{"sparseInfillLineDistance", c.sparseInfillLineDistance, 24, false},
         {"infillOverlap", c.infillOverlap, 24, false},
         {"infillSpeed", c.infillSpeed, 24, false},
         {"infillPattern", c.infillPattern, 24, false},
         {"skinSpeed", c.skinSpeed, 24, false}},
        {{"supportType", c.supportType, 24, false},
         {"supportAngle", c.supportAngle, 24, false},
         {"supportEverywhere", c.supportEverywhere, 24, false},
         {"supportLineDistance", c.supportLineDistance, 24, false},
         {"supportXYDistance", c.supportXYDistance, 24, false},
         {"supportZDistance", c.supportZDistance, 24, false},
         {"supportExtruder", c.supportExtruder, 24, false}},
        {{"minimalLayerTime", c.minimalLayerTime, 24, false},
         {"minimalFeedrate", c.minimalFeedrate, 24, false},
         {"coolHeadLift", c.coolHeadLift, 24, false},
         {"fanSpeedMin", c.fanSpeedMin, 24, false},
         {"fanSpeedMax", c.fanSpeedMax, 24, true}},
        {{"raftMargin", c.raftMargin, 24, false},
         {"raftLineSpacing", c.raftLineSpacing, 24, false},
         {"raftBaseThickness", c.raftBaseThickness, 24, false},
         {"raftBaseLinewidth", c.raftBaseLinewidth, 24, false},
         {"raftBaseSpeed", c.raftBaseSpeed, 24, false},
         {"raftInterfaceThickness", c.raftInterfaceThickness, 24, false},
         {"raftInterfaceLinewidth", c.raftInterfaceLinewidth, 24, false},
         {"raftInterfaceLineSpacing", c.raftInterfaceLineSpacing, 24, false},
         {"raftFanSpeed", c.raftFanSpeed, 24, false},
         {"raftSurfaceThickness", c.raftSurfaceThickness, 24, false},
         {"raftSurfaceLinewidth", c.raftSurfaceLinewidth, 24, false},
         {"raftSurfaceLineSpacing", c.raftSurfaceLineSpacing, 24, false},
         {"raftSurfaceLayers", c.raftSurfaceLayers, 24, false},
         {"raftSurfaceSpeed", c.raftSurfaceSpeed, 24, false},
         {"raftAirGap", c.raftAirGap, 24, false},
         {"raftAirGapLayer0", c.raftAirGapLayer0, 24, false}},
        {{"objectPosition(x)", c.objectPosition.X, 24, false},
         {"objectPosition(y)", c.objectPosition.Y, 24, false},
         {"objectSink", c.objectSink, 24, false},
         {"autoCenter", c.autoCenter, 24, false},
         {"fixHorrible", c.fixHorrible, 24, false},
         {"spiralizeMode", c.spiralizeMode, 24, false},
         {"simpleMode", c.simpleMode, 24, false},
         {"gcodeFlavor", c.gcodeFlavor, 24, false}},
    };
    std::string out = "\n";
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const Row& row : groups[g])
            out += settingLine(row.name, row.width, row.tab, row.value);
        // Blank lines go between groups and not after the last.
        if (g + 1 < groups.size())
            out += "\n";
    }
    return profiles::writeFileAtomically("ExportConfigSettingValue", path, out);
}
