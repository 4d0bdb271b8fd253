// The settings owner converts once per change and gives the same record as a
// conversion done by hand.
#include "profiles/EngineSettings.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Takes the references handed out by the edit accessors, so a caller's settings are already stale
// when this returns.
void shippedLike(SliceProfile& p, MachineProfile& m)
{
    p.SetSliceProfileFromDefaultAll();
    m.SetMachineDataDefault();
    m.SetMachineProfileFromDefaultAll();
}

// Every keyed field and the machine fields; with `blocks`, the text blocks too
// (the conversion leaves those to the start/end code).
void expectSameRecord(const ConfigSettings& a, const ConfigSettings& b, bool blocks = true)
{
    // Fatal, because the loop below indexes b with a's size and would run past the end of a
    // shorter list.
    ASSERT_EQ(a.settingIndex.size(), b.settingIndex.size());
    // Each entry holds a pointer to its field, so the values are compared through it; two records
    // would have different addresses even when equal.
    for (size_t i = 0; i < a.settingIndex.size(); ++i)
        EXPECT_EQ(*a.settingIndex[i].field, *b.settingIndex[i].field) << a.settingIndex[i].key;
    EXPECT_EQ(a.machineWidth, b.machineWidth);
    EXPECT_EQ(a.machineDepth, b.machineDepth);
    EXPECT_EQ(a.machineHeight, b.machineHeight);
    EXPECT_EQ(a.machineCenterIsZero, b.machineCenterIsZero);
    if (!blocks)
        return;
    EXPECT_EQ(a.startCode, b.startCode);
    EXPECT_EQ(a.endCode, b.endCode);
    EXPECT_EQ(a.imageText, b.imageText);
    EXPECT_EQ(a.emailText, b.emailText);
}

// Builds the expected record without touching the settings: it works on copies taken through the
// const accessors, so it neither marks the settings stale nor adds to their conversion count.
ConfigSettings converted(const EngineSettings& s)
{
    ConfigSettings direct;
    SliceProfile slice = s.sliceProfile();
    MachineProfile machine = s.machineProfile();
    ProfileToConfig().ConvertToConfig(&slice, &machine, &direct);
    return direct;
}

// The name becomes the test's suffix, so it must be unique within the list and hold only letters,
// digits or underscores.
struct ChangeCase {
    const char* name;
    std::function<void(EngineSettings&)> change;
};

class EngineSettingsChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(EngineSettingsChange, MarksStaleAndTheNextReadConvertsOnce)
{
    EngineSettings settings;
    shippedLike(settings.editSliceProfile(), settings.editMachineProfile());
    // This first read clears the stale mark left by filling the profiles, so a mark seen after the
    // change can only come from the change itself.
    settings.record();
    ASSERT_FALSE(settings.isStale());
    const int before = settings.conversions();

    GetParam().change(settings);
    EXPECT_TRUE(settings.isStale());
    const ConfigSettings& record = settings.record();
    EXPECT_FALSE(settings.isStale());
    // The count covers the change and the read together. In the StartEndCode case this means that
    // producing the start/end code from a current record adds no conversion of its own; only the
    // following read does.
    EXPECT_EQ(settings.conversions(), before + 1);
    // The text blocks are left out because the StartEndCode case may have filled them in the
    // settings' record, while the expected one starts from a fresh ConfigSettings.
    expectSameRecord(record, converted(settings), false);
}

// The edit cases write through a returned reference, after the accessor has finished, so the mark
// has to be set when the reference is taken. MarkedByItsHolder changes no value and still costs
// one conversion.
INSTANTIATE_TEST_SUITE_P(Cases, EngineSettingsChange, ::testing::Values(
    ChangeCase{"LayerHeight", [](EngineSettings& s) { s.editSliceProfile().layer_height.value = 0.3; }},
    ChangeCase{"Nozzle", [](EngineSettings& s) { s.editSliceProfile().nozzle_size.value = 0.6; }},
    ChangeCase{"BedWidth", [](EngineSettings& s) { s.editMachineProfile().machine_width.value = 123; }},
    ChangeCase{"WholeProfile", [](EngineSettings& s) {
        SliceProfile other;
        other.SetSliceProfileFromDefaultAll();
        other.layer_height.value = 0.1;
        s.editSliceProfile() = other;
    }},
    ChangeCase{"MarkedByItsHolder", [](EngineSettings& s) { s.markStale(); }},
    ChangeCase{"StartEndCode", [](EngineSettings& s) { s.recordWithStartEndCode(); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(EngineSettings, ManyReadsConvertOnce)
{
    EngineSettings settings;
    shippedLike(settings.editSliceProfile(), settings.editMachineProfile());
    EXPECT_EQ(settings.conversions(), 0) << "nothing converts before the first read";
    for (int i = 0; i < 100; ++i) {
        const ConfigSettings& record = settings.record();
        // Reading through a const reference shows that the plain accessors need no edit access,
        // and the count below shows that they don't trigger a conversion.
        const EngineSettings& reader = settings;
        EXPECT_GT(record.layerThickness, 0);
        EXPECT_GT(reader.sliceProfile().layer_height.value, 0);
        EXPECT_GT(reader.machineProfile().machine_width.value, 0);
    }
    EXPECT_EQ(settings.conversions(), 1);
    EXPECT_FALSE(settings.isStale());
}

TEST(EngineSettings, RecordIsTheDirectConversion)
{
    EngineSettings settings;
    shippedLike(settings.editSliceProfile(), settings.editMachineProfile());
    // Edits made one after another before the first read are all picked up by that single
    // conversion.
    settings.editSliceProfile().layer0_thickness.value = 0.3;
    settings.editSliceProfile().platform_adhesion.value = 2;
    settings.editMachineProfile().machine_center_is_zero.value = 1;
    expectSameRecord(settings.record(), converted(settings));

    // The static conversion used for a job's own copies is the same conversion.
    ConfigSettings copy;
    EngineSettings::convert(settings.sliceProfile(), settings.machineProfile(), copy);
    expectSameRecord(copy, converted(settings));
}

TEST(EngineSettings, StartEndCodeIsHandedOnAsConvertedThenConvertsAgain)
{
    EngineSettings settings;
    shippedLike(settings.editSliceProfile(), settings.editMachineProfile());
    settings.editMachineProfile().has_heated_bed.value = false;
    settings.editSliceProfile().print_bed_temperature.value = 60;

    // Copied before recordWithStartEndCode runs, since that call changes the settings' own machine
    // profile. Both paths must start from the same input.
    SliceProfile slice = settings.sliceProfile();
    MachineProfile machine = settings.machineProfile();
    ConfigSettings direct;
    ProfileToConfig converter;
    converter.ConvertToConfig(&slice, &machine, &direct);
    converter.GenerateStartEndCode(&slice, &machine, &direct);

    expectSameRecord(settings.recordWithStartEndCode(), direct);
    EXPECT_EQ(settings.machineProfile().startTemperatureCode, machine.startTemperatureCode)
        << "the heating blocks reach the machine";
    EXPECT_EQ(settings.machineProfile().startTemperatureCode2, machine.startTemperatureCode2);
    EXPECT_TRUE(settings.isStale());

    // The next read converts again, as a direct conversion over that record would.
    ProfileToConfig().ConvertToConfig(&slice, &machine, &direct);
    // The expected record is reused rather than fresh, so it still carries the text blocks
    // generated earlier. The full comparison therefore requires the settings to convert over their
    // existing record and keep those blocks.
    expectSameRecord(settings.record(), direct);
}

} // namespace
