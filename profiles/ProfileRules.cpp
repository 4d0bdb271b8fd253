/*
 * Holds the two tables that say which lines a slicing profile and a machine settings file consist
 * of, and tests numbers against them. A rule's position is part of the format: the reader compares
 * the n-th filled line with the n-th rule and then passes the collected numbers to brokenRule(),
 * which returns the first fault as text or an empty string. That check leans on refusedValue() for
 * a line's value, which in turn leans on slicesAsWritten() for numbers too small to use. The
 * tables are built on first use and constant afterwards, so the checks share no changing state.
 */
#include "profiles/ProfileRules.h"

#include "engine/TextFormat.h"

#include <cmath>

namespace profiles {

namespace {

using K = LineKind;

// `size` demands a number above 0, while `least` refuses numbers that are not 0 but closer to it
// than that. For layer_height, 0 fails as not above 0, 0.005 fails as below 0.01, and 0.01 is
// taken. With the default `least` of 0 the second test cannot fail, because no magnitude is below
// 0.
ProfileLineRule number(const char* key, bool limits, double lo, double hi, bool size = false, double least = 0)
{
    return {key, limits, K::Double, lo, hi, size, least};
}

// The engine holds lengths in whole micrometres, truncated: anything shorter is 0.
constexpr double kMicrometre = 0.001;
// Layer heights, line widths and the nozzle: the smallest that slice as
// written. Below it the wall count divides by next to nothing and layer
// counts run into the hundreds of thousands.
constexpr double kFinest = 0.01;
// Thinner filament makes every extrusion length overflow the printer's figures.
constexpr double kThinnestFilament = 0.5;

// Leaves `size` off, so 0 stays a legal length wherever the range includes it. With the default
// `least`, a retraction_hop of 0 or 0.001 passes and 0.0004 is refused. The magnitude is what
// counts, so an overlap_dual of -0.0004 is refused as well.
ProfileLineRule length(const char* key, bool limits, double lo, double hi, double least = kMicrometre)
{
    return number(key, limits, lo, hi, false, least);
}

// The fraction is dropped before the bounds are tested, as it is when the cell is stored: a
// skirt_line_count of 1000.7 counts as 1000 and passes, 1001 does not.
ProfileLineRule integer(const char* key, bool limits, double lo, double hi)
{
    return {key, limits, K::Integer, lo, hi, false};
}

// Both ends are valid choices. The line carries a single number, as `limits` is false.
ProfileLineRule code(const char* key, int first, int last)
{
    return {key, false, K::Code, double(first), double(last), false};
}

// The two zeros are no range: brokenRule() and refusedValue() both pass over flags. Any finite
// number is accepted, and storeCell() turns 2 into true, whereas a two-way code such as wipe_tower
// refuses 2.
ProfileLineRule flag(const char* key)
{
    return {key, false, K::Flag, 0, 0, false};
}

// Hottest nozzle and bed any printer of the family can be asked for, with room to spare.
constexpr double kNozzleHottest = 300;
constexpr double kBedHottest = 150;
// Fastest move of any kind, mm/s.
constexpr double kFastest = 1000;

} // namespace

// The order here is the order of lines in the file, and the numbers are handed back by position
// without their keys. Inserting, removing or moving an entry therefore changes the format, and
// whatever picks groups by index has to follow. The reader compares the whole key, legend in
// brackets included, so rewording a legend makes files already written unreadable. A key must not
// contain a blank, since the reader splits lines at blanks.
const ProfileFileRules& sliceProfileRules()
{
    // Every bound in this table fits an int32_t, the widest being 1e9, so storeCell() can cast an
    // accepted value without overflow. Keep that in mind when widening a range.
    static const ProfileFileRules rules = {
        number("layer_height(mm):", true, 0, 2, true, kFinest),
        length("wall_thickness(mm):", true, 0, 50, kFinest),
        flag("retraction_enable(0=Disable,1=Enable):"),
        length("solid_layer_thickness(mm):", true, 0, 100),
        number("fill_density(%):", true, 0, 100),
        number("nozzle_size(mm):", true, 0, 3, true, kFinest),
        number("printer_speed(mm/s):", true, 0, kFastest, true),
        number("print_temperature:", true, 0, kNozzleHottest),
        number("print_temperature2(C):", false, 0, kNozzleHottest),
        number("print_temperature3(C):", false, 0, kNozzleHottest),
        number("print_temperature4(C):", false, 0, kNozzleHottest),
        number("print_temperature5(C):", false, 0, kNozzleHottest),
        number("print_bed_temperature(C):", true, 0, kBedHottest),
        code("support(0=None,1=Touching_buildplate,2=Everywhere):", 0, 2),
        code("platform_adhesion(0=None,1=Brim,2=Raft):", 0, 2),
        code("support_dual_extrusion(0=Both,1=First_extruder,2=Second_extruder):", 0, 2),
        code("wipe_tower(0=False,1=True):", 0, 1),
        number("wipe_tower_volume:", false, 0, 10000),
        code("ooze_shield(0=False,1=True):", 0, 1),
        number("filament_diameter(mm):", true, 0, 5, true, kThinnestFilament),
        length("filament_diameter2(mm):", false, 0, 5, kThinnestFilament),
        length("filament_diameter3(mm):", false, 0, 5, kThinnestFilament),
        length("filament_diameter4(mm):", false, 0, 5, kThinnestFilament),
        length("filament_diameter5(mm):", false, 0, 5, kThinnestFilament),
        number("filament_flow(%):", true, 0, 500),
        number("retraction_speed(mm/s):", true, 0, kFastest, true),
        length("retraction_amount(mm):", true, 0, 50),
        length("retraction_dual_amount(mm):", false, 0, 100),
        length("retraction_min_travle(mm):", true, 0, 1000),
        code("retraction_combing(0=Off,1=All,2=No_Skin):", 0, 2),
        length("retraction_minimal_extrusion(mm):", true, 0, 100),
        length("retraction_hop(mm):", true, 0, 50),
        length("layer0_thickness(mm):", true, 0, 2, kFinest),
        number("layer0_width_factor(%):", true, 0, 1000),
        length("object_sink(mm):", false, -10000, 10000),
        length("overlap_dual(mm):", false, -100, 100),
        number("travel_speed(mm/s):", true, 0, kFastest, true),
        number("bottom_layer_speed(mm/s):", true, 0, kFastest, true),
        number("infill_speed(mm/s):", true, 0, kFastest),
        number("solidarea_speed(mm/s):", true, 0, kFastest),
        number("inset0_speed(mm/s):", true, 0, kFastest),
        number("insetx_speed(mm/s):", true, 0, kFastest),
        number("cool_min_layer_time(sec):", true, 0, 3600),
        flag("fan_enabled(0=False,1=True):"),
        integer("skirt_line_count:", true, 0, 1000),
        length("skirt_gap(mm):", true, 0, 1000),
        length("skirt_minimal_length(mm):", true, 0, 100000),
        length("fan_full_height(mm):", true, 0, 10000),
        number("fan_speed_min(%):", true, 0, 100),
        number("fan_speed_max(%):", true, 0, 100),
        number("cool_min_feedrate(%):", true, 0, kFastest),
        flag("cool_head_lift(0=False,1=True):"),
        flag("solid_top(0=False,1=True):"),
        flag("solid_bottom(0=False,1=True):"),
        integer("infill_overlap(%):", true, 0, 100),
        // Codes 4 and 5 are the voxel infill, which only a profile file reaches.
        code("infill_pattern(0=Automatic,1=Grid,2=Lines,3=Concentric):", 0, 5),
        code("support_type(0=Grid,1=Line):", 0, 1),
        number("support_angle(deg):", true, 0, 90),
        integer("support_fill_rate(%):", true, 0, 100),
        length("support_xy_distance(mm):", true, 0, 100),
        length("support_z_distance(mm):", true, 0, 100),
        flag("spiralize(0=False,1=True):"),
        code("simple_mode(0=False,1=True):", 0, 1),
        integer("brim_line_count:", true, 0, 1000),
        length("raft_margin(mm):", true, 0, 1000),
        length("raft_line_spacing(mm):", true, 0, 100, kFinest),
        length("raft_base_thickness(mm):", true, 0, 10, kFinest),
        length("raft_base_linewidth(mm):", true, 0, 10, kFinest),
        length("raft_interface_thickness(mm):", true, 0, 10, kFinest),
        length("raft_interface_linewidth(mm):", true, 0, 10, kFinest),
        length("raft_airgap_all(mm):", true, 0, 10),
        length("raft_airgap(mm):", true, 0, 10),
        number("raft_surface_layers:", true, 0, 100),
        length("raft_surface_thickness(mm):", true, 0, 10, kFinest),
        length("raft_surface_linewidth(mm):", true, 0, 10, kFinest),
        flag("raft_inset(0=Disabled,1=Enabled):"),
        length("raft_inset_offset(0mm~1mm):", true, 0, 100),
        flag("raft_temperature_control(0=Disabled,1=Enabled):"),
        flag("raft_incline(0=Disabled,1=Enabled):"),
        flag("fix_horrible_union_all_type_a(0=False,1=True):"),
        flag("fix_horrible_union_all_type_b(0=False,1=True):"),
        flag("fix_horrible_use_open_bits(0=False,1=True):"),
        flag("fix_horrible_extensive_stitching(0=False,1=True):"),
        number("object_center_x(micrometer):", false, -1e9, 1e9),
        number("object_center_y(micrometer):", false, -1e9, 1e9),
        code("gcode_flavor(0=REPRAP,1=FWGCODE,2=MAKERBOT,3=BFB,4=MACH3,5=VOLUMATRIC):", 0, 5),
        code("extruder_amount(1~5):", 1, 5),
        code("filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):", 0, 4),
    };
    return rules;
}

// The three bed measures are spelled out because integer() has no way to set `size`. A width of
// 0.9 truncates to 0 and is refused as outside 1 to 2000. Extruder offsets may be negative, unlike
// the other lengths of a machine. As in the slice table, the order is the file's order.
const ProfileFileRules& machineFileRules()
{
    // A bed of no size draws as a line and places nothing; no printer of the
    // family comes near the upper bound.
    static const ProfileFileRules rules = {
        {"machine_width(mm):", false, K::Integer, 1, 2000, true},
        {"machine_depth(mm):", false, K::Integer, 1, 2000, true},
        {"machine_height(mm):", false, K::Integer, 1, 2000, true},
        number("steps_per_e(mm):", true, 0, 100000),
        integer("machine_shape:", false, -1000, 1000),
        flag("machine_center_is_zero(0=False,1=True):"),
        flag("has_heated_bed(0=False,1=True):"),
        flag("auto_center(0=False,1=True):"),
        integer("extruder_count:", false, 0, 16),
        length("extruder_offset_x1(mm):", false, -1000, 1000),
        length("extruder_offset_y1(mm):", false, -1000, 1000),
        length("extruder_offset_x2(mm):", false, -1000, 1000),
        length("extruder_offset_y2(mm):", false, -1000, 1000),
        length("extruder_offset_x3(mm):", false, -1000, 1000),
        length("extruder_offset_y3(mm):", false, -1000, 1000),
        length("extruder_offset_x4(mm):", false, -1000, 1000),
        length("extruder_offset_y4(mm):", false, -1000, 1000),
    };
    return rules;
}

// Makes a key fit for a message: "layer_height(mm):" becomes "layer_height(mm)", and the code key
// "support(0=None,...):" becomes "support".
std::string shownKey(const ProfileLineRule& rule)
{
    std::string key(rule.key);
    if (!key.empty() && key.back() == ':')
        key.pop_back();
    // Only codes lose their brackets, which list the choices; elsewhere the brackets hold a unit
    // that the reader of the message needs.
    if (rule.kind == K::Code) {
        const size_t choices = key.find('(');
        if (choices != std::string::npos)
            key.erase(choices);
    }
    return key;
}

// Walks the table twice, codes first and then ranges, and stops at the first fault. Both loops end
// at the shorter list, so missing lines go unnoticed here; readProfileGroups() compares the counts
// before calling.
std::string brokenRule(const ProfileFileRules& rules, const std::vector<ProfileLineNumbers>& groups)
{
    // Codes first: a file with a wrong choice is most likely not a profile at all.
    for (size_t i = 0; i < rules.size() && i < groups.size(); ++i) {
        const ProfileLineRule& rule = rules[i];
        // What the cell will hold: an integer truncated toward zero.
        const double v = std::trunc(groups[i].v);
        // A support code of 2.9 is tested as 2 and passes, while 3 is refused. The message prints
        // the number as it stands in the file.
        if (rule.kind == K::Code && (v < rule.lo || v > rule.hi))
            return engine::strprintf("%s %g is not one of the choices %g to %g", shownKey(rule).c_str(), groups[i].v,
                                     rule.lo, rule.hi);
    }
    for (size_t i = 0; i < rules.size() && i < groups.size(); ++i) {
        const ProfileLineRule& rule = rules[i];
        // Codes were settled by the first loop, and a flag has no range to break.
        if (rule.kind == K::Flag || rule.kind == K::Code)
            continue;
        const bool whole = rule.kind == K::Integer;
        // The reasons show the numbers as the file has them.
        std::string refused = refusedValue(rule, groups[i].v);
        if (!refused.empty())
            return refused;
        // Without limits on the line, lo and hi are only the reader's zero fill.
        if (!rule.limits)
            continue;
        const std::string key = shownKey(rule);
        // Truncated like the stored limits, so integer limits of 0.4 and 0.9 become 0 and 0 and
        // count as no limits below.
        const double lo = whole ? std::trunc(groups[i].lo) : groups[i].lo;
        const double hi = whole ? std::trunc(groups[i].hi) : groups[i].hi;
        // 0 and 0 is a line without limits, as a profile no file has filled writes it.
        if (lo == 0 && hi == 0)
            continue;
        // For limits in rising order the first two comparisons would do; the other two catch
        // reversed pairs. Under a rule of 0 to 100, 150 to 50 is reported here as outside, while
        // 80 to 20 falls through to the next test.
        if (lo < rule.lo || hi > rule.hi || lo > rule.hi || hi < rule.lo)
            return engine::strprintf("%s limits %g to %g lie outside %g to %g", key.c_str(), groups[i].lo,
                                     groups[i].hi, rule.lo, rule.hi);
        if (lo > hi)
            return engine::strprintf("%s limits %g to %g are reversed", key.c_str(), groups[i].lo, groups[i].hi);
        // A line that must be above 0 may not offer 0 as its minimum: printer_speed limits of 0 to
        // 200 are refused. The pair 0 and 0 has already left the loop.
        if (rule.size && lo <= 0)
            return engine::strprintf("%s lower limit %g is not above 0", key.c_str(), groups[i].lo);
        // The dialog takes whatever lies within the limits: none of it may be refused on reading back.
        if (lo != 0 && std::fabs(lo) < rule.least)
            return engine::strprintf("%s lower limit %g is below %g, the least the engine slices as written",
                                     key.c_str(), groups[i].lo, rule.least);
        // Reached with a lower limit of 0, for instance: wall_thickness limits of 0 to 0.005 fail
        // here against a least of 0.01.
        if (hi != 0 && std::fabs(hi) < rule.least)
            return engine::strprintf("%s upper limit %g is below %g, the least the engine slices as written",
                                     key.c_str(), groups[i].hi, rule.least);
    }
    return std::string();
}

// Tests one number by itself, without the limits written on its line. An empty result means it is
// accepted; otherwise the text names the key and the number as given, before truncation.
std::string refusedValue(const ProfileLineRule& rule, double value)
{
    // Empty here means not judged, not in range: a caller that needs a code checked must go
    // through brokenRule().
    if (rule.kind == K::Flag || rule.kind == K::Code)
        return std::string();
    const double v = rule.kind == K::Integer ? std::trunc(value) : value;
    const std::string key = shownKey(rule);
    // Written as a negated "inside" test so that a NaN, for which each comparison is false, is
    // refused too.
    if (!(v >= rule.lo && v <= rule.hi))
        return engine::strprintf("%s %g lies outside %g to %g", key.c_str(), value, rule.lo, rule.hi);
    // Comes before the test for too small numbers so that a 0 gets its own wording.
    if (rule.size && v <= 0)
        return engine::strprintf("%s %g is not above 0", key.c_str(), value);
    if (!slicesAsWritten(rule, v))
        return engine::strprintf("%s %g is below %g, the least the engine slices as written", key.c_str(), value,
                                 rule.least);
    return std::string();
}

// The bare yes or no behind refusedValue(). It looks at neither the range nor the kind, so an
// integer has to be truncated by the caller first.
bool slicesAsWritten(const ProfileLineRule& rule, double v)
{
    if (rule.size && !(v > 0))
        return false;
    // Exactly 0 passes for lines that allow it, and a number equal to `least` passes too: with
    // 0.001, both 0 and 0.001 are fine and 0.0009 is not.
    return v == 0 || !(std::fabs(v) < rule.least);
}

} // namespace profiles
