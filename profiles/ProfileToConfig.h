#pragma once
// Turns the slicing and machine profiles into the engine settings record and
// builds the start/end G-code, thumbnail and e-mail header blocks.
#include <QString>
#include <string>

class ConfigSettings;
class MachineProfile;
class SliceProfile;

class ProfileToConfig {
public:
    // Overwrites the fields of `config` the profiles decide; never fails.
    void ConvertToConfig(SliceProfile* profile, MachineProfile* machine, ConfigSettings* config);
    double CalculateEdgeWidth(SliceProfile* profile);
    int CalculateLineCount(SliceProfile* profile);
    int CalculateSolidLayerCount(SliceProfile* profile);
    int MinimalExtruderCount(SliceProfile* profile);
    void RaftSettingReset(ConfigSettings* config);

    // Rebuilds imageText, emailText, startCode and endCode of `config` and the
    // machine's two heating blocks; zeroes the bed temperature on a printer
    // without heated bed.
    void GenerateStartEndCode(SliceProfile* profile, MachineProfile* machine, ConfigSettings* config);
    std::string GenerateStartTemperatureCode(SliceProfile* profile, MachineProfile* machine);
    std::string GenerateStartTemperatureCode2(SliceProfile* profile, MachineProfile* machine);
    std::string GenerateZoffsetCode(SliceProfile* profile, MachineProfile* machine);

    std::string GenerateImageText(const char* path);
    std::string GenerateEmailAddress(QString addresses);
    std::string GenerateEmailCount(int count);

    // Diagnostics nothing in the program calls: a print summary and a settings dump.
    void GenerateSlicingResult(double printTime, double filament, double supportFilament);
    bool ExportConfigSettingValue(ConfigSettings* config, const char* path);

    std::string printTimeText;
    std::string filamentText;
    std::string supportFilamentText;
};
