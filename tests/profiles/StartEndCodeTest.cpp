/*
 * Checks the start and end code text that ProfileToConfig::GenerateStartEndCode builds from a
 * SliceProfile and a MachineProfile and stores in a ConfigSettings. The small cases fill both
 * profiles by hand through plaOnKV520, change a few values and compare the whole text, so a lost
 * tab or blank line fails. The later cases load the profile files of real models and run
 * ConvertToConfig on the same config before the code is generated. The order under test is heating
 * without a wait, the machine's own start code, the waiting block, homing with a first move, and
 * the Z offset. The generator also writes back into both profiles, which is why the tests build
 * fresh ones or account for the change.
 */
#include "profiles/ProfileToConfig.h"

#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// PLA at 210 on a 60 degree bed, no raft temperature control, no raft, on a KV520.
void plaOnKV520(SliceProfile& p, MachineProfile& m)
{
    // The defaults are applied first so that the explicit values below are the ones left standing.
    p.SetSliceProfileFromDefaultAll();
    p.filament_material.value = 0;
    p.print_temperature.value = 210;
    p.print_bed_temperature.value = 60;
    p.raft_temperature_control.value = false;
    // In these tests 0 is a skirt, 1 a brim and 2 a raft.
    p.platform_adhesion.value = 0;
    m.SetMachineDataDefault();
    m.SetMachineProfileFromDefaultAll();
    m.model = "KV520";
    // Short code of its own is enough to show where the generator places it: between the two
    // heating blocks.
    m.startCode = "G21\nG90\n";
    m.endCode = "M104 S0\nM84\n";
}

TEST(StartEndCode, GoldenPlaOnKV520)
{
    // Drops the settings stored under this name on the computer running the test, so that values
    // left by an earlier run cannot influence the generated text.
    QSettings("Tarven", "PLOVA Vorezov").clear();
    SliceProfile profile;
    MachineProfile machine;
    plaOnKV520(profile, machine);
    ConfigSettings config;
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &config);

    // M104 and M140 only set the targets, so nozzle and bed warm together while the machine's own
    // code runs. M109 and M190 then wait for the same targets, 210 and 60, before the head is
    // homed.
    EXPECT_EQ(config.startCode,
              "\n\n"
              "M104 S210\t\t;Heat up the nozzle without waiting\n"
              "M140 S60\t\t;Heat up the bed without waiting\n"
              "\n"
              "G21\nG90\n"
              "M109 S210\t\t;Heat up the nozzle\n"
              "M190 S60\t\t;Heat up the bed\n"
              "\n"
              "G28\t;Home\n"
              "G0 F9000 Z3.000\n"
              "\n"
              "M206 X0.0 Y0.0 Z-0.15\t\t;Offset z direction\n"
              "\n");
    EXPECT_EQ(config.endCode, "\nM104 S0\nM84\n");
    // The two heating blocks are also kept in the machine profile, each with its closing blank
    // line. ShippedProfilesOfEveryModelAndMaterial relies on this to find the second block.
    EXPECT_EQ(machine.startTemperatureCode,
              "M104 S210\t\t;Heat up the nozzle without waiting\nM140 S60\t\t;Heat up the bed without waiting\n\n");
    EXPECT_EQ(machine.startTemperatureCode2, "M109 S210\t\t;Heat up the nozzle\nM190 S60\t\t;Heat up the bed\n\n");
    EXPECT_EQ(config.emailText, "\n;EMAIL_CHECKCOUNT: [0]\n");

    // Each call rebuilds everything from nothing.
    machine.endCode.clear();
    // The same config and machine are used again on purpose: text appended to the first result
    // would show here. With no end code in the machine only the leading newline remains.
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &config);
    EXPECT_EQ(config.endCode, "\n");
    // Equal first and last positions mean that the command occurs no more than once, so the second
    // call did not add its block to the first one.
    EXPECT_EQ(config.startCode.find("M104 S210"), config.startCode.rfind("M104 S210"));
}

// One row of the Heating suite: the inputs that replace the plaOnKV520 values, followed by the
// expected pieces of the start code. Rows are filled by position, so a new field belongs at the
// end with a default, as baseThickness has, or the existing rows shift.
struct HeatCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* name;
    // The rows use 0 for PLA, 1 for ABS, 2 for wood, 3 for PETG, 4 for HIPS, and 7 as a value that
    // belongs to no known material.
    int material;
    double temperature;
    bool raftControl;
    int adhesion;
    double interfaceThickness;   // raft interface layer; 0 means no raft is written
    const char* model;
    bool heatedBed;
    const char* block1;          // the two lines without their comments, "nozzle|bed"
    const char* block2;          // the waiting block: "nozzle|bed", or "-|bed" for the raft-controlled one
    // Carries its own line end; the test adds the blank line that follows.
    const char* firstMove;
    const char* zOffset;         // "none", "-0.15", "-0.2" or "" (no block)
    double baseThickness = 0.3;  // raft base layer; 0 means no raft is written either
};

class Heating : public ::testing::TestWithParam<HeatCase> {};

// Expected text of the block that starts both heaters without waiting. The blank line at its end
// belongs to the block, so the machine's own code can be joined on directly.
std::string block1(const std::string& nozzle, const std::string& bed)
{
    return "M104 S" + nozzle + "\t\t;Heat up the nozzle without waiting\nM140 S" + bed + "\t\t;Heat up the bed without waiting\n\n";
}

std::string block2(const std::string& nozzle, const std::string& bed)
{
    // A dash means that the raft controls the nozzle temperature: a remark takes the place of
    // M109, while the bed is still waited for.
    if (nozzle == "-")
        return ";Not applied M109 code by raft-temperature-control function\nM190 S" + bed + "\t\t;Heat up the bed\n\n";
    return "M109 S" + nozzle + "\t\t;Heat up the nozzle\nM190 S" + bed + "\t\t;Heat up the bed\n\n";
}

// Expected offset block for one row. "none" gives a remark instead of the command, while an empty
// value leaves out the blank line too, so nothing at all is added.
std::string zBlock(const std::string& z)
{
    if (z == "none")
        return ";Not applied Z offset function\n\n";
    if (z.empty())
        return "";
    return "M206 X0.0 Y0.0 Z" + z + "\t\t;Offset z direction\n\n";
}

// Cuts at the first bar: "240|60" has it at index 3 and gives "240" and "60". The bar is required,
// because without one npos + 1 wraps to 0 and both halves become the whole text.
std::pair<std::string, std::string> split(const char* pair)
{
    const std::string s = pair;
    const size_t bar = s.find('|');
    return {s.substr(0, bar), s.substr(bar + 1)};
}

TEST_P(Heating, BuildsTheBlocks)
{
    const HeatCase& c = GetParam();
    SliceProfile profile;
    MachineProfile machine;
    plaOnKV520(profile, machine);
    profile.filament_material.value = c.material;
    profile.print_temperature.value = c.temperature;
    profile.raft_temperature_control.value = c.raftControl;
    profile.platform_adhesion.value = c.adhesion;
    profile.raft_interface_thickness.value = c.interfaceThickness;
    // Raft heating needs adhesion 2, the switch and a real thickness in both layers, so the rows
    // vary each of these separately.
    profile.raft_base_thickness.value = c.baseThickness;
    machine.model = c.model;
    machine.has_heated_bed.value = c.heatedBed;
    ConfigSettings config;
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &config);

    // The two nozzle values are kept apart because they can differ: HotWithoutControl starts
    // heating to 260 but waits for 250.
    const auto [n1, b1] = split(c.block1);
    const auto [n2, b2] = split(c.block2);
    const std::string expected = "\n\n" + block1(n1, b1) + machine.startCode + block2(n2, b2) + "G28\t;Home\n" + c.firstMove
        + "\n" + zBlock(c.zOffset);
    EXPECT_EQ(config.startCode, expected);
    // Without a heated bed the generator sets the bed temperature in the profile itself to 0,
    // replacing the 60 from plaOnKV520. A profile used again afterwards carries that 0.
    EXPECT_EQ(profile.print_bed_temperature.value, c.heatedBed ? 60 : 0);
}

// Under raft control PLA and wood rise by 30 (210 to 240, 200 to 230) and ABS and HIPS by 20 (225
// to 245, 220 to 240), with a cap of 250: ABS at 235 would reach 255 and gets 250. The offset
// follows the material and the chosen adhesion, not the layers: PLA with adhesion 2 keeps "none"
// even when a zero thickness means that no raft is written. KV521 and KV522 use the lower first
// move, and their PLA offset is -0.2 instead of -0.15.
INSTANTIATE_TEST_SUITE_P(
    Cases, Heating,
    ::testing::Values(
        HeatCase{"PlaRaftControlled", 0, 210, true, 2, 0.27, "KV520", true, "240|60", "-|60", "G0 F9000 Z3.000\n", "none"},
        // A brim or skirt has no raft to warm: the switch alone must not raise the nozzle without a wait.
        HeatCase{"PlaBrimIgnoresRaftControl", 0, 210, true, 1, 0.27, "KV520", true, "210|60", "210|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"PlaSkirtIgnoresRaftControl", 0, 210, true, 0, 0.27, "KV520", true, "210|60", "210|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"RaftWithoutInterfaceIsNoRaft", 0, 210, true, 2, 0, "KV520", true, "210|60", "210|60", "G0 F9000 Z3.000\n", "none"},
        HeatCase{"RaftWithoutBaseIsNoRaft", 0, 210, true, 2, 0.27, "KV520", true, "210|60", "210|60", "G0 F9000 Z3.000\n", "none", 0},
        // Under a micrometre the raft writer sees no base layer at all.
        HeatCase{"RaftBaseBelowAMicrometre", 1, 225, true, 2, 0.27, "KV520", true, "225|60", "225|60", "G0 F9000 Z3.000\n", "-0.15", 0.0009},
        HeatCase{"AbsCappedAt250", 1, 235, true, 2, 0.27, "KV520", true, "250|60", "-|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"AbsRaisedBy20", 1, 225, true, 2, 0.27, "KV520", true, "245|60", "-|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"HotWithoutControl", 1, 260, false, 2, 0.27, "KV520", true, "260|60", "250|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"WoodRaft", 2, 200, true, 2, 0.27, "KV520", true, "230|60", "-|60", "G0 F9000 Z3.000\n", "none"},
        HeatCase{"WoodNoRaft", 2, 200, false, 0, 0.27, "KV520", true, "200|60", "200|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"PetgRaft", 3, 240, true, 2, 0.27, "KV630", true, "250|60", "-|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"HipsRaft", 4, 220, true, 2, 0.27, "KV410", true, "240|60", "-|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"NoHeatedBed", 0, 210, false, 0, 0.27, "KV521", false, "210|0", "210|0", "G0 F9000 Z0.2\n", "-0.2"},
        HeatCase{"KV522NoRaft", 0, 210, false, 1, 0.27, "KV522", false, "210|0", "210|0", "G0 F9000 Z0.2\n", "-0.2"},
        HeatCase{"KV521Raft", 0, 210, true, 2, 0.27, "KV521", false, "240|0", "-|0", "G0 F9000 Z0.2\n", "none"},
        HeatCase{"NoModel", 0, 210, false, 0, 0.27, "", true, "210|60", "210|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"RoundsToWholeDegrees", 0, 215.7, false, 0, 0.27, "KV520", true, "216|60", "216|60", "G0 F9000 Z3.000\n", "-0.15"},
        HeatCase{"UnknownMaterial", 7, 240, true, 2, 0.27, "KV520", true, "250|60", "-|60", "G0 F9000 Z3.000\n", ""}),
    [](const ::testing::TestParamInfo<HeatCase>& info) { return std::string(info.param.name); });

// A printer cannot read "nan" or "inf" as a number, so such temperatures have to come out as whole
// numbers.
TEST(StartEndCode, NonFiniteTemperaturesNeverReachTheFile)
{
    SliceProfile profile;
    MachineProfile machine;
    plaOnKV520(profile, machine);
    profile.print_temperature.value = std::numeric_limits<double>::quiet_NaN();
    profile.print_bed_temperature.value = std::numeric_limits<double>::infinity();
    ConfigSettings config;
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &config);
    // The search covers the whole start code, remarks included, and prints the text when it fails.
    EXPECT_EQ(config.startCode.find("nan"), std::string::npos) << config.startCode;
    EXPECT_EQ(config.startCode.find("inf"), std::string::npos) << config.startCode;
    // NaN becomes 0 and infinity becomes 2147483647, the largest 32-bit signed integer. The tab
    // after each number makes the match cover the complete value.
    EXPECT_NE(config.startCode.find("M104 S0\t"), std::string::npos);
    EXPECT_NE(config.startCode.find("M140 S2147483647\t"), std::string::npos);
}

// Golden start and end code from the shipped files of a model, the profile's
// material file copied into the values and then the adhesion and raft switch set.
struct GoldenCase {
    const char* name;
    // Names both the folder below profile/ and the machine model, so it has to match a folder
    // exactly.
    const char* model;
    // Used as the last part of the settings file's name: "PLA" reads
    // profile_setting_value_PLA.ini.
    const char* material;
    int adhesion;
    bool raftControl;
    const char* start;
    const char* end;
};

// A fixture of its own, because a parameterised fixture has a single parameter type and Heating
// already takes HeatCase.
class ShippedGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ShippedGolden, WritesTheExactText)
{
    const GoldenCase& c = GetParam();
    QSettings("Tarven", "PLOVA Vorezov").clear();
    const QString folder = PathFinder::PathInApplicationOwnDirectory(QString("profile/") + c.model + "/");
    MachineProfile machine;
    machine.model = c.model;
    // A file that fails to load ends the case here, since comparing text built from missing data
    // would only hide the cause.
    ASSERT_TRUE(machine.LoadStartEndDefaultCode((folder + "profile_start_end_code.ini").toUtf8().constData()));
    ASSERT_TRUE(machine.SetMachineDataDefault((folder + "machine_setting_value.ini").toUtf8().constData()));
    // Runs after the machine's settings file has been read, so that the values taken over are
    // those of this model.
    machine.SetMachineProfileFromDefaultAll();
    SliceProfile profile;
    ASSERT_TRUE(profile.SetProfileDataDefault(
        (folder + "profile_setting_value_" + c.material + ".ini").toUtf8().constData()));
    profile.SetSliceProfileFromDefaultAll();
    // Set after the defaults have been copied into the values; done earlier, the copy would
    // overwrite both choices.
    profile.platform_adhesion.value = c.adhesion;
    profile.raft_temperature_control.value = c.raftControl;

    ConfigSettings config;
    ProfileToConfig conv;
    // Both steps share one converter and one config, in this order. The hand-filled cases above
    // skip the conversion, so this also shows that the text comes out right after it.
    conv.ConvertToConfig(&profile, &machine, &config);
    conv.GenerateStartEndCode(&profile, &machine, &config);
    EXPECT_EQ(config.startCode, c.start);
    EXPECT_EQ(config.endCode, c.end);
}

// These macros expand to string literals that the compiler joins with their neighbours, so they
// take literals as arguments, not variables. The text must equal the start code in the model's
// file down to the tabs; the KV521 row uses it as well.
#define KV520_OWN_START                                                                                                \
    "G21\t\t;metric values\n"                                                                                          \
    "G90\t\t;absolute positioning\n"                                                                                   \
    "M82\t\t;extruder in absolute mode\n"                                                                              \
    "M107\t\t;start with the fan off\n"                                                                                \
    "G92 E0\t\t;zero the extruded length\n"
// The order matters to the printer: after G91 the Z5 lifts the head by 5 from wherever the print
// ended, G90 restores absolute positions, and the motors go off last because parking still needs
// them.
#define KV_OWN_END_TAIL                                                                                                \
    "M107\t\t;fan off\n"                                                                                               \
    "G91\t\t;relative positioning\n"                                                                                   \
    "G1 E-1 F300\t;release the nozzle pressure\n"                                                                       \
    "G1 Z5 F600\t;lift the nozzle off the print\n"                                                                      \
    "G90\t\t;absolute positioning\n"                                                                                   \
    "G28 X0 Y0\t;park the head\n"                                                                                       \
    "M84\t\t;motors off\n"
// The first newline comes from the generator and the rest is the machine's own end code. KV521_END
// has no M140 line, as that model has no heated bed to turn off.
#define KV520_END "\nM104 S0\t\t;nozzle heater off\nM140 S0\t\t;bed heater off\n" KV_OWN_END_TAIL
#define KV521_END "\nM104 S0\t\t;nozzle heater off\n" KV_OWN_END_TAIL

// The literal pieces of the expected texts.
#define HEAT(nozzle, bed)                                                                                              \
    "M104 S" nozzle "\t\t;Heat up the nozzle without waiting\nM140 S" bed "\t\t;Heat up the bed without waiting\n\n"
#define WAIT(nozzle, bed) "M109 S" nozzle "\t\t;Heat up the nozzle\nM190 S" bed "\t\t;Heat up the bed\n\n"
#define RAFT_WAIT(bed) ";Not applied M109 code by raft-temperature-control function\nM190 S" bed "\t\t;Heat up the bed\n\n"
// Covers homing and the first move together with the blank line after them, so OFFSET or NO_OFFSET
// can follow directly.
#define HOME(z) "G28\t;Home\nG0 F9000 Z" z "\n\n"
#define OFFSET(z) "M206 X0.0 Y0.0 Z" z "\t\t;Offset z direction\n\n"
#define NO_OFFSET ";Not applied Z offset function\n\n"

// The two PLA raft rows differ only in the switch: it changes the heating from 210 with a wait to
// 240 without one, while both omit the offset. The PETG row has the switch set but only a skirt,
// so it stays at 235.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedGolden,
    ::testing::Values(
        // PLA at 210 on a 60 degree bed, no raft: the line-by-line example.
        GoldenCase{"Kv520PlaSkirt", "KV520", "PLA", 0, false,
                   "\n\n" HEAT("210", "60") KV520_OWN_START WAIT("210", "60") HOME("3.000") OFFSET("-0.15"), KV520_END},
        GoldenCase{"Kv520PlaRaftControlled", "KV520", "PLA", 2, true,
                   "\n\n" HEAT("240", "60") KV520_OWN_START RAFT_WAIT("60") HOME("3.000") NO_OFFSET, KV520_END},
        GoldenCase{"Kv520PlaRaftUncontrolled", "KV520", "PLA", 2, false,
                   "\n\n" HEAT("210", "60") KV520_OWN_START WAIT("210", "60") HOME("3.000") NO_OFFSET, KV520_END},
        // A brim leaves the switch without effect: the nozzle is heated and waited for at 210.
        GoldenCase{"Kv520PlaBrimSwitchSet", "KV520", "PLA", 1, true,
                   "\n\n" HEAT("210", "60") KV520_OWN_START WAIT("210", "60") HOME("3.000") OFFSET("-0.15"), KV520_END},
        // ABS at 240 under raft control: raised by 20 and capped at 250; its offset stays with a raft.
        GoldenCase{"Kv520AbsRaftControlled", "KV520", "ABS", 2, true,
                   "\n\n" HEAT("250", "100") KV520_OWN_START RAFT_WAIT("100") HOME("3.000") OFFSET("-0.15"), KV520_END},
        GoldenCase{"Kv520PetgSkirtSwitchSet", "KV520", "PETG", 0, true,
                   "\n\n" HEAT("235", "80") KV520_OWN_START WAIT("235", "80") HOME("3.000") OFFSET("-0.15"), KV520_END},
        // No heated bed, the low first move and the deeper PLA offset of the KV521 family.
        GoldenCase{"Kv521PlaSkirt", "KV521", "PLA", 0, false,
                   "\n\n" HEAT("210", "0") KV520_OWN_START WAIT("210", "0") HOME("0.2") OFFSET("-0.2"), KV521_END}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Every shipped model and material: the machine's own code sits between the two
// heating blocks and the end code follows a newline.
TEST(StartEndCode, ShippedProfilesOfEveryModelAndMaterial)
{
    for (const char* model : {"KV410", "KV520", "KV521", "KV522", "KV630"}) {
        const QString folder = PathFinder::PathInApplicationOwnDirectory(QString("profile/") + model + "/");
        MachineProfile machine;
        // One machine serves all five materials of its model, so each call also has to replace the
        // heating blocks left in it by the material before.
        machine.model = model;
        ASSERT_TRUE(machine.LoadStartEndDefaultCode((folder + "profile_start_end_code.ini").toUtf8().constData()));
        ASSERT_TRUE(machine.SetMachineDataDefault((folder + "machine_setting_value.ini").toUtf8().constData()));
        machine.SetMachineProfileFromDefaultAll();
        for (const char* material : {"PLA", "ABS", "WOOD", "PETG", "HIPS"}) {
            SCOPED_TRACE(std::string(model) + " " + material);
            // A fresh profile for each material, because the generator can change the bed
            // temperature in the one it is given.
            SliceProfile profile;
            ASSERT_TRUE(profile.SetProfileDataDefault((folder + "profile_setting_value_" + material + ".ini").toUtf8().constData()));
            profile.SetSliceProfileFromDefaultAll();
            ConfigSettings config;
            ProfileToConfig conv;
            conv.ConvertToConfig(&profile, &machine, &config);
            conv.GenerateStartEndCode(&profile, &machine, &config);

            const std::string& s = config.startCode;
            // An empty own code would be found at 0 and then fail the order check below, so a
            // model without start code does not pass unnoticed.
            const size_t own = s.find(machine.startCode);
            ASSERT_NE(own, std::string::npos);
            // Index 2 is directly behind the two leading newlines, so nothing else may come before
            // the heating.
            EXPECT_EQ(s.find("M104 S"), 2u);
            EXPECT_LT(s.find("M104 S"), own);
            // Compares at the exact end of the machine's own code: the waiting block has to follow
            // without a gap.
            EXPECT_EQ(s.compare(own + machine.startCode.size(), machine.startTemperatureCode2.size(), machine.startTemperatureCode2), 0);
            EXPECT_NE(s.find("G28\t;Home\n"), std::string::npos);
            EXPECT_EQ(config.endCode, "\n" + machine.endCode);
            // The bed command is written with 0 for these machines rather than left out.
            if (!machine.has_heated_bed.value) {
                EXPECT_NE(s.find("M190 S0\t"), std::string::npos);
            }
            // The nozzle is heated to the print temperature with a wait unless a raft warms it.
            const bool raftWarms = config.raftTemperatureControl && config.raftBaseThickness > 0
                && config.raftInterfaceThickness > 0 && profile.platform_adhesion.value == 2;
            // Tests both directions at once: the wait must be there without a warming raft and
            // absent with one. The machine's own code is searched too, so an M109 S in it would
            // count.
            EXPECT_EQ(s.find("M109 S") != std::string::npos, !raftWarms);
        }
    }
}

} // namespace
