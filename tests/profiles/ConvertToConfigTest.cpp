/*
 * Checks how a print profile and a machine profile are turned into the engine's integer settings,
 * where lengths are micrometres and fractions are cut off. A table of cases starts from one base
 * profile, changes a few values, converts and compares the fields named in the case. A second test
 * calls the wall and layer formulas directly in millimetres. The last group loads the shipped
 * profile files and checks the result against the same formulas and some plain limits. In all of
 * them the defaults have to be loaded before the values are set from them, and changes come after
 * that.
 */
#include "profiles/ProfileToConfig.h"

#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace {

// The ends of the engine's integer range, where results too large or too small must stop. They
// also serve as extreme machine sizes.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A field by its key, plus the key-less fields under their member names.
int32_t field(const ConfigSettings& c, const std::string& key)
{
    // These names are matched first, as the fields can't be looked up in the index. The flag comes
    // back as 0 or 1.
    if (key == "machineWidth")
        return c.machineWidth;
    if (key == "machineDepth")
        return c.machineDepth;
    if (key == "machineHeight")
        return c.machineHeight;
    if (key == "machineCenterIsZero")
        return c.machineCenterIsZero;
    if (key == "seamWeights[0]")
        return c.seamWeights[0];
    if (key == "seamWeights[2]")
        return c.seamWeights[2];
    // The index pairs a key with a pointer to the field, so the value is read through the pointer.
    // It is a linear search, which is fine for a test.
    for (const SettingIndexEntry& e : c.settingIndex)
        if (key == e.key)
            return *e.field;
    // The failure has to be raised explicitly: with the returned 0 alone, a misspelt key whose
    // expected value is 0 would pass.
    ADD_FAILURE() << "no field " << key;
    return 0;
}

// The profile of the documented examples: 0.2 mm layers, 0.8 mm walls, a 0.4 mm nozzle.
void baseProfile(SliceProfile& p, MachineProfile& m)
{
    // The values are first reset from the defaults and then changed, since the reset would undo
    // changes made before it. A first layer thickness of 0 means "as the other layers", so the
    // base gives 200 for both.
    p.SetSliceProfileFromDefaultAll();
    p.layer0_thickness.value = 0;
    p.fill_density.value = 20;
    p.solid_layer_thickness.value = 0.8;
    p.platform_adhesion.value = 0;
    // The machine's defaults come first, then its values are taken from them.
    m.SetMachineDataDefault();
    m.SetMachineProfileFromDefaultAll();
}

// One row of the table. `name` becomes part of the test's name, so it must be unique and made of
// letters and digits. `setup` may also write into the settings beforehand, which shows whether a
// conversion clears or keeps an old value. Fields missing from `expected` aren't compared.
struct ConvertCase {
    const char* name;
    std::function<void(SliceProfile&, MachineProfile&, ConfigSettings&)> setup;
    std::map<std::string, int32_t> expected;
};

class Conversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Conversion, WritesTheDerivedFields)
{
    const ConvertCase& c = GetParam();
    SliceProfile profile;
    MachineProfile machine;
    ConfigSettings config;
    baseProfile(profile, machine);
    c.setup(profile, machine, config);
    // Copied after the case's changes, so it holds the exact input of the conversion.
    const SliceProfile before = profile;

    ProfileToConfig().ConvertToConfig(&profile, &machine, &config);
    for (const auto& [key, value] : c.expected)
        EXPECT_EQ(field(config, key), value) << key;
    // NaN doesn't equal itself, and one case puts NaN in the layer height. Two NaNs therefore
    // count as unchanged here.
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(profile.layer_height.value, before.layer_height.value)) << "the profile is left as it was";
    EXPECT_TRUE(same(profile.print_bed_temperature.value, before.print_bed_temperature.value));
}

// For cases that test the base profile as it is.
auto none = [](SliceProfile&, MachineProfile&, ConfigSettings&) {};

// In the base case 0.8 mm walls make two lines of 400, 0.8 mm of solid thickness over 0.2 mm
// layers makes 4 skins, and 20 percent infill spaces the lines at 400 * 100 / 20 = 2000. Among the
// walls, 1.2 mm makes three lines of 399 and not 400, because 1.2 / 3 lies just under 0.4 in
// floating point and the fraction is cut. A wall of 0.65 mm becomes two lines of 325, and one of
// 0.3 mm, thinner than the nozzle, a single line of its own width.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(
        ConvertCase{"Documented", none,
                    {{"layerThickness", 200}, {"initialLayerThickness", 200}, {"extrusionWidth", 400}, {"insetCount", 2},
                     {"upSkinCount", 4}, {"downSkinCount", 4}, {"sparseInfillLineDistance", 2000},
                     {"layer0extrusionWidth", 400}, {"initialSpeedupLayers", 4}, {"filamentDiameter", 1750},
                     {"print_temperature", 210}, {"retractionAmount", 6000}, {"retractionWithComb", 0}}},
        ConvertCase{"FirstLayerOwnThickness", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // The first layer's width is a percentage of the normal line: 150 percent
                        // of 400 is 600.
                        p.layer0_thickness.value = 0.3; p.layer0_width_factor.value = 150; },
                    {{"initialLayerThickness", 300}, {"layer0extrusionWidth", 600}}},
        ConvertCase{"SolidInfill", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // At 100 percent the infill lines lie one line width apart, 400. The skin
                        // counts become 10000 even though top and bottom are switched off, so full
                        // density overrides both switches.
                        p.fill_density.value = 100; p.solid_top.value = false; p.solid_bottom.value = false; },
                    {{"sparseInfillLineDistance", 400}, {"upSkinCount", 10000}, {"downSkinCount", 10000}}},
        ConvertCase{"NoInfill", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.fill_density.value = 0; },
                    {{"sparseInfillLineDistance", -1}}},
        ConvertCase{"Wall12", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wall_thickness.value = 1.2; },
                    {{"extrusionWidth", 399}, {"insetCount", 3}}},
        ConvertCase{"Wall10", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wall_thickness.value = 1.0; },
                    {{"extrusionWidth", 500}, {"insetCount", 2}}},
        ConvertCase{"Wall065", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wall_thickness.value = 0.65; },
                    {{"extrusionWidth", 325}, {"insetCount", 2}}},
        ConvertCase{"Wall03", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wall_thickness.value = 0.3; },
                    {{"extrusionWidth", 300}, {"insetCount", 1}}},
        ConvertCase{"SimpleMode", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // Simple mode draws the whole 1.2 mm wall as one line and asks for no
                        // insets.
                        p.simple_mode.value = 1; p.wall_thickness.value = 1.2; },
                    {{"extrusionWidth", 1200}, {"insetCount", 0}, {"simpleMode", 1}}},
        ConvertCase{"SolidLayersRoundUp", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // 0.9 mm over 0.2 mm layers is 4.5, and a part layer counts whole, so 5.
                        // The top is switched off and gets 0 whatever the thickness.
                        p.solid_layer_thickness.value = 0.9; p.solid_top.value = false; },
                    {{"downSkinCount", 5}, {"upSkinCount", 0}}},
        ConvertCase{"SpeedFallbacks", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // A speed of 0 means "use the print speed", here 55.9 cut to 55. The test
                        // for 0 is made before cutting: 0.5 isn't 0, so it doesn't fall back and
                        // ends up as 0 itself.
                        p.printer_speed.value = 55.9; p.infill_speed.value = 0; p.inset0_speed.value = 0.5;
                        p.insetx_speed.value = 30; p.solidarea_speed.value = 0; },
                    {{"printSpeed", 55}, {"infillSpeed", 55}, {"inset0Speed", 0}, {"insetXSpeed", 30}, {"skinSpeed", 55}}},
        ConvertCase{"NoSupport", none, {{"supportAngle", -1}, {"supportEverywhere", 0}, {"supportExtruder", 0}}},
        ConvertCase{"SupportEverywhere", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // Support value 2 sets the everywhere flag as well as the angle, and the
                        // angle loses its fraction. With support off the angle is -1, which
                        // differs from a real angle of 0.
                        p.support.value = 2; p.support_angle.value = 50.7; },
                    {{"supportAngle", 50}, {"supportEverywhere", 1}, {"supportLineDistance", 2666}}},
        ConvertCase{"SecondExtruderMissing", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // The second extruder is asked for on a machine with one, so the result is
                        // -1 and not an index that doesn't exist.
                        p.support.value = 1; p.support_dual_extrusion.value = 2; p.extruder_amount.value = 1; },
                    {{"supportExtruder", -1}}},
        ConvertCase{"SecondExtruderSupport", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // Extruders are counted from 0 in the engine, so choice 2 becomes index 1
                        // once two extruders are present.
                        p.support.value = 1; p.support_dual_extrusion.value = 2; p.extruder_amount.value = 2; },
                    {{"supportExtruder", 1}}},
        ConvertCase{"SupportRateZero", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.support_fill_rate.value = 0; },
                    {{"supportLineDistance", -1}}},
        ConvertCase{"MillimetresTruncate", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // 1.005 * 1000 is slightly below 1005 in floating point, and cutting gives
                        // 1004. Rounding instead would change existing results. Switching
                        // retraction off is expressed as an amount of 0.
                        p.object_sink.value = 1.005; p.support_xy_distance.value = 1.005; p.retraction_enable.value = false; },
                    {{"objectSink", 1004}, {"supportXYDistance", 1004}, {"retractionAmount", 0}}},
        ConvertCase{"NegativeSink", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.object_sink.value = -2; },
                    {{"objectSink", 0}}},
        ConvertCase{"FanLayer", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // Layer 0 ends at 0.3 mm and layer 1 at 0.5 mm, so layer 1 is the first to
                        // reach the full fan height.
                        p.fan_full_height.value = 0.5; p.layer0_thickness.value = 0.3; },
                    {{"fanFullOnLayerNr", 1}}},
        ConvertCase{"FanAtZero", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.fan_full_height.value = 0; },
                    {{"fanFullOnLayerNr", 0}}},
        ConvertCase{"FanOff", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.fan_enabled.value = false; },
                    {{"fanSpeedMin", 0}, {"fanSpeedMax", 0}}},
        ConvertCase{"Brim", [](SliceProfile& p, MachineProfile&, ConfigSettings& c) {
                        // The seeded values show which fields a brim touches: the old raft margin
                        // of 5 is cleared, while the minimum skirt length and the raft temperature
                        // flag keep what they held.
                        p.platform_adhesion.value = 1; c.skirtMinLength = 777; c.raftTemperatureControl = 1; c.raftMargin = 5; },
                    {{"skirtDistance", 0}, {"skirtLineCount", 20}, {"skirtMinLength", 777}, {"raftTemperatureControl", 1},
                     {"raftMargin", 0}, {"raftBaseThickness", 0}, {"raftSurfaceLayers", 0}}},
        ConvertCase{"UnknownAdhesionIsSkirt", [](SliceProfile& p, MachineProfile&, ConfigSettings& c) {
                        // Any adhesion value other than 1 and 2 tested here gives a skirt, and a
                        // raft thickness left from earlier is cleared, or the engine would still
                        // see a raft.
                        p.platform_adhesion.value = 3; c.raftBaseThickness = 300; },
                    {{"skirtDistance", 3000}, {"skirtLineCount", 1}, {"skirtMinLength", 150000}, {"raftBaseThickness", 0}}},
        ConvertCase{"Raft", [](SliceProfile& p, MachineProfile&, ConfigSettings& c) {
                        // Zero widths have substitutes: the line spacing becomes 100, and the
                        // interface line takes the nozzle's 400 with twice that, 800, as spacing.
                        // The gap over the raft is the sum of both air gaps, 300 + 100 = 400, for
                        // the first layer and 100 after it. A surface layer count of 2.7 is cut to
                        // 2, and the minimum skirt length stays as it was.
                        p.platform_adhesion.value = 2; p.raft_line_spacing.value = 0; p.raft_interface_linewidth.value = 0;
                        p.raft_airgap.value = 0.3; p.raft_airgap_all.value = 0.1; p.raft_surface_layers.value = 2.7;
                        c.skirtMinLength = 777; },
                    {{"skirtDistance", 0}, {"skirtLineCount", 0}, {"skirtMinLength", 777}, {"raftLineSpacing", 100},
                     {"raftInterfaceLinewidth", 400}, {"raftInterfaceLineSpacing", 800}, {"raftAirGapLayer0", 400},
                     {"raftAirGap", 100}, {"raftMargin", 4000}, {"raftBaseThickness", 300}, {"raftBaseLinewidth", 1000},
                     {"raftInterfaceThickness", 270}, {"raftSurfaceLayers", 2}, {"raftSurfaceLinewidth", 400},
                     {"raftSurfaceLineSpacing", 400}, {"raftBaseSpeed", 10}, {"raftSurfaceSpeed", 10}, {"raftFanSpeed", 0},
                     {"raftInset", 1}, {"raftInsetOffset", 500}, {"raftTemperatureControl", 1}, {"raftIncline", 1}}},
        ConvertCase{"AllRepairSwitches", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // The four switches together set the bits 0x01, 0x02, 0x04 and 0x10, which
                        // add up to 0x17. Bit 0x08 must stay clear.
                        p.fix_horrible_union_all_type_a.value = true; p.fix_horrible_union_all_type_b.value = true;
                        p.fix_horrible_use_open_bits.value = true; p.fix_horrible_extensive_stitching.value = true; },
                    {{"fixHorrible", 0x17}}},
        ConvertCase{"ZeroLayerHeight", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.layer_height.value = 0; },
                    {{"layerThickness", 1000}, {"upSkinCount", 1}, {"downSkinCount", 1}, {"fanFullOnLayerNr", 0}}},
        ConvertCase{"WipeTower", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wipe_tower.value = 1; },
                    {{"wipeTowerSize", 8660}}},
        ConvertCase{"NoWipeTowerKeepsSize", [](SliceProfile&, MachineProfile&, ConfigSettings& c) { c.wipeTowerSize = 33; },
                    {{"wipeTowerSize", 33}}},
        ConvertCase{"AutoCentre", [](SliceProfile&, MachineProfile& m, ConfigSettings&) { m.auto_center.value = true; },
                    {{"autoCenter", 1}, {"objectPosition.X", 105000}, {"objectPosition.Y", 100000}, {"machineWidth", 210000},
                     {"machineDepth", 200000}, {"machineHeight", 195000}, {"machineCenterIsZero", 0}}},
        ConvertCase{"AutoCentreOnCentredMachine", [](SliceProfile&, MachineProfile& m, ConfigSettings&) {
                        // With the origin in the machine's centre, centring means position 0, not
                        // half the width and depth.
                        m.auto_center.value = true; m.machine_center_is_zero.value = true; },
                    {{"objectPosition.X", 0}, {"objectPosition.Y", 0}, {"machineCenterIsZero", 1}}},
        ConvertCase{"CentredMachineWithoutAutoCentre", [](SliceProfile&, MachineProfile& m, ConfigSettings&) {
                        // The less obvious combination: the origin is in the centre but centring
                        // is off, so the position is moved by half the machine, 211000 / 2 =
                        // 105500 and 200000 / 2 = 100000.
                        m.machine_center_is_zero.value = true; m.machine_width.value = 211; },
                    {{"autoCenter", 0}, {"objectPosition.X", 105500}, {"objectPosition.Y", 100000}}},
        ConvertCase{"PlainMachine", none, {{"objectPosition.X", 0}, {"objectPosition.Y", 0}}},
        ConvertCase{"SeamWeightsFollowTheProfile", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // The weights are plain array elements and are copied without scaling.
                        p.seam_angle_weight1.value = 3; p.seam_distance_weight.value = 9; },
                    {{"seamWeights[0]", 3}, {"seamWeights[2]", 9}}},
        // Out-of-range input is clamped, never undefined.
        ConvertCase{"NozzleOfNothing", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // A nozzle of 0 would divide by zero. The line width stops at its lower
                        // limit of 10, and a wall of 0.005 mm is too thin for even one such line,
                        // so there are no insets.
                        p.nozzle_size.value = 0; p.wall_thickness.value = 0.005; },
                    {{"extrusionWidth", 10}, {"insetCount", 0}}},
        ConvertCase{"NozzleAtTheLimit", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // The limit of 10 applies here too: 0.8 mm holds 80 lines of 0.01 mm, and
                        // the infill distance follows from the limited width, 10 * 100 / 20 = 50.
                        p.nozzle_size.value = 0.0001; p.wall_thickness.value = 0.8; },
                    {{"extrusionWidth", 10}, {"insetCount", 80}, {"sparseInfillLineDistance", 50}}},
        ConvertCase{"NonFiniteValues", [](SliceProfile& p, MachineProfile&, ConfigSettings&) {
                        // Converting an infinite or NaN double to an integer is undefined in C++,
                        // so the conversion has to catch these first. Infinities stop at the ends
                        // of the range, a NaN layer height gives 1000 just as a height of 0 does,
                        // and a tiny density makes the infill distance run into the upper end.
                        p.print_temperature.value = kInf; p.layer_height.value = kNaN; p.retraction_amount.value = -kInf;
                        p.fill_density.value = 1e-300; p.wall_thickness.value = kNaN; p.fan_full_height.value = kInf; },
                    {{"print_temperature", kMax}, {"layerThickness", 1000}, {"retractionAmount", kMin},
                     {"sparseInfillLineDistance", kMax}, {"fanFullOnLayerNr", 0}}},
        ConvertCase{"HugeWalls", [](SliceProfile& p, MachineProfile&, ConfigSettings&) { p.wall_thickness.value = 1e300; },
                    {{"extrusionWidth", 399}, {"insetCount", 5370051}}},
        ConvertCase{"HugeMachine", [](SliceProfile&, MachineProfile& m, ConfigSettings&) {
                        // The position is half the machine, yet it also reads kMax and not half of
                        // it. The half is thus taken from the full product, 500 times the size in
                        // millimetres, and limited afterwards. In the huge wall above, 5370051
                        // lines of about 399.9 come to just under kMax in the same way.
                        m.machine_width.value = kMax; m.machine_depth.value = kMin; m.auto_center.value = true; },
                    {{"machineWidth", kMax}, {"machineDepth", kMin}, {"objectPosition.X", kMax}, {"objectPosition.Y", kMin}}}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ConversionHelpers, WallFormulas)
{
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    ProfileToConfig conv;
    // Width and count in millimetres, before scaling and cutting. With `spiral` set the wall is
    // one line of its full thickness, so 0.8 mm gives one line and not two. The wall of 0.005 mm
    // reports the nozzle's width but a count of 0, so a caller must look at the count to know
    // whether there is a wall. For 1.9 mm, four lines share the thickness at 0.475 each.
    struct Row { double wall, nozzle; bool spiral; double width; int count; };
    for (const Row& r : {Row{0.8, 0.4, false, 0.4, 2}, Row{1.2, 0.4, false, 1.2 / 3, 3}, Row{0.005, 0.4, false, 0.4, 0},
                         Row{0.3, 0.4, true, 0.3, 1}, Row{0.8, 0.4, true, 0.8, 1}, Row{1.9, 0.4, false, 1.9 / 4, 4},
                         Row{0.7, 0.4, false, 0.35, 2}}) {
        p.wall_thickness.value = r.wall;
        p.nozzle_size.value = r.nozzle;
        p.spiralize.value = r.spiral;
        // The width is a fraction such as 1.2 / 3, so it is compared with a tolerance of a few
        // floating-point steps. The count must match exactly.
        EXPECT_DOUBLE_EQ(conv.CalculateEdgeWidth(&p), r.width) << r.wall;
        EXPECT_EQ(conv.CalculateLineCount(&p), r.count) << r.wall;
    }
    // A solid thickness of 0 must give no layers, even though a part layer is otherwise counted
    // whole. 0.8 over 0.2 gives exactly 4, with no extra layer from rounding error.
    p.layer_height.value = 0.2;
    p.solid_layer_thickness.value = 0;
    EXPECT_EQ(conv.CalculateSolidLayerCount(&p), 0);
    p.solid_layer_thickness.value = 0.8;
    EXPECT_EQ(conv.CalculateSolidLayerCount(&p), 4);
}

// The shipped profiles of every model and material convert into sane engine settings.
struct ShippedCase {
    // The folder name under the profile directory.
    QString model;
    // The last part of the profile file names.
    QString material;
};

class ShippedConversion : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedConversion, GivesUsableSettings)
{
    // The files are read from the application's own directory, so the profiles must be installed
    // beside the test program.
    const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/" + GetParam().model + "/");
    MachineProfile machine;
    machine.model = GetParam().model;
    // An unreadable file ends this case at once, as the checks below would otherwise run on values
    // that didn't come from it.
    ASSERT_TRUE(machine.SetMachineDataDefault((folder + "machine_setting_value.ini").toUtf8().constData()));
    machine.SetMachineProfileFromDefaultAll();
    // The regular profile and four easy ones, all converted with the same machine. A failed
    // assertion inside the loop also skips the files after it.
    for (const QString stem : {"profile_setting_value_", "profile_setting_easy_speed_", "profile_setting_easy_standard_",
                               "profile_setting_easy_silent_", "profile_setting_easy_quality_"}) {
        const QString file = folder + stem + GetParam().material + ".ini";
        SCOPED_TRACE(file.toStdString());
        SliceProfile profile;
        ASSERT_TRUE(profile.SetProfileDataDefault(file.toUtf8().constData()));
        // Loading fills the defaults. The conversion reads the values, so they are set from the
        // defaults first.
        profile.SetSliceProfileFromDefaultAll();
        ConfigSettings config;
        ProfileToConfig().ConvertToConfig(&profile, &machine, &config);

        // The same product and the same cut as in the conversion. Rounding here would disagree by
        // 1 wherever the product falls just below a whole number.
        EXPECT_EQ(config.layerThickness, static_cast<int32_t>(1000.0 * profile.layer_height.value));
        EXPECT_EQ(config.print_temperature, static_cast<int32_t>(profile.print_temperature.value));
        EXPECT_EQ(config.material, profile.filament_material.value);
        // A broad range for a printable line, meant to catch a wrong unit or a wrong line count in
        // a shipped file.
        EXPECT_GE(config.extrusionWidth, 300);
        EXPECT_LE(config.extrusionWidth, 600);
        EXPECT_GE(config.insetCount, 2);
        // Lines further apart than they are wide mean a density below 100. A density of 0 would
        // give -1 and fail here, so a shipped profile must have some infill.
        EXPECT_GT(config.sparseInfillLineDistance, config.extrusionWidth);
        EXPECT_GE(config.upSkinCount, 3);
        // Solid layers: the thickness over the layer height, a part layer counting whole.
        ASSERT_LT(profile.fill_density.value, 100);
        // Taking off 0.0001 keeps a rounding error just above a whole number from adding a layer:
        // 0.7999 / 0.2 is 3.9995, which rounds up to 4. The formula holds below 100 percent
        // density, since full density sets the skin counts to 10000.
        const int solid = static_cast<int>(std::ceil((profile.solid_layer_thickness.value - 0.0001) / profile.layer_height.value));
        EXPECT_EQ(config.upSkinCount, profile.solid_top.value ? solid : 0);
        EXPECT_EQ(config.downSkinCount, profile.solid_bottom.value ? solid : 0);
        EXPECT_EQ(config.insetCount, ProfileToConfig().CalculateLineCount(&profile));
        EXPECT_EQ(config.machineWidth, machine.machine_width.value * 1000);
        // The models print where they stand on the plate: the view's plate
        // coordinates are the machine's, nothing moves them.
        EXPECT_EQ(config.autoCenter, 0);
        // Checked together with automatic centring: a machine with its origin in the centre and
        // centring off would have its models moved by half its size.
        EXPECT_EQ(config.machineCenterIsZero, 0);
        EXPECT_EQ(config.objectPosition.X, 0);
        EXPECT_EQ(config.objectPosition.Y, 0);
        // The three kinds of adhesion write different fields. Shipped profiles may use any of
        // them, so the expected values depend on the profile at hand.
        switch (profile.platform_adhesion.value) {
        case 2: {
            EXPECT_EQ(config.skirtLineCount, 0);
            EXPECT_GT(config.raftBaseThickness, 0);
            EXPECT_GT(config.raftInterfaceThickness, 0);
            // Both gaps are scaled and added before the cut. Cutting each one first could lose 1:
            // 300.6 and 100.6 make 401 together but 400 apart.
            EXPECT_EQ(config.raftAirGapLayer0, static_cast<int32_t>(1000.0 * profile.raft_airgap.value + 1000.0 * profile.raft_airgap_all.value));
            EXPECT_EQ(config.raftBaseThickness, static_cast<int32_t>(1000.0 * profile.raft_base_thickness.value));
            EXPECT_EQ(config.raftSurfaceLayers, static_cast<int32_t>(profile.raft_surface_layers.value));
            // An interface width of 0 stands for the nozzle size, and the spacing checked next is
            // twice the width so found.
            const double interfaceWidth = profile.raft_interface_linewidth.value != 0 ? profile.raft_interface_linewidth.value
                                                                                      : profile.nozzle_size.value;
            EXPECT_EQ(config.raftInterfaceLineSpacing, static_cast<int32_t>(1000.0 * interfaceWidth * 2));
            EXPECT_EQ(config.raftSurfaceLineSpacing, config.raftSurfaceLinewidth);
            EXPECT_EQ(config.raftBaseSpeed, static_cast<int32_t>(profile.bottom_layer_speed.value));
            EXPECT_EQ(config.raftTemperatureControl, profile.raft_temperature_control.value ? 1 : 0);
            break;
        }
        // A brim is expressed as skirt lines, here taken from the brim's own count, and must leave
        // no raft.
        case 1:
            EXPECT_EQ(config.skirtLineCount, profile.brim_line_count.value);
            EXPECT_EQ(config.raftBaseThickness, 0);
            break;
        // A skirt is what remains for 0 and for unknown values, matching the fallback tested in
        // the table above.
        default:
            EXPECT_EQ(config.skirtLineCount, profile.skirt_line_count.value);
            EXPECT_EQ(config.skirtDistance, static_cast<int32_t>(1000.0 * profile.skirt_gap.value));
            EXPECT_EQ(config.raftBaseThickness, 0);
        }
    }
}

std::vector<ShippedCase> shippedCases()
{
    std::vector<ShippedCase> cases;
    // Five models by five materials make 25 cases, each reading five profile files. A new model or
    // material added here needs its complete set of files.
    for (const char* model : {"KV410", "KV520", "KV521", "KV522", "KV630"})
        for (const char* material : {"PLA", "ABS", "WOOD", "PETG", "HIPS"})
            cases.push_back({model, material});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedConversion, ::testing::ValuesIn(shippedCases()),
                         [](const ::testing::TestParamInfo<ShippedCase>& info) {
                             // Gives names such as KV410_PLA. The names must be unique and limited
                             // to letters, digits and underscores, which holds for the models and
                             // materials listed.
                             return (info.param.model + "_" + info.param.material).toStdString();
                         });

} // namespace
