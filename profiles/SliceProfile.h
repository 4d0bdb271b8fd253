#pragma once
// The user's slicing profile: 97 value cells, read and written directly by the
// dialogs, the conversion and the profile files.
#include "profiles/ProfileData.h"

#include <string>

namespace profiles {
struct ProfileLineRule;
}

class SliceProfile {
public:
    SliceProfile();
    ~SliceProfile() = default;

    // Built-in defaults into every defaultValue; values and limits untouched.
    void SetProfileDataDefault();
    void SetSliceProfileFromDefault(ProfileDataB* cell) { takeDefault(*cell); }
    void SetSliceProfileFromDefault(ProfileDataD* cell) { takeDefault(*cell); }
    void SetSliceProfileFromDefault(ProfileDataI* cell) { takeDefault(*cell); }
    void SetSliceProfileFromDefaultAll();
    // The cells a material change resets: temperatures, first layer speed and raft fit.
    void ResetToDefaultvalueByMaterial();
    void SetSliceProfileMode();

    // Profile file: the file's numbers go into the defaults and limits. False when
    // the file cannot be opened or breaks the rules of a profile file (every
    // line with its key, in order, each number within its rule; see
    // profiles/ProfileRules.h); the profile is then unchanged and `reason` says why.
    bool SetProfileDataDefault(const char* path, std::string* reason = nullptr);
    // Profile file: the file's numbers go into the values and limits; false as above.
    bool LoadSliceProfile(const char* path, std::string* reason = nullptr);
    // Writes values and limits through a temporary file; false when it could not be written.
    bool SaveSliceProfile(const char* path);
    // The rule of the file line that carries `cell`, one of this profile's own
    // cells; null for a cell that travels in no file.
    const profiles::ProfileLineRule* fileRuleOf(const void* cell) const;

    ProfileDataD layer_height;
    ProfileDataD wall_thickness;
    ProfileDataB retraction_enable;
    ProfileDataD solid_layer_thickness;
    ProfileDataD fill_density;
    ProfileDataD nozzle_size;
    ProfileDataD printer_speed;
    ProfileDataD print_temperature;
    ProfileDataD print_temperature2;
    ProfileDataD print_temperature3;
    ProfileDataD print_temperature4;
    ProfileDataD print_temperature5;
    ProfileDataD print_bed_temperature;
    ProfileDataI filament_material;
    ProfileDataI support;
    ProfileDataI platform_adhesion;
    ProfileDataI support_dual_extrusion;
    ProfileDataI wipe_tower;
    ProfileDataD wipe_tower_volume;
    ProfileDataI ooze_shield;
    ProfileDataD filament_diameter;
    ProfileDataD filament_diameter2;
    ProfileDataD filament_diameter3;
    ProfileDataD filament_diameter4;
    ProfileDataD filament_diameter5;
    ProfileDataD filament_flow;
    ProfileDataD retraction_speed;
    ProfileDataD retraction_amount;
    ProfileDataD retraction_dual_amount;
    ProfileDataD retraction_min_travle;
    ProfileDataI retraction_combing;
    ProfileDataD retraction_minimal_extrusion;
    ProfileDataD retraction_hop;
    ProfileDataD preretract0_length;
    ProfileDataD preretract0_filament_length;
    ProfileDataD overmove0_length;
    ProfileDataD preretractx_length;
    ProfileDataD preretractx_filament_length;
    ProfileDataD overmovex_length;
    ProfileDataI seam_angle_weight1;
    ProfileDataI seam_angle_weight2;
    ProfileDataI seam_distance_weight;
    ProfileDataD layer0_thickness;
    ProfileDataD layer0_width_factor;
    ProfileDataD object_sink;
    ProfileDataD overlap_dual;
    ProfileDataD travel_speed;
    ProfileDataD bottom_layer_speed;
    ProfileDataD infill_speed;
    ProfileDataD solidarea_speed;
    ProfileDataD inset0_speed;
    ProfileDataD insetx_speed;
    ProfileDataD cool_min_layer_time;
    ProfileDataB fan_enabled;
    ProfileDataI skirt_line_count;
    ProfileDataD skirt_gap;
    ProfileDataD skirt_minimal_length;
    ProfileDataD fan_full_height;
    ProfileDataD fan_speed_min;
    ProfileDataD fan_speed_max;
    ProfileDataD cool_min_feedrate;
    ProfileDataB cool_head_lift;
    ProfileDataB solid_top;
    ProfileDataB solid_bottom;
    ProfileDataI infill_overlap;
    ProfileDataI infill_pattern;
    ProfileDataI support_type;
    ProfileDataD support_angle;
    ProfileDataI support_fill_rate;
    ProfileDataD support_xy_distance;
    ProfileDataD support_z_distance;
    ProfileDataB spiralize;
    ProfileDataI simple_mode;
    ProfileDataI brim_line_count;
    ProfileDataD raft_margin;
    ProfileDataD raft_line_spacing;
    ProfileDataD raft_base_thickness;
    ProfileDataD raft_base_linewidth;
    ProfileDataD raft_interface_thickness;
    ProfileDataD raft_interface_linewidth;
    ProfileDataD raft_airgap_all;
    ProfileDataD raft_airgap;
    ProfileDataD raft_surface_layers;
    ProfileDataD raft_surface_thickness;
    ProfileDataD raft_surface_linewidth;
    ProfileDataB raft_inset;
    ProfileDataD raft_inset_offset;
    ProfileDataB raft_temperature_control;
    ProfileDataB raft_incline;
    ProfileDataB fix_horrible_union_all_type_a;
    ProfileDataB fix_horrible_union_all_type_b;
    ProfileDataB fix_horrible_use_open_bits;
    ProfileDataB fix_horrible_extensive_stitching;
    ProfileDataD object_center_x;
    ProfileDataD object_center_y;
    ProfileDataI gcode_flavor;
    ProfileDataI extruder_amount;

private:
    bool readProfileFile(const char* path, bool intoDefaults, std::string* reason);
};
