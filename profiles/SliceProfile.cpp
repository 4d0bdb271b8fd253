#include "profiles/SliceProfile.h"

#include "engine/TextFormat.h"
#include "profiles/ProfileFileReader.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using CellRef = std::variant<ProfileDataD SliceProfile::*, ProfileDataI SliceProfile::*, ProfileDataB SliceProfile::*>;

struct CellRow {
    CellRef cell;
    double builtIn;
    int fileLine;    // 0: the cell travels in no file
    bool limits;     // the file line carries min and max
    const char* key;
};

constexpr int kFileLines = 88;

// Every cell in declaration order with its built-in default and its file line.
const std::array<CellRow, 97>& cellTable()
{
    using S = SliceProfile;
    static const std::array<CellRow, 97> table = {{
        {&S::layer_height, 0.2, 1, true, "layer_height(mm):"},
        {&S::wall_thickness, 0.8, 2, true, "wall_thickness(mm):"},
        {&S::retraction_enable, 1, 3, false, "retraction_enable(0=Disable,1=Enable):"},
        {&S::solid_layer_thickness, 0.6, 4, true, "solid_layer_thickness(mm):"},
        {&S::fill_density, 15, 5, true, "fill_density(%):"},
        {&S::nozzle_size, 0.4, 6, true, "nozzle_size(mm):"},
        {&S::printer_speed, 50, 7, true, "printer_speed(mm/s):"},
        {&S::print_temperature, 210, 8, true, "print_temperature:"},
        {&S::print_temperature2, 0, 9, false, "print_temperature2(C):"},
        {&S::print_temperature3, 0, 10, false, "print_temperature3(C):"},
        {&S::print_temperature4, 0, 11, false, "print_temperature4(C):"},
        {&S::print_temperature5, 0, 12, false, "print_temperature5(C):"},
        {&S::print_bed_temperature, 0, 13, true, "print_bed_temperature(C):"},
        {&S::filament_material, 0, 88, false, "filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):"},
        {&S::support, 0, 14, false, "support(0=None,1=Touching_buildplate,2=Everywhere):"},
        {&S::platform_adhesion, 2, 15, false, "platform_adhesion(0=None,1=Brim,2=Raft):"},
        {&S::support_dual_extrusion, 1, 16, false, "support_dual_extrusion(0=Both,1=First_extruder,2=Second_extruder):"},
        {&S::wipe_tower, 0, 17, false, "wipe_tower(0=False,1=True):"},
        {&S::wipe_tower_volume, 15, 18, false, "wipe_tower_volume:"},
        {&S::ooze_shield, 0, 19, false, "ooze_shield(0=False,1=True):"},
        {&S::filament_diameter, 1.75, 20, true, "filament_diameter(mm):"},
        {&S::filament_diameter2, 0, 21, false, "filament_diameter2(mm):"},
        {&S::filament_diameter3, 0, 22, false, "filament_diameter3(mm):"},
        {&S::filament_diameter4, 0, 23, false, "filament_diameter4(mm):"},
        {&S::filament_diameter5, 0, 24, false, "filament_diameter5(mm):"},
        {&S::filament_flow, 100, 25, true, "filament_flow(%):"},
        {&S::retraction_speed, 120, 26, true, "retraction_speed(mm/s):"},
        {&S::retraction_amount, 6, 27, true, "retraction_amount(mm):"},
        {&S::retraction_dual_amount, 16.5, 28, false, "retraction_dual_amount(mm):"},
        {&S::retraction_min_travle, 1.5, 29, true, "retraction_min_travle(mm):"},
        {&S::retraction_combing, 1, 30, false, "retraction_combing(0=Off,1=All,2=No_Skin):"},
        {&S::retraction_minimal_extrusion, 0.02, 31, true, "retraction_minimal_extrusion(mm):"},
        {&S::retraction_hop, 0, 32, true, "retraction_hop(mm):"},
        {&S::preretract0_length, 0, 0, false, nullptr},
        {&S::preretract0_filament_length, 0, 0, false, nullptr},
        {&S::overmove0_length, 0, 0, false, nullptr},
        {&S::preretractx_length, 0, 0, false, nullptr},
        {&S::preretractx_filament_length, 0, 0, false, nullptr},
        {&S::overmovex_length, 0, 0, false, nullptr},
        {&S::seam_angle_weight1, 0, 0, false, nullptr},
        {&S::seam_angle_weight2, 0, 0, false, nullptr},
        {&S::seam_distance_weight, 0, 0, false, nullptr},
        {&S::layer0_thickness, 0.6, 33, true, "layer0_thickness(mm):"},
        {&S::layer0_width_factor, 100, 34, true, "layer0_width_factor(%):"},
        {&S::object_sink, 0, 35, false, "object_sink(mm):"},
        {&S::overlap_dual, 0.15, 36, false, "overlap_dual(mm):"},
        {&S::travel_speed, 150, 37, true, "travel_speed(mm/s):"},
        {&S::bottom_layer_speed, 10, 38, true, "bottom_layer_speed(mm/s):"},
        {&S::infill_speed, 0, 39, true, "infill_speed(mm/s):"},
        {&S::solidarea_speed, 0, 40, true, "solidarea_speed(mm/s):"},
        {&S::inset0_speed, 0, 41, true, "inset0_speed(mm/s):"},
        {&S::insetx_speed, 0, 42, true, "insetx_speed(mm/s):"},
        {&S::cool_min_layer_time, 5, 43, true, "cool_min_layer_time(sec):"},
        {&S::fan_enabled, 1, 44, false, "fan_enabled(0=False,1=True):"},
        {&S::skirt_line_count, 1, 45, true, "skirt_line_count:"},
        {&S::skirt_gap, 3, 46, true, "skirt_gap(mm):"},
        {&S::skirt_minimal_length, 150, 47, true, "skirt_minimal_length(mm):"},
        {&S::fan_full_height, 0.6, 48, true, "fan_full_height(mm):"},
        {&S::fan_speed_min, 100, 49, true, "fan_speed_min(%):"},
        {&S::fan_speed_max, 100, 50, true, "fan_speed_max(%):"},
        {&S::cool_min_feedrate, 10, 51, true, "cool_min_feedrate(%):"},
        {&S::cool_head_lift, 0, 52, false, "cool_head_lift(0=False,1=True):"},
        {&S::solid_top, 1, 53, false, "solid_top(0=False,1=True):"},
        {&S::solid_bottom, 1, 54, false, "solid_bottom(0=False,1=True):"},
        {&S::infill_overlap, 15, 55, true, "infill_overlap(%):"},
        {&S::infill_pattern, 0, 56, false, "infill_pattern(0=Automatic,1=Grid,2=Lines,3=Concentric):"},
        {&S::support_type, 0, 57, false, "support_type(0=Grid,1=Line):"},
        {&S::support_angle, 50, 58, true, "support_angle(deg):"},
        {&S::support_fill_rate, 15, 59, true, "support_fill_rate(%):"},
        {&S::support_xy_distance, 0.7, 60, true, "support_xy_distance(mm):"},
        {&S::support_z_distance, 0.15, 61, true, "support_z_distance(mm):"},
        {&S::spiralize, 0, 62, false, "spiralize(0=False,1=True):"},
        {&S::simple_mode, 0, 63, false, "simple_mode(0=False,1=True):"},
        {&S::brim_line_count, 20, 64, true, "brim_line_count:"},
        {&S::raft_margin, 4, 65, true, "raft_margin(mm):"},
        {&S::raft_line_spacing, 2, 66, true, "raft_line_spacing(mm):"},
        {&S::raft_base_thickness, 0.3, 67, true, "raft_base_thickness(mm):"},
        {&S::raft_base_linewidth, 1, 68, true, "raft_base_linewidth(mm):"},
        {&S::raft_interface_thickness, 0.27, 69, true, "raft_interface_thickness(mm):"},
        {&S::raft_interface_linewidth, 0.4, 70, true, "raft_interface_linewidth(mm):"},
        {&S::raft_airgap_all, 0, 71, true, "raft_airgap_all(mm):"},
        {&S::raft_airgap, 0.3, 72, true, "raft_airgap(mm):"},
        {&S::raft_surface_layers, 2, 73, true, "raft_surface_layers:"},
        {&S::raft_surface_thickness, 0.14, 74, true, "raft_surface_thickness(mm):"},
        {&S::raft_surface_linewidth, 0.4, 75, true, "raft_surface_linewidth(mm):"},
        {&S::raft_inset, 1, 76, false, "raft_inset(0=Disabled,1=Enabled):"},
        {&S::raft_inset_offset, 0.5, 77, true, "raft_inset_offset(0mm~1mm):"},
        {&S::raft_temperature_control, 1, 78, false, "raft_temperature_control(0=Disabled,1=Enabled):"},
        {&S::raft_incline, 1, 79, false, "raft_incline(0=Disabled,1=Enabled):"},
        {&S::fix_horrible_union_all_type_a, 0, 80, false, "fix_horrible_union_all_type_a(0=False,1=True):"},
        {&S::fix_horrible_union_all_type_b, 0, 81, false, "fix_horrible_union_all_type_b(0=False,1=True):"},
        {&S::fix_horrible_use_open_bits, 0, 82, false, "fix_horrible_use_open_bits(0=False,1=True):"},
        {&S::fix_horrible_extensive_stitching, 0, 83, false, "fix_horrible_extensive_stitching(0=False,1=True):"},
        {&S::object_center_x, 0, 84, false, "object_center_x(micrometer):"},
        {&S::object_center_y, 0, 85, false, "object_center_y(micrometer):"},
        {&S::gcode_flavor, 0, 86, false, "gcode_flavor(0=REPRAP,1=FWGCODE,2=MAKERBOT,3=BFB,4=MACH3,5=VOLUMATRIC):"},
        {&S::extruder_amount, 1, 87, false, "extruder_amount(1~5):"},
    }};
    return table;
}

// The cells with a file line, in file order.
const std::array<const CellRow*, kFileLines>& fileOrder()
{
    static const std::array<const CellRow*, kFileLines> order = [] {
        std::array<const CellRow*, kFileLines> o{};
        for (const CellRow& row : cellTable())
            if (row.fileLine > 0)
                o[static_cast<size_t>(row.fileLine - 1)] = &row;
        return o;
    }();
    return order;
}

const std::vector<profiles::ProfileLineRule>& lineRules()
{
    static const std::vector<profiles::ProfileLineRule> rules = [] {
        std::vector<profiles::ProfileLineRule> v;
        for (const CellRow* row : fileOrder())
            v.push_back({row->key, row->limits});
        return v;
    }();
    return rules;
}

// The coded cells and the choices their keys list.
struct Choice {
    ProfileDataI SliceProfile::*cell;
    int32_t lo;
    int32_t hi;
    const char* key;
};

const std::array<Choice, 12>& choices()
{
    using S = SliceProfile;
    static const std::array<Choice, 12> table = {{
        {&S::support, 0, 2, "support"},
        {&S::platform_adhesion, 0, 2, "platform_adhesion"},
        {&S::support_dual_extrusion, 0, 2, "support_dual_extrusion"},
        {&S::wipe_tower, 0, 1, "wipe_tower"},
        {&S::ooze_shield, 0, 1, "ooze_shield"},
        {&S::retraction_combing, 0, 2, "retraction_combing"},
        {&S::infill_pattern, 0, 3, "infill_pattern"},
        {&S::support_type, 0, 1, "support_type"},
        {&S::simple_mode, 0, 1, "simple_mode"},
        {&S::gcode_flavor, 0, 5, "gcode_flavor"},
        {&S::extruder_amount, 1, 5, "extruder_amount"},
        {&S::filament_material, 0, 4, "filament_material"},
    }};
    return table;
}

// A key as a reason shows it: without its closing ":".
std::string keyName(const char* key)
{
    std::string name(key);
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return name;
}

template <typename Cell>
std::string cellOutside(const char* key, const Cell& cell, const Cell& shipped)
{
    if constexpr (std::is_same_v<Cell, ProfileDataB>) {
        return std::string();
    } else {
        const double lo = shipped.min, hi = shipped.max;
        if (cell.value < lo || cell.value > hi)
            return engine::strprintf("%s %g lies outside %g to %g", keyName(key).c_str(),
                                     static_cast<double>(cell.value), lo, hi);
        // Limits wider than the shipped ones would let the dialogs take such values later.
        if (cell.min < lo || cell.max > hi || cell.min > cell.max)
            return engine::strprintf("%s limits %g to %g lie outside %g to %g", keyName(key).c_str(),
                                     static_cast<double>(cell.min), static_cast<double>(cell.max), lo, hi);
        return std::string();
    }
}

} // namespace

SliceProfile::SliceProfile()
{
    SetProfileDataDefault();
}

void SliceProfile::SetProfileDataDefault()
{
    for (const CellRow& row : cellTable())
        std::visit([&](auto m) { profiles::storeCell(this->*m, row.builtIn, true); }, row.cell);
}

void SliceProfile::SetSliceProfileFromDefaultAll()
{
    std::printf("SetSliceProfileFromDefaultAll()\n");
    std::fflush(stdout);
    for (const CellRow& row : cellTable())
        std::visit([&](auto m) { takeDefault(this->*m); }, row.cell);
}

void SliceProfile::ResetToDefaultvalueByMaterial()
{
    takeDefault(print_temperature);
    takeDefault(print_bed_temperature);
    takeDefault(bottom_layer_speed);
    takeDefault(raft_margin);
    takeDefault(raft_base_linewidth);
    takeDefault(raft_airgap);
    takeDefault(raft_airgap_all);
}

void SliceProfile::SetSliceProfileMode()
{
}

bool SliceProfile::SetProfileDataDefault(const char* path, std::string* reason)
{
    std::printf("filePath:%s\n", path);
    std::fflush(stdout);
    return readProfileFile(path, true, reason);
}

bool SliceProfile::LoadSliceProfile(const char* path, std::string* reason)
{
    return readProfileFile(path, false, reason);
}

std::string SliceProfile::outsideLimitsOf(const SliceProfile& shipped) const
{
    for (const Choice& c : choices()) {
        const int32_t v = (this->*c.cell).value;
        if (v < c.lo || v > c.hi)
            return engine::strprintf("%s %d is not one of the choices %d to %d", c.key, v, c.lo, c.hi);
    }
    for (const CellRow* row : fileOrder()) {
        if (!row->limits)
            continue;
        std::string why = std::visit([&](auto m) { return cellOutside(row->key, this->*m, shipped.*m); }, row->cell);
        if (!why.empty())
            return why;
    }
    return std::string();
}

bool SliceProfile::readProfileFile(const char* path, bool intoDefaults, std::string* reason)
{
    profiles::ProfileReadResult read = profiles::readProfileGroups(QString::fromUtf8(path), lineRules());
    // Refuse the whole file before touching a cell: a number no integer cell
    // can hold would otherwise be undefined on conversion.
    for (size_t i = 0; read.status == profiles::ProfileReadStatus::Ok && i < fileOrder().size(); ++i) {
        const CellRow& row = *fileOrder()[i];
        const profiles::ProfileLineNumbers& n = read.groups[i];
        if (std::holds_alternative<ProfileDataI SliceProfile::*>(row.cell)
            && (!profiles::fitsInt32(n.v) || (row.limits && (!profiles::fitsInt32(n.lo) || !profiles::fitsInt32(n.hi))))) {
            read.status = profiles::ProfileReadStatus::Corrupt;
            read.reason = engine::strprintf("line %zu: number out of range for \"%s\"", i + 1, row.key);
        }
    }
    if (read.status != profiles::ProfileReadStatus::Ok) {
        if (read.status == profiles::ProfileReadStatus::Corrupt)
            std::fprintf(stderr, "%s: refused: %s\n", path, read.reason.c_str());
        if (reason)
            *reason = read.reason;
        std::printf("%s Default profile loading failure!!\n\n", path);
        std::fflush(stdout);
        return false;
    }
    std::printf("%s Default profile loading complete!!\n\n", path);
    std::fflush(stdout);

    for (size_t i = 0; i < fileOrder().size(); ++i) {
        const CellRow& row = *fileOrder()[i];
        const profiles::ProfileLineNumbers& n = read.groups[i];
        std::visit(
            [&](auto m) {
                profiles::storeCell(this->*m, n.v, intoDefaults);
                if (row.limits)
                    profiles::storeLimits(this->*m, n.lo, n.hi);
            },
            row.cell);
    }
    // Cells without a file line are reset by every read so nothing stale feeds the engine.
    for (const CellRow& row : cellTable())
        if (row.fileLine == 0)
            std::visit([&](auto m) { profiles::storeCell(this->*m, 0, intoDefaults); }, row.cell);
    return true;
}

bool SliceProfile::SaveSliceProfile(const char* path)
{
    std::string out;
    out.reserve(6000);
    for (const CellRow* row : fileOrder()) {
        out += row->key;
        out += ' ';
        std::visit(
            [&](auto m) {
                profiles::appendValue(out, this->*m);
                if (row->limits)
                    profiles::appendLimits(out, this->*m);
            },
            row->cell);
        out += '\n';
    }
    return profiles::writeFileAtomically("SaveSliceProfile", path, out);
}
