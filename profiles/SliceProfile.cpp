/*
 * Keeps a slicing profile's cells in step with its text file through one table that ties each cell
 * to a built-in value and a file line. Construction fills the cells from the table; reading and
 * saving walk the same table in file order, so both agree on which line belongs to which cell. A
 * read goes through readProfileFile, which stores either into the defaults or into the current
 * values depending on a flag. The takeDefault methods then act on cells already filled. The table
 * and the order derived from it are built once and shared by all profiles.
 */
#include "profiles/SliceProfile.h"

#include "engine/TextFormat.h"
#include "profiles/ProfileFileReader.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using CellRef = std::variant<ProfileDataD SliceProfile::*, ProfileDataI SliceProfile::*, ProfileDataB SliceProfile::*>;

// The cell is a pointer to member, not an address, so one static table serves every SliceProfile;
// it needs an object (this->*m) to reach a value. The built-in is a double even for integer and
// flag cells, and storeCell takes it in that form.
struct CellRow {
    CellRef cell;
    double builtIn;
    int fileLine;    // 0: the cell travels in no file; its rule in the file's rules otherwise
};

// Equals the number of rows with a nonzero file line: 97 cells less the 9 marked 0 (the
// preretract, overmove and seam weight cells). The line numbers must cover 1 to 88, each once.
constexpr int kFileLines = 88;

// Every cell in declaration order with its built-in default and its file line.
const std::array<CellRow, 97>& cellTable()
{
    using S = SliceProfile;
    // The size must match the rows: too many do not compile, but too few leave trailing rows with
    // a null member pointer that every loop over the table would follow.
    static const std::array<CellRow, 97> table = {{
        {&S::layer_height, 0.2, 1},
        {&S::wall_thickness, 0.8, 2},
        {&S::retraction_enable, 1, 3},
        {&S::solid_layer_thickness, 0.6, 4},
        {&S::fill_density, 15, 5},
        {&S::nozzle_size, 0.4, 6},
        {&S::printer_speed, 50, 7},
        {&S::print_temperature, 210, 8},
        {&S::print_temperature2, 0, 9},
        {&S::print_temperature3, 0, 10},
        {&S::print_temperature4, 0, 11},
        {&S::print_temperature5, 0, 12},
        {&S::print_bed_temperature, 0, 13},
        {&S::filament_material, 0, 88},
        {&S::support, 0, 14},
        {&S::platform_adhesion, 2, 15},
        {&S::support_dual_extrusion, 1, 16},
        {&S::wipe_tower, 0, 17},
        {&S::wipe_tower_volume, 15, 18},
        {&S::ooze_shield, 0, 19},
        {&S::filament_diameter, 1.75, 20},
        {&S::filament_diameter2, 0, 21},
        {&S::filament_diameter3, 0, 22},
        {&S::filament_diameter4, 0, 23},
        {&S::filament_diameter5, 0, 24},
        {&S::filament_flow, 100, 25},
        {&S::retraction_speed, 120, 26},
        {&S::retraction_amount, 6, 27},
        {&S::retraction_dual_amount, 16.5, 28},
        {&S::retraction_min_travle, 1.5, 29},
        {&S::retraction_combing, 1, 30},
        {&S::retraction_minimal_extrusion, 0.02, 31},
        {&S::retraction_hop, 0, 32},
        {&S::preretract0_length, 0, 0},
        {&S::preretract0_filament_length, 0, 0},
        {&S::overmove0_length, 0, 0},
        {&S::preretractx_length, 0, 0},
        {&S::preretractx_filament_length, 0, 0},
        {&S::overmovex_length, 0, 0},
        {&S::seam_angle_weight1, 0, 0},
        {&S::seam_angle_weight2, 0, 0},
        {&S::seam_distance_weight, 0, 0},
        {&S::layer0_thickness, 0.6, 33},
        {&S::layer0_width_factor, 100, 34},
        {&S::object_sink, 0, 35},
        {&S::overlap_dual, 0.15, 36},
        {&S::travel_speed, 150, 37},
        {&S::bottom_layer_speed, 10, 38},
        {&S::infill_speed, 0, 39},
        {&S::solidarea_speed, 0, 40},
        {&S::inset0_speed, 0, 41},
        {&S::insetx_speed, 0, 42},
        {&S::cool_min_layer_time, 5, 43},
        {&S::fan_enabled, 1, 44},
        {&S::skirt_line_count, 1, 45},
        {&S::skirt_gap, 3, 46},
        {&S::skirt_minimal_length, 150, 47},
        {&S::fan_full_height, 0.6, 48},
        {&S::fan_speed_min, 100, 49},
        {&S::fan_speed_max, 100, 50},
        {&S::cool_min_feedrate, 10, 51},
        {&S::cool_head_lift, 0, 52},
        {&S::solid_top, 1, 53},
        {&S::solid_bottom, 1, 54},
        {&S::infill_overlap, 15, 55},
        {&S::infill_pattern, 0, 56},
        {&S::support_type, 0, 57},
        {&S::support_angle, 50, 58},
        {&S::support_fill_rate, 15, 59},
        {&S::support_xy_distance, 0.7, 60},
        {&S::support_z_distance, 0.15, 61},
        {&S::spiralize, 0, 62},
        {&S::simple_mode, 0, 63},
        {&S::brim_line_count, 20, 64},
        {&S::raft_margin, 4, 65},
        {&S::raft_line_spacing, 2, 66},
        {&S::raft_base_thickness, 0.3, 67},
        {&S::raft_base_linewidth, 1, 68},
        {&S::raft_interface_thickness, 0.27, 69},
        {&S::raft_interface_linewidth, 0.4, 70},
        {&S::raft_airgap_all, 0, 71},
        {&S::raft_airgap, 0.3, 72},
        {&S::raft_surface_layers, 2, 73},
        {&S::raft_surface_thickness, 0.14, 74},
        {&S::raft_surface_linewidth, 0.4, 75},
        {&S::raft_inset, 1, 76},
        {&S::raft_inset_offset, 0.5, 77},
        {&S::raft_temperature_control, 1, 78},
        {&S::raft_incline, 1, 79},
        {&S::fix_horrible_union_all_type_a, 0, 80},
        {&S::fix_horrible_union_all_type_b, 0, 81},
        {&S::fix_horrible_use_open_bits, 0, 82},
        {&S::fix_horrible_extensive_stitching, 0, 83},
        {&S::object_center_x, 0, 84},
        {&S::object_center_y, 0, 85},
        {&S::gcode_flavor, 0, 86},
        {&S::extruder_amount, 1, 87},
    }};
    return table;
}

// The rule of a cell's file line; only for a cell that has one.
const profiles::ProfileLineRule& ruleOf(const CellRow& row)
{
    return profiles::sliceProfileRules()[static_cast<size_t>(row.fileLine - 1)];
}

// The cells with a file line, in file order.
const std::array<const CellRow*, kFileLines>& fileOrder()
{
    // Built on first use, so the agreement check below runs at the first read or save, not when a
    // profile is constructed.
    static const std::array<const CellRow*, kFileLines> order = [] {
        // Starts as null pointers; a line number no row claims would stay null and be dereferenced
        // by the read and save loops.
        std::array<const CellRow*, kFileLines> o{};
        for (const CellRow& row : cellTable()) {
            if (row.fileLine == 0)
                continue;
            o[static_cast<size_t>(row.fileLine - 1)] = &row;
            // The file's rules and the cells must agree on what a line holds.
            const profiles::LineKind kind = ruleOf(row).kind;
            // An integer cell accepts two kinds of line, Integer and Code; double and flag cells
            // accept exactly one.
            const bool agrees = std::visit(
                [kind](auto m) {
                    using Cell = std::decay_t<decltype(std::declval<SliceProfile>().*m)>;
                    if constexpr (std::is_same_v<Cell, ProfileDataD>)
                        return kind == profiles::LineKind::Double;
                    else if constexpr (std::is_same_v<Cell, ProfileDataI>)
                        return kind == profiles::LineKind::Integer || kind == profiles::LineKind::Code;
                    else
                        return kind == profiles::LineKind::Flag;
                },
                row.cell);
            if (!agrees) {
                std::fprintf(stderr, "profile line %d: the cell and its rule differ\n", row.fileLine);
                // A mismatch is a programming error in the tables, not bad user input, so the
                // program stops before a value goes into a cell of the wrong type.
                std::abort();
            }
        }
        return o;
    }();
    return order;
}


} // namespace

SliceProfile::SliceProfile()
{
    SetProfileDataDefault();
}

// Uses the table's values alone and reads no file, so it cannot fail; the overload taking a path
// fills the defaults from a file instead.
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

// Touches just these seven cells; the rest of the profile keeps its current values, unlike
// SetSliceProfileFromDefaultAll, which goes through the whole table.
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

// Reads like LoadSliceProfile but with the flag that directs values into the defaults. The path
// must not be null, as it is printed and made into a string.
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

// Nothing is stored until the whole file has been read with status Ok, so a failed read leaves the
// profile as it was.
bool SliceProfile::readProfileFile(const char* path, bool intoDefaults, std::string* reason)
{
    const profiles::ProfileReadResult read = profiles::readProfileGroupsTelling(
        path, profiles::sliceProfileRules(), std::string(path) + " Default profile", reason);
    if (read.status != profiles::ProfileReadStatus::Ok)
        return false;

    for (size_t i = 0; i < fileOrder().size(); ++i) {
        const CellRow& row = *fileOrder()[i];
        const profiles::ProfileLineNumbers& n = read.groups[i];
        std::visit(
            [&](auto m) {
                profiles::storeCell(this->*m, n.v, intoDefaults);
                // Limits are stored the same way in both modes. A cell whose rule has none keeps
                // the limits it had.
                if (ruleOf(row).limits)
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
    // Each line is the rule's key, a space, the value and, where the rule asks for them, the
    // limits. The conditions mirror those in readProfileFile; change both together or saved files
    // stop matching what a read expects.
    for (const CellRow* row : fileOrder()) {
        out += ruleOf(*row).key;
        out += ' ';
        std::visit(
            [&](auto m) {
                profiles::appendValue(out, this->*m);
                if (ruleOf(*row).limits)
                    profiles::appendLimits(out, this->*m);
            },
            row->cell);
        out += '\n';
    }
    return profiles::writeFileAtomically("SaveSliceProfile", path, out);
}

const profiles::ProfileLineRule* SliceProfile::fileRuleOf(const void* cell) const
{
    for (const CellRow& row : cellTable()) {
        const void* own = std::visit([this](auto m) -> const void* { return &(this->*m); }, row.cell);
        if (own == cell)
            return row.fileLine > 0 ? &ruleOf(row) : nullptr;
    }
    return nullptr;
}
