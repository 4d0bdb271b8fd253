#pragma once
// The printer model in use: build volume, E steps, options, extruder offsets,
// the model code and the start/end G-code texts.
#include "profiles/ProfileData.h"

#include <QString>
#include <string>

class MachineProfile {
public:
    MachineProfile() = default;
    ~MachineProfile() = default;

    // Machine settings file into the defaults (and steps_per_e's limits). False
    // when the file cannot be opened or is refused (not every line with its key,
    // in order, or a bed size not above 0 and at most 2000 mm); nothing changes
    // then and `reason` says why.
    bool SetMachineDataDefault(const char* path, std::string* reason = nullptr);
    // Machine settings file into the values (and steps_per_e's limits); false as above.
    bool LoadMachineProfile(const char* path, std::string* reason = nullptr);
    // Built-in defaults into the defaults only.
    void SetMachineDataDefault();
    void SetMachineProfileFromDefault(ProfileDataB* cell) { takeDefault(*cell); }
    void SetMachineProfileFromDefault(ProfileDataD* cell) { takeDefault(*cell); }
    void SetMachineProfileFromDefault(ProfileDataI* cell) { takeDefault(*cell); }
    void SetMachineProfileFromDefaultAll();
    // Writes the values through a temporary file; false when it could not be written.
    bool SaveMachineProfile(const char* path);
    // Start/end code file into startCode and endCode (both emptied first). False
    // when the file cannot be opened or its first line lacks the start tag.
    bool LoadStartEndDefaultCode(const char* path);

    ProfileDataD steps_per_e;
    ProfileDataI machine_width;
    ProfileDataI machine_depth;
    ProfileDataI machine_height;
    ProfileDataI machine_shape;
    ProfileDataB machine_center_is_zero;
    ProfileDataB has_heated_bed;
    ProfileDataB auto_center;
    ProfileDataI extruder_count;
    ProfileDataD extruder_offset_x1;
    ProfileDataD extruder_offset_y1;
    ProfileDataD extruder_offset_x2;
    ProfileDataD extruder_offset_y2;
    ProfileDataD extruder_offset_x3;
    ProfileDataD extruder_offset_y3;
    ProfileDataD extruder_offset_x4;
    ProfileDataD extruder_offset_y4;
    QString model;
    std::string startTemperatureCode;
    std::string startTemperatureCode2;
    std::string startCode;
    std::string endCode;

private:
    bool readMachineFile(const char* path, bool intoDefaults, std::string* reason);
};
