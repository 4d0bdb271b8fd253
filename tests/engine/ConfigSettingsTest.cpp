/*
 * Pins down the contract of the settings record: which text keys exist, in what order and with
 * which defaults, and how text values end up in fields. A table of 86 named keys plus computed
 * names for 16 extruder offsets serves as the expected index, and settingIndex is compared with it
 * slot by slot. That index holds pointers into the record that owns it, so the copy tests check
 * that values travel while pointers do not. They share helpers that fill a record with unusual
 * values, compare two records and check where the pointers lead.
 */
#include "engine/ConfigSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Registration order, key, the field it must address, and the default.
struct KeyRow {
    const char* key;
    // Null for the four position rows: their target is a member of a nested point, which a pointer
    // to an int32_t member of ConfigSettings cannot name. expectedField resolves those by row
    // number instead.
    int32_t ConfigSettings::*field;
    int32_t def;
};

// Builds the key text and the member pointer from one identifier, so the two cannot drift apart. A
// key that differs from its member's name needs a hand-written KeyRow.
#define ROW(name, value) KeyRow{#name, &ConfigSettings::name, value}
// The row number is the registration number, so a new setting must be inserted here at the place
// where the record registers it. The position rows sit at 50 to 53, and expectedField depends on
// that.
const KeyRow kNamedKeys[] = {
    ROW(material, 0), ROW(print_temperature, 200), ROW(layerThickness, 300), ROW(initialLayerThickness, 300),
    ROW(filamentDiameter, 2890), ROW(filamentFlow, 100), ROW(layer0extrusionWidth, 600), ROW(extrusionWidth, 400),
    ROW(insetCount, 2), ROW(downSkinCount, 6), ROW(upSkinCount, 6), ROW(skirtDistance, 6000),
    ROW(skirtLineCount, 1), ROW(skirtMinLength, 0), ROW(initialSpeedupLayers, 4), ROW(initialLayerSpeed, 20),
    ROW(printSpeed, 50), ROW(inset0Speed, 50), ROW(insetXSpeed, 50), ROW(moveSpeed, 150),
    ROW(fanFullOnLayerNr, 2), ROW(sparseInfillLineDistance, 2000), ROW(infillOverlap, 15), ROW(infillSpeed, 50),
    ROW(infillPattern, 0), ROW(skinSpeed, 50), ROW(supportType, 0), ROW(supportAngle, 45),
    ROW(supportEverywhere, 1), ROW(supportLineDistance, 2000), ROW(supportXYDistance, 100), ROW(supportZDistance, 150),
    ROW(supportExtruder, -1), ROW(retractionAmount, 4500), ROW(retractionAmountPrime, 0), ROW(retractionSpeed, 45),
    ROW(retractionAmountExtruderSwitch, 14500), ROW(retractionMinimalDistance, 1500),
    ROW(minimalExtrusionBeforeRetraction, 100), ROW(retractionZHop, 0), ROW(preretration0Length, 0),
    ROW(preretrationXLength, 0), ROW(overmoving0Length, 0), ROW(overmovingXLength, 0),
    ROW(preretration0FilamentLength, 0), ROW(preretrationXFilamentLength, 0), ROW(enableCombing, 1),
    ROW(enableOozeShield, 0), ROW(wipeTowerSize, 0), ROW(multiVolumeOverlap, 0),
    KeyRow{"objectPosition.X", nullptr, 0}, KeyRow{"posx", nullptr, 0},
    KeyRow{"objectPosition.Y", nullptr, 0}, KeyRow{"posy", nullptr, 0},
    ROW(objectSink, 0), ROW(autoCenter, 0), ROW(raftMargin, 4000), ROW(raftLineSpacing, 1000),
    ROW(raftBaseThickness, 1000), ROW(raftBaseLinewidth, 10), ROW(raftInterfaceThickness, 0),
    ROW(raftInterfaceLinewidth, 0), ROW(raftInterfaceLineSpacing, 0), ROW(raftAirGap, 0), ROW(raftAirGapLayer0, 0),
    ROW(raftBaseSpeed, 0), ROW(raftFanSpeed, 0), ROW(raftSurfaceThickness, 0), ROW(raftSurfaceLinewidth, 0),
    ROW(raftSurfaceLineSpacing, 0), ROW(raftSurfaceLayers, 0), ROW(raftSurfaceSpeed, 0), ROW(raftInset, 1),
    ROW(raftInsetOffset, 500), ROW(raftTemperatureControl, 1), ROW(raftIncline, 0), ROW(retractionWithComb, 0),
    ROW(minimalLayerTime, 5), ROW(minimalFeedrate, 10), ROW(coolHeadLift, 0), ROW(fanSpeedMin, 100),
    ROW(fanSpeedMax, 100), ROW(fixHorrible, 0), ROW(spiralizeMode, 0), ROW(simpleMode, 0), ROW(gcodeFlavor, 0),
};
#undef ROW

// Maps a registration number to the address inside the given record that the index entry has to
// hold. Numbers from 86 on are extruder offsets, stored as X, Y pairs.
const int32_t* expectedField(ConfigSettings& c, size_t reg)
{
    if (reg < 86) {
        const KeyRow& row = kNamedKeys[reg];
        if (row.field)
            return &(c.*row.field);
        // Both names of a coordinate lead to the same field: rows 50 and 51 give X, rows 52 and 53
        // give Y.
        return (reg <= 51) ? &c.objectPosition.X : &c.objectPosition.Y;
    }
    // For example, 117 gives n = 31 / 2 = 15 with remainder 1, which is extruderOffset[15].Y, the
    // last of the 118 entries.
    size_t n = (reg - 86) / 2;
    return (reg - 86) % 2 == 0 ? &c.extruderOffset[n].X : &c.extruderOffset[n].Y;
}

std::string expectedKey(size_t reg)
{
    if (reg < 86)
        return kNamedKeys[reg].key;
    size_t n = (reg - 86) / 2;
    // Uses the same split into pairs as expectedField, so 86 becomes "extruderOffset[0].X" and 89
    // becomes "extruderOffset[1].Y".
    return "extruderOffset[" + std::to_string(n) + ((reg - 86) % 2 == 0 ? "].X" : "].Y");
}

TEST(ConfigSettingsIndex, HoldsEveryKeyInRegistrationOrderWithItsDefault)
{
    // The helpers use the literal 86 as the border between table rows and offsets. Adding a row
    // without changing them stops the build here.
    static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == 86, "86 named keys");
    ConfigSettings c;
    // Has to be fatal: with more than 118 entries the loop would make expectedField index past the
    // 16 offsets.
    ASSERT_EQ(c.settingIndex.size(), 118u);
    std::set<std::string> lowered;
    for (size_t i = 0; i < c.settingIndex.size(); ++i) {
        SCOPED_TRACE("registration " + std::to_string(i + 1));
        EXPECT_EQ(std::string(c.settingIndex[i].key), expectedKey(i));
        // Compares addresses, not values. Many defaults are 0, so a swapped pair of fields would
        // pass a comparison of values alone.
        EXPECT_EQ(c.settingIndex[i].field, expectedField(c, i));
        EXPECT_EQ(*c.settingIndex[i].field, i < 86 ? kNamedKeys[i].def : 0);
        std::string low = c.settingIndex[i].key;
        // The cast to unsigned char is required because tolower is undefined for negative
        // arguments other than EOF.
        for (char& ch : low)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Keys are matched without regard to case, so two keys that differ only in case could not
        // be told apart by setSetting.
        EXPECT_TRUE(lowered.insert(low).second) << "duplicate key ignoring case";
    }
}

TEST(ConfigSettingsDefaults, KeylessFieldsAndTexts)
{
    ConfigSettings c;
    EXPECT_EQ(c.seamWeights[0], 0);
    EXPECT_EQ(c.seamWeights[1], 0);
    EXPECT_EQ(c.seamWeights[2], 0);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(c.matrix[r][col], r == col ? 1.0 : 0.0);
    EXPECT_EQ(c.machineWidth, 0);
    EXPECT_EQ(c.machineDepth, 0);
    EXPECT_EQ(c.machineHeight, 0);
    EXPECT_EQ(c.machineCenterIsZero, 0);
    EXPECT_TRUE(c.imageText.empty());
    EXPECT_TRUE(c.emailText.empty());
    EXPECT_TRUE(c.preSwitchExtruderCode.empty());
    EXPECT_TRUE(c.postSwitchExtruderCode.empty());
    // The exact lengths catch a stray or lost character in the parts of the text that the searches
    // below do not cover.
    EXPECT_EQ(c.startCode.size(), 390u);
    EXPECT_EQ(c.endCode.size(), 112u);
    // The %d stays in the stored text as a literal placeholder; the record does not fill it in.
    EXPECT_NE(c.startCode.find("G1 Z15.0 F%d\t;move the platform down 15mm\nG92 E0\t;zero the extruded length\n"),
              std::string::npos);
    EXPECT_EQ(c.startCode.substr(0, 18), "G21\t;metric values");
    EXPECT_NE(c.startCode.find("\nG1 F200 E3; extrude 3mm of feed stock\n"), std::string::npos);
    EXPECT_NE(c.startCode.find("\nG1 F%d\n;Put printing message on LCD screen\nM117 Printing...\n"), std::string::npos);
    EXPECT_EQ(c.endCode, "M104 S0\t\t;extruder heater off\n"
                         "M140 S0\t\t;heated bed heater off(if you have it)\n"
                         "G1 F9000 X0 Y190\t\t;ending process\n");

    // The seam weights answer to their second names too.
    c.seamAngleWeight1 = 3;
    c.seamAngleWeight2 = 4;
    c.seamDistanceWeight = 5;
    EXPECT_EQ(c.seamWeights[0], 3);
    EXPECT_EQ(c.seamWeights[1], 4);
    EXPECT_EQ(c.seamWeights[2], 5);
    // The largest 32-bit value and a negative one must both come through the conversion unchanged.
    ClipperLib::IntPoint p = SettingPoint{-5, 2147483647}.toIntPoint();
    EXPECT_EQ(p.X, -5);
    EXPECT_EQ(p.Y, 2147483647);
}

struct SetCase {
    const char* key;
    const char* value;
    bool accepted;
    // Ignored when accepted is false; the field is then compared with its default.
    int32_t expected; // value read back through getField
    // A function rather than a member pointer, so that nested fields such as objectPosition.X can
    // be reached as well.
    int32_t* (*getField)(ConfigSettings&);
};

int32_t* posX(ConfigSettings& c) { return &c.objectPosition.X; }
int32_t* posY(ConfigSettings& c) { return &c.objectPosition.Y; }
int32_t* layer(ConfigSettings& c) { return &c.layerThickness; }
int32_t* overlap(ConfigSettings& c) { return &c.infillOverlap; }
int32_t* offset15Y(ConfigSettings& c) { return &c.extruderOffset[15].Y; }
int32_t* flavor(ConfigSettings& c) { return &c.gcodeFlavor; }

class SetSettingInt : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetSettingInt, StoresDecimalValueOrRefuses)
{
    const SetCase& tc = GetParam();
    ConfigSettings c;
    // An untouched second record supplies the defaults, so the refusal cases need not repeat them.
    ConfigSettings before;
    EXPECT_EQ(c.setSetting(tc.key, tc.value), tc.accepted);
    EXPECT_EQ(*tc.getField(c), tc.accepted ? tc.expected : *tc.getField(before));
    if (!tc.accepted) {
        // A refused call must not have written anywhere, so the whole index is scanned and not
        // just the field named by the case.
        for (size_t i = 0; i < c.settingIndex.size(); ++i)
            EXPECT_EQ(*c.settingIndex[i].field, *before.settingIndex[i].field) << c.settingIndex[i].key;
        EXPECT_EQ(c.startCode, before.startCode);
    }
}

// Parsing takes the leading decimal integer and ignores what follows, so "250mm" gives 250 and
// "0.2" gives 0. Text without digits, even an empty one, is accepted as 0 and overwrites the
// default 300. Keys must match in full apart from case: "layer" and "extruderOffset[015].Y" are
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, SetSettingInt, ::testing::Values(
    SetCase{"POSX", "1500", true, 1500, posX},
    SetCase{"objectposition.y", "-20", true, -20, posY},
    SetCase{"objectPosition.X", "+7", true, 7, posX},
    SetCase{"layerThickness", "0.2", true, 0, layer},
    SetCase{"layerThickness", "abc", true, 0, layer},
    SetCase{"layerThickness", "", true, 0, layer},
    SetCase{"layerThickness", "250mm", true, 250, layer},
    SetCase{"infillOverlap", " 25 ", true, 25, overlap},
    SetCase{"extruderOffset[15].Y", "250", true, 250, offset15Y},
    SetCase{"GCODEFLAVOR", "2147483647", true, 2147483647, flavor},
    SetCase{"gcodeFlavor", "-2147483648", true, -2147483647 - 1, flavor},
    // Beyond 32 bits the value is refused rather than wrapped.
    SetCase{"gcodeFlavor", "2147483648", false, 0, flavor},
    SetCase{"gcodeFlavor", "-99999999999999999999", false, 0, flavor},
    SetCase{"layer", "5", false, 0, layer},
    SetCase{"layerThicknessX", "5", false, 0, layer},
    SetCase{"extruderOffset[16].Y", "5", false, 0, offset15Y},
    SetCase{"extruderOffset[015].Y", "5", false, 0, offset15Y},
    SetCase{"imageText", "x", false, 0, layer},
    SetCase{"", "1", false, 0, layer}));

TEST(ConfigSettingsSetText, NamedTextsAreReplacedWholeAndOthersHaveNoName)
{
    ConfigSettings c;
    EXPECT_TRUE(c.setSetting("STARTCODE", "G28"));
    EXPECT_EQ(c.startCode, "G28");
    // An empty value is a valid text and clears the default; it does not mean "leave unchanged".
    EXPECT_TRUE(c.setSetting("endcode", ""));
    EXPECT_EQ(c.endCode, "");
    EXPECT_TRUE(c.setSetting("preSwitchExtruderCode", "M400\nM401"));
    EXPECT_EQ(c.preSwitchExtruderCode, "M400\nM401");
    EXPECT_TRUE(c.setSetting("PostSwitchExtruderCode", "M402"));
    EXPECT_EQ(c.postSwitchExtruderCode, "M402");
    EXPECT_FALSE(c.setSetting("emailText", "x"));
    EXPECT_TRUE(c.emailText.empty());
    // A null key or a null value is reported as a refusal, so callers may pass either without
    // checking first.
    EXPECT_FALSE(c.setSetting(nullptr, "1"));
    EXPECT_FALSE(c.setSetting("layerThickness", nullptr));
}

// Builds a record in which nearly every value differs from its default, so that a member forgotten
// by copying shows up in the comparison.
ConfigSettings changedRecord()
{
    ConfigSettings b;
    // Fills the fields through the index, so layerThickness in slot 2 becomes 1002. Aliased slots
    // write the same field twice and the later one wins: objectPosition.X ends as 1051, not 1050.
    for (size_t i = 0; i < b.settingIndex.size(); ++i)
        *b.settingIndex[i].field = static_cast<int32_t>(1000 + i);
    b.seamWeights[0] = 7;
    b.seamWeights[1] = 8;
    b.seamWeights[2] = 9;
    b.matrix[0][1] = 0.5;
    b.imageText = "img";
    b.emailText = "mail";
    b.startCode = "start";
    b.endCode = "end";
    b.preSwitchExtruderCode = "pre";
    b.postSwitchExtruderCode = "post";
    b.machineWidth = 1;
    b.machineDepth = 2;
    b.machineHeight = 3;
    b.machineCenterIsZero = 1;
    return b;
}

// Reads each record through its own index and then compares the members that have no key there. A
// new member without a key has to be added here by hand, or copying it goes untested.
void expectSameValues(const ConfigSettings& a, const ConfigSettings& b)
{
    ASSERT_EQ(a.settingIndex.size(), b.settingIndex.size());
    for (size_t i = 0; i < a.settingIndex.size(); ++i) {
        EXPECT_STREQ(a.settingIndex[i].key, b.settingIndex[i].key);
        EXPECT_EQ(*a.settingIndex[i].field, *b.settingIndex[i].field) << a.settingIndex[i].key;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.seamWeights[i], b.seamWeights[i]);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(a.matrix[r][col], b.matrix[r][col]);
    EXPECT_EQ(a.imageText, b.imageText);
    EXPECT_EQ(a.emailText, b.emailText);
    EXPECT_EQ(a.startCode, b.startCode);
    EXPECT_EQ(a.endCode, b.endCode);
    EXPECT_EQ(a.preSwitchExtruderCode, b.preSwitchExtruderCode);
    EXPECT_EQ(a.postSwitchExtruderCode, b.postSwitchExtruderCode);
    EXPECT_EQ(a.machineWidth, b.machineWidth);
    EXPECT_EQ(a.machineDepth, b.machineDepth);
    EXPECT_EQ(a.machineHeight, b.machineHeight);
    EXPECT_EQ(a.machineCenterIsZero, b.machineCenterIsZero);
}

// Checks that each index pointer lies within the bytes of this very object. A pointer copied from
// another record would still read the right value but fail here.
void expectOwnIndex(ConfigSettings& c)
{
    const char* lo = reinterpret_cast<const char*>(&c);
    const char* hi = lo + sizeof(ConfigSettings);
    for (const SettingIndexEntry& e : c.settingIndex) {
        const char* f = reinterpret_cast<const char*>(e.field);
        EXPECT_TRUE(f >= lo && f < hi) << e.key << " points outside its record";
    }
    // The second names must share storage with this record's own array, not with that of the
    // record it was copied from.
    EXPECT_EQ(&c.seamAngleWeight1, &c.seamWeights[0]);
    EXPECT_EQ(&c.seamDistanceWeight, &c.seamWeights[2]);
}

TEST(ConfigSettingsCopy, AssignmentAndCopyTakeValuesButKeepTheirOwnIndex)
{
    // Stays untouched as the reference, because b itself is what the writes below might damage.
    const ConfigSettings source = changedRecord();
    ConfigSettings b = source;
    ConfigSettings assigned;
    assigned = b;
    ConfigSettings copied(b);
    for (ConfigSettings* target : {&assigned, &copied}) {
        expectSameValues(*target, b);
        expectOwnIndex(*target);
        // If the target's index still pointed into b, this 42 would land in b, and both the next
        // read and the comparison with source would fail.
        EXPECT_TRUE(target->setSetting("layerThickness", "42"));
        EXPECT_TRUE(target->setSetting("startCode", "changed"));
        target->seamAngleWeight2 = 99;
        EXPECT_EQ(target->layerThickness, 42);
        expectSameValues(b, source); // the source is untouched
    }
    // A vector of records reallocates; every element must still address itself.
    std::vector<ConfigSettings> many(3, b);
    // Growing from 3 to 20 elements normally moves the existing ones to new memory, which would
    // leave stale any pointers carried over as they were.
    many.resize(20);
    for (ConfigSettings& c : many)
        expectOwnIndex(c);
    EXPECT_TRUE(many[1].setSetting("layerThickness", "77"));
    EXPECT_EQ(many[1].layerThickness, 77);
    EXPECT_EQ(many[0].layerThickness, b.layerThickness);
}

TEST(ConfigSettingsCopy, SelfAssignmentLeavesTheRecordUnchanged)
{
    ConfigSettings c = changedRecord();
    const ConfigSettings before = c;
    // Assigning through a pointer takes the ordinary assignment path without a literal c = c,
    // which compilers may warn about.
    ConfigSettings* alias = &c;
    c = *alias;
    expectSameValues(c, before);
    expectOwnIndex(c);
}

TEST(ConfigSettingsReadSettings, ReadsNothingAndSucceeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString old = QDir::currentPath();
    // Moves into an empty directory, so that default.cfg is absent for the first call and can be
    // created by relative name for the second.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ConfigSettings c;
    EXPECT_TRUE(c.readSettings());
    {
        FILE* f = std::fopen("default.cfg", "w");
        ASSERT_NE(f, nullptr);
        // A value unlike the default 300, so reading the file would be visible in the comparison
        // below.
        std::fputs("layerThickness=1\n", f);
        std::fclose(f);
    }
    EXPECT_TRUE(c.readSettings());
    EXPECT_TRUE(c.readSettings("does/not/exist.cfg"));
    expectSameValues(c, ConfigSettings());
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(old);
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};
class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};
TEST_P(CompareNoCase, OrdersIgnoringAsciiCase)
{
    int r = compareNoCase(GetParam().a, GetParam().b);
    // Reduces the result to -1, 0 or 1, since only its sign is checked and not its size.
    EXPECT_EQ((r > 0) - (r < 0), GetParam().sign);
}
INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCase, ::testing::Values(
    CompareCase{"abc", "ABC", 0}, CompareCase{"", "", 0}, CompareCase{"ab", "abc", -1},
    CompareCase{"abc", "ab", 1}, CompareCase{"abd", "ABC", 1}, CompareCase{"ABC", "abd", -1},
    CompareCase{"[", "a", -1},   // '[' (91) sorts below 'a' (97) once letters are lowered
    CompareCase{"\xc3\xa9", "a", -1}, // bytes above 127 count as negative
    CompareCase{"\xc3\x89", "\xc3\xa9", -1})); // no case mapping outside ASCII

} // namespace
