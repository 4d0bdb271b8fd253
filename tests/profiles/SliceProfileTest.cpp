/*
 * Pins the text format of a slice profile: 88 lines in a fixed order, each a key followed by one
 * number or by value, least and greatest. Tests save a profile into a temporary folder, compare
 * the text and read it back, either into the values or into the defaults. The table-driven cases
 * start from a known good file and change one line or its overall shape, then check what was
 * loaded or the exact reason for refusal. A refused file must leave the profile as it was. The
 * numeric locale is state of the whole process, so the last test has to put it back before it
 * asserts anything.
 */
#include "profiles/SliceProfile.h"

#include "engine/TextFormat.h"
#include "profiles/MachineProfile.h"

#include "TextLines.h"
#include "common/TestSupport.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

using profilestest::joinLines;
using profilestest::splitLines;

// Gives each test its own folder and two helpers that work through real files. The parameterised
// fixtures below derive from it to use the same helpers.
class SliceProfileFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // The profile as its file shows it: values and limits of all 88 lines.
    std::string fileText(SliceProfile& p)
    {
        // Every call overwrites the same snapshot.ini, so texts to be compared must be kept as
        // strings. Two tests load this file by name after calling fileText, so the name is relied
        // on outside this helper.
        const std::string out = path("snapshot.ini");
        EXPECT_TRUE(p.SaveSliceProfile(out.c_str()));
        return testsupport::readFile(QString::fromStdString(out));
    }

    // A complete file with limits on every limit line: defaults, then limits spread round them.
    std::vector<std::string> baseLines()
    {
        // The three changed cells get real limits, for example 0.05 to 0.4 round a layer height of
        // 0.2. The other limit lines keep 0 0, which the readers accept.
        SliceProfile p;
        p.SetSliceProfileFromDefaultAll();
        p.layer_height.min = 0.05;
        p.layer_height.max = 0.4;
        p.fill_density.min = 1;
        p.fill_density.max = 99;
        p.skirt_line_count.min = 3;
        p.skirt_line_count.max = 7;
        return splitLines(fileText(p));
    }
};

TEST(SliceProfileCells, NewProfileHoldsBuiltInDefaultsAndZeroValues)
{
    SliceProfile p;
    EXPECT_DOUBLE_EQ(p.layer_height.defaultValue, 0.2);
    // A new profile has its defaults but zero values. Tests that save one call
    // SetSliceProfileFromDefaultAll first, otherwise the file would hold those zeros instead of
    // the defaults.
    EXPECT_EQ(p.layer_height.value, 0);
    EXPECT_EQ(p.platform_adhesion.defaultValue, 2);
    EXPECT_EQ(p.platform_adhesion.value, 0);
    EXPECT_TRUE(p.retraction_enable.defaultValue);
    EXPECT_FALSE(p.retraction_enable.value);
    EXPECT_EQ(p.layer_height.min, 0);
    EXPECT_EQ(p.layer_height.max, 0);
    EXPECT_EQ(p.skirt_line_count.min, 0);
    EXPECT_EQ(p.skirt_line_count.max, 0);

    // Set before the defaults are copied, so that the check below can tell a limit that was kept
    // from one that was reset to 0.
    p.layer_height.min = 0.1;
    p.SetSliceProfileFromDefaultAll();
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.2);
    EXPECT_DOUBLE_EQ(p.print_temperature.value, 210);
    EXPECT_DOUBLE_EQ(p.filament_diameter.value, 1.75);
    EXPECT_EQ(p.brim_line_count.value, 20);
    EXPECT_EQ(p.extruder_amount.value, 1);
    EXPECT_FALSE(p.fix_horrible_use_open_bits.value);
    EXPECT_TRUE(p.raft_incline.value);
    EXPECT_DOUBLE_EQ(p.raft_surface_layers.value, 2);
    EXPECT_DOUBLE_EQ(p.layer_height.min, 0.1) << "copying defaults must not touch limits";

    // Re-applying built-in defaults leaves an edited profile's values alone.
    p.layer_height.value = 0.3;
    // Without a path this call restores the built-in defaults only. The edited 0.3 must survive
    // it, and so must the limit of 0.1.
    p.SetProfileDataDefault();
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.3);
    EXPECT_DOUBLE_EQ(p.layer_height.min, 0.1);

    // The copy must share no cells with its source: changing its layer height to 0.1 leaves 0.3 in
    // p.
    SliceProfile copy = p;
    copy.layer_height.value = 0.1;
    copy.support.value = 2;
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.3);
    EXPECT_EQ(p.support.value, 0);
}

TEST_F(SliceProfileFile, NewProfileWritesTheDocumentedLines)
{
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    const std::vector<std::string> lines = splitLines(fileText(p));
    ASSERT_EQ(lines.size(), 88u);
    EXPECT_EQ(lines[0], "layer_height(mm): 0.2 0 0");
    EXPECT_EQ(lines[2], "retraction_enable(0=Disable,1=Enable): 1");
    EXPECT_EQ(lines[7], "print_temperature: 210 0 0");
    EXPECT_EQ(lines[28], "retraction_min_travle(mm): 1.5 0 0");
    EXPECT_EQ(lines[30], "retraction_minimal_extrusion(mm): 0.02 0 0");
    EXPECT_EQ(lines[87], "filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS): 0");
}

TEST_F(SliceProfileFile, SaveLoadSaveIsByteIdentical)
{
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    // Has seven significant digits, while the writer keeps six: 0.1234567 becomes 0.123457, and
    // 1234567 below becomes 1.23457e+06. The loss happens in the first save only, so later trips
    // through a file are stable.
    p.layer_height.value = 0.1234567;
    p.layer_height.min = 0.01;
    p.layer_height.max = 1.5;
    // A limit "%g" writes with an exponent, on a line without a least length.
    p.fill_density.min = 1e-05;
    p.fill_density.max = 100;
    p.skirt_line_count.value = 3;
    p.skirt_line_count.min = 1;
    p.skirt_line_count.max = 10;
    p.infill_overlap.value = 25;
    p.solid_bottom.value = false;
    p.filament_material.value = 4;
    p.object_center_x.value = -1500.5;
    p.object_center_y.value = 1234567;
    const std::string first = fileText(p);
    EXPECT_NE(first.find("layer_height(mm): 0.123457 0.01 1.5\n"), std::string::npos) << first;
    EXPECT_NE(first.find("fill_density(%): 15 1e-05 100\n"), std::string::npos) << first;
    EXPECT_NE(first.find("object_center_y(micrometer): 1.23457e+06\n"), std::string::npos) << first;

    // Starts from a new profile with zero values, so whatever matches afterwards must have come
    // from the file.
    SliceProfile q;
    ASSERT_TRUE(q.LoadSliceProfile(path("snapshot.ini").c_str()));
    // The expected number is the rounded one from the file, not the 0.1234567 that was set in p.
    EXPECT_DOUBLE_EQ(q.layer_height.value, 0.123457);
    EXPECT_DOUBLE_EQ(q.fill_density.min, 1e-05);
    // Line 54 holds one number and line 55's key starts like "inf": both must read cleanly.
    EXPECT_FALSE(q.solid_bottom.value);
    EXPECT_EQ(q.infill_overlap.value, 25);
    EXPECT_EQ(q.filament_material.value, 4);
    // Compares all 88 lines, so cells that are not checked one by one above are covered too.
    EXPECT_EQ(fileText(q), first);
}

// One replaced line and what its cell must hold after loading. For lines that carry a single
// number, min and max are given as 0, which is what cellValue returns for them.
struct LineCase {
    int line;                 // 1-based file line replaced
    const char* text;
    double value, min, max;   // expected in the cell of that line
};

// Maps a file line to its cell; what selects 0 for the value, 1 for the least and 2 for the
// greatest. The result is a double so that integer, yes/no and decimal cells can share one table.
// A case for another line needs its own entry in the switch, or the test fails in the default
// branch.
double cellValue(const SliceProfile& p, int line, int what)
{
    auto pick = [&](auto& c) -> double { return what == 0 ? c.value : what == 1 ? c.min : c.max; };
    switch (line) {
    case 5: return pick(p.fill_density);
    case 45: return pick(p.skirt_line_count);
    case 44: return what == 0 ? p.fan_enabled.value : 0;
    case 14: return what == 0 ? p.support.value : 0;
    default: ADD_FAILURE() << "no cell for line " << line; return 0;
    }
}

// WithParamInterface adds the parameter to a fixture that is already a Test, so the file helpers
// of SliceProfileFile stay available.
class SliceProfileLine : public SliceProfileFile, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SliceProfileLine, LoadsByPositionIntoValueAndLimits)
{
    const LineCase& c = GetParam();
    std::vector<std::string> lines = baseLines();
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    testsupport::writeFile(QString::fromStdString(path("case.ini")), joinLines(lines));

    SliceProfile p;
    const double defaultBefore = p.fill_density.defaultValue;
    ASSERT_TRUE(p.LoadSliceProfile(path("case.ini").c_str()));
    EXPECT_DOUBLE_EQ(cellValue(p, c.line, 0), c.value);
    EXPECT_DOUBLE_EQ(cellValue(p, c.line, 1), c.min);
    EXPECT_DOUBLE_EQ(cellValue(p, c.line, 2), c.max);
    EXPECT_DOUBLE_EQ(p.fill_density.defaultValue, defaultBefore) << "the value reader never changes defaults";
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.2) << "the neighbouring lines still read";
    EXPECT_DOUBLE_EQ(p.layer_height.max, 0.4);
    EXPECT_EQ(p.filament_material.value, 0);
}

// Integer cells drop the fraction, limits included: 2.9 gives 2, -0.7 gives 0 and 10.9 gives 10.
// That 0 is kept although the least is 1, so loading does not pull a value into its limits. Yes/no
// cells are true for any non-zero number in the table, even 0.5, which would be lost by converting
// to an integer first. Leading blanks, tabs and a trailing carriage return are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliceProfileLine,
    ::testing::Values(LineCase{5, "fill_density(%): 20 0 0", 20, 0, 0},
                      LineCase{5, "fill_density(%): 20 5 100", 20, 5, 100},
                      LineCase{5, "   fill_density(%):\t20   5 100\r", 20, 5, 100},
                      LineCase{45, "skirt_line_count: 2.9 1 10", 2, 1, 10},
                      LineCase{45, "skirt_line_count: -0.7 1 10", 0, 1, 10},
                      LineCase{45, "skirt_line_count: 4 1.9 10.9", 4, 1, 10},
                      LineCase{44, "fan_enabled(0=False,1=True): 0.5", 1, 0, 0},
                      LineCase{44, "fan_enabled(0=False,1=True): 2", 1, 0, 0},
                      LineCase{44, "fan_enabled(0=False,1=True): 0", 0, 0, 0},
                      LineCase{14, "support(0=None,1=Touching_buildplate,2=Everywhere): 2", 2, 0, 0}));

TEST_F(SliceProfileFile, EachReaderFillsItsOwnTarget)
{
    testsupport::writeFile(QString::fromStdString(path("base.ini")), joinLines(baseLines()));
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    // These cells are set so that the two readers can be told apart: a value must survive the
    // default reader, while a default must be replaced by it. The 2 in overmovex_length has to
    // become 0 there, and the 3 in preretract0_length has to wait for the value reader.
    p.layer_height.value = 0.15;
    p.preretract0_length.value = 3;
    p.seam_angle_weight1.value = 7;
    p.overmovex_length.defaultValue = 2;

    std::vector<std::string> lines = baseLines();
    lines[0] = "layer_height(mm): 0.3 0.1 0.5";
    testsupport::writeFile(QString::fromStdString(path("defaults.ini")), joinLines(lines));
    ASSERT_TRUE(p.SetProfileDataDefault(path("defaults.ini").c_str()));
    EXPECT_DOUBLE_EQ(p.layer_height.defaultValue, 0.3);
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.15);
    // Limits exist once per cell and both readers write them, so the file read last decides. They
    // become 0.1 to 0.5 here, and the value file below moves the least to 0.2.
    EXPECT_DOUBLE_EQ(p.layer_height.min, 0.1);
    EXPECT_DOUBLE_EQ(p.layer_height.max, 0.5);
    EXPECT_EQ(p.overmovex_length.defaultValue, 0);
    EXPECT_EQ(p.preretract0_length.value, 3) << "the default reader leaves values alone";

    lines[0] = "layer_height(mm): 0.25 0.2 0.6";
    testsupport::writeFile(QString::fromStdString(path("values.ini")), joinLines(lines));
    ASSERT_TRUE(p.LoadSliceProfile(path("values.ini").c_str()));
    EXPECT_DOUBLE_EQ(p.layer_height.value, 0.25);
    // Still the 0.3 from defaults.ini, not the 0.25 just loaded, because the value reader leaves
    // defaults alone.
    EXPECT_DOUBLE_EQ(p.layer_height.defaultValue, 0.3);
    EXPECT_DOUBLE_EQ(p.layer_height.min, 0.2);
    EXPECT_EQ(p.preretract0_length.value, 0);
    EXPECT_EQ(p.seam_angle_weight1.value, 0);
}

TEST_F(SliceProfileFile, ResetByMaterialTouchesOnlyItsSevenCells)
{
    SliceProfile p;
    std::vector<std::string> lines = baseLines();
    // Every value different from its default, each within its line's rule.
    for (std::string& l : lines) {
        // The first blank ends the key, which works because keys contain no blanks.
        const size_t sp = l.find(' ');
        const bool yesNo = l.rfind("wipe_tower(", 0) == 0 || l.rfind("ooze_shield", 0) == 0
                           || l.rfind("support_type", 0) == 0 || l.rfind("simple_mode", 0) == 0;
        // The right side is evaluated before the assignment, so the blanks are counted in the old
        // line. Three of them mean a limit line: "layer_height(mm): 0.2 0.05 0.4" becomes
        // "layer_height(mm): 2 1 2". A line with a single number just becomes 2, or 1 for the keys
        // picked out above.
        l = l.substr(0, sp) + (yesNo ? " 1" : " 2") + (std::count(l.begin(), l.end(), ' ') == 3 ? " 1 2" : "");
    }
    testsupport::writeFile(QString::fromStdString(path("twos.ini")), joinLines(lines));
    ASSERT_TRUE(p.LoadSliceProfile(path("twos.ini").c_str()));
    const std::vector<std::string> before = splitLines(fileText(p));
    p.ResetToDefaultvalueByMaterial();
    const std::vector<std::string> after = splitLines(fileText(p));
    ASSERT_EQ(before.size(), after.size());
    std::vector<int> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(static_cast<int>(i + 1));
    EXPECT_EQ(changed, (std::vector<int>{8, 13, 38, 65, 68, 71, 72}));
    EXPECT_DOUBLE_EQ(p.print_temperature.value, 210);
    EXPECT_DOUBLE_EQ(p.raft_airgap.value, 0.3);
}

// The sign of line decides how text is used: put in place of that line of the base file, taken as
// the whole file, or looked up as a named change. The name becomes part of the test name, so it
// may hold only letters, digits and underscores.
struct RefusedCase {
    const char* name;
    int line;           // 0: the whole file is `text`; -1: `text` names a change of the whole file
    const char* text;
    const char* reason; // what the refusal says
};

// Whole-file changes of the base file, named by the case's text.
std::vector<std::string> changedLines(std::vector<std::string> lines, const std::string& change)
{
    // Works on its own copy of the lines. Replacing the keys keeps everything from the first blank
    // on, so "layer_height(mm): 0.2 0.05 0.4" becomes "k 0.2 0.05 0.4" and only the key is wrong.
    // An unknown change name fails the test instead of passing on an unaltered, valid file.
    if (change == "first 80 lines")
        lines.resize(80);
    else if (change == "one line more")
        lines.push_back("extra_line: 1");
    else if (change == "lines reversed")
        std::reverse(lines.begin(), lines.end());
    else if (change == "lines 1 and 2 swapped")
        std::swap(lines[0], lines[1]);
    else if (change == "keys replaced")
        for (std::string& l : lines)
            l = "k" + l.substr(l.find(' '));
    else if (change == "a long hostile key")
        lines[0] = std::string(5000, 'x') + " 0.2 0.05 0.4";
    else if (change == "control bytes")
        lines[0] = std::string("\x01\x1b[2J\x7f") + " 0.2 0.05 0.4";
    else
        ADD_FAILURE() << "no change " << change;
    return lines;
}

class SliceProfileRefused : public SliceProfileFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SliceProfileRefused, KeepsTheProfileAndReportsFailure)
{
    const RefusedCase& c = GetParam();
    std::string content = c.text;
    if (c.line > 0) {
        std::vector<std::string> lines = baseLines();
        lines[static_cast<size_t>(c.line - 1)] = c.text;
        content = joinLines(lines);
    } else if (c.line < 0) {
        content = joinLines(changedLines(baseLines(), c.text));
    }
    testsupport::writeFile(QString::fromStdString(path("bad.ini")), content);

    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    // 0.15 and 0.07 differ from the 0.2 and 0.05 of the base file. When the fault is on a later
    // line, a reader that stored cells as it went would already have overwritten them, and the
    // comparison with before would show it.
    p.layer_height.value = 0.15;
    p.layer_height.min = 0.07;
    const std::string before = fileText(p);
    // The saved text shows values and limits but no defaults, so those need a copy of the profile
    // to compare with.
    const SliceProfile defaultsBefore = p;

    testing::internal::CaptureStdout();
    std::string valueReason, defaultReason;
    EXPECT_FALSE(p.LoadSliceProfile(path("bad.ini").c_str(), &valueReason));
    EXPECT_FALSE(p.SetProfileDataDefault(path("bad.ini").c_str(), &defaultReason));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(valueReason, c.reason);
    EXPECT_EQ(defaultReason, valueReason);
    // Keeps a very long key from filling the message: the key of 5000 characters is quoted
    // shortened, with dots at its end.
    EXPECT_LT(valueReason.size(), 160u) << "a reason is one short line";
    EXPECT_EQ(testsupport::readFile(QString::fromStdString(path("bad.ini"))), content) << "the file is only read";
    EXPECT_NE(out.find("Default profile loading failure!!"), std::string::npos) << out;
    EXPECT_EQ(out.find("complete"), std::string::npos) << out;
    EXPECT_EQ(fileText(p), before);
    EXPECT_DOUBLE_EQ(p.layer_height.defaultValue, defaultsBefore.layer_height.defaultValue);
    EXPECT_EQ(p.skirt_line_count.defaultValue, defaultsBefore.skirt_line_count.defaultValue);
}

// Blank lines do not count, so a file of nothing else holds 0 of 88 lines. 1e999 is beyond the
// range of a double and is refused like "inf" and "nan". 3000000000 and 2147483648 fit a double
// but not a 32-bit int, and must be refused rather than wrapped. Control bytes in a quoted key are
// each replaced by a question mark, while the printable "[2J" between them stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliceProfileRefused,
    ::testing::Values(
        RefusedCase{"Empty", 0, "", "the file holds 0 of 88 lines"},
        RefusedCase{"OnlyBlankLines", 0, "\n  \n\t\r\n", "the file holds 0 of 88 lines"},
        RefusedCase{"NotAProfile", 0, "<html><body>hello</body></html>\n",
                    "line 1 is \"<html><body>hello</body></html>\" where \"layer_height(mm):\" belongs"},
        RefusedCase{"WordForNumber", 5, "fill_density(%): twenty 0 100", "line 5: \"twenty\" is not a finite number"},
        RefusedCase{"Infinity", 1, "layer_height(mm): inf 0 1", "line 1: \"inf\" is not a finite number"},
        RefusedCase{"NotANumber", 9, "print_temperature2(C): nan", "line 9: \"nan\" is not a finite number"},
        RefusedCase{"Overflow", 7, "printer_speed(mm/s): 50 0 1e999", "line 7: \"1e999\" is not a finite number"},
        RefusedCase{"IntegerTooLarge", 87, "extruder_amount(1~5): 3000000000",
                    "extruder_amount 3e+09 is not one of the choices 1 to 5"},
        RefusedCase{"IntegerLimitTooLarge", 45, "skirt_line_count: 1 0 2147483648",
                    "skirt_line_count limits 0 to 2.14748e+09 lie outside 0 to 1000"},
        RefusedCase{"KeyWithoutNumber", 3, "retraction_enable(0=Disable,1=Enable):",
                    "line 3 has 0 numbers instead of 1"},
        RefusedCase{"CutMidLine", 0, "layer_height(mm): 0.2 0.05 0.4\nwall_thickness(mm): 0.8 0",
                    "line 2 has 2 numbers instead of 3"},
        RefusedCase{"TwoNumbers", 2, "wall_thickness(mm): 0.8 0.4", "line 2 has 2 numbers instead of 3"},
        RefusedCase{"FourNumbers", 2, "wall_thickness(mm): 0.8 0.4 1 2", "line 2 has 4 numbers instead of 3"},
        RefusedCase{"OneNumberOnALimitLine", 5, "fill_density(%): 20", "line 5 has 1 number instead of 3"},
        RefusedCase{"LimitsOnAChoiceLine", 14, "support(0=None,1=Touching_buildplate,2=Everywhere): 2 7 9",
                    "line 14 has 3 numbers instead of 1"},
        RefusedCase{"CommaDecimal", 1, "layer_height(mm): 0,2 0 1", "line 1: \"0,2\" is not a finite number"},
        RefusedCase{"MisspeltKey", 5, "fill_densty(%): 20 5 100",
                    "line 5 is \"fill_densty(%):\" where \"fill_density(%):\" belongs"},
        RefusedCase{"KeyWithoutItsUnit", 14, "support: 2", "line 14 is \"support:\" where "
                    "\"support(0=None,1=Touching_buildplate,2=Everywhere):\" belongs"},
        RefusedCase{"Truncated", -1, "first 80 lines", "the file holds 80 of 88 lines"},
        RefusedCase{"OneLineMore", -1, "one line more", "line 89: the file holds more than the 88 lines of its kind"},
        RefusedCase{"Reversed", -1, "lines reversed",
                    "line 1 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" where \"layer_height(mm):\" belongs"},
        RefusedCase{"Swapped", -1, "lines 1 and 2 swapped",
                    "line 1 is \"wall_thickness(mm):\" where \"layer_height(mm):\" belongs"},
        RefusedCase{"KeysReplaced", -1, "keys replaced", "line 1 is \"k\" where \"layer_height(mm):\" belongs"},
        RefusedCase{"LongHostileKey", -1, "a long hostile key",
                    "line 1 is \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" where \"layer_height(mm):\" belongs"},
        RefusedCase{"ControlBytesInTheKey", -1, "control bytes",
                    "line 1 is \"??[2J?\" where \"layer_height(mm):\" belongs"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SliceProfileFile, MissingFileIsRefused)
{
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    const std::string before = fileText(p);
    std::string reason;
    EXPECT_FALSE(p.LoadSliceProfile(path("nothing-here.ini").c_str(), &reason));
    // Only the beginning is compared; what follows the colon is left open and printed if the check
    // fails.
    EXPECT_EQ(reason.rfind("the file cannot be opened: ", 0), 0u) << reason;
    EXPECT_EQ(fileText(p), before);
}

TEST_F(SliceProfileFile, SaveReportsAFailureAndCreatesNothing)
{
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    // The parent folder does not exist, and saving must report that rather than create it.
    const std::string target = path("missing-folder/profile.ini");
    EXPECT_FALSE(p.SaveSliceProfile(target.c_str()));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing-folder"));

    // Saving over an existing file replaces it whole and leaves no temporary behind.
    const std::string existing = path("existing.ini");
    testsupport::writeFile(QString::fromStdString(existing), "old contents\n");
    ASSERT_TRUE(p.SaveSliceProfile(existing.c_str()));
    EXPECT_EQ(splitLines(testsupport::readFile(QString::fromStdString(existing))).size(), 88u);
    // Only existing.ini may be left. Calling fileText in this test would add snapshot.ini and
    // break the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Qt takes LC_NUMERIC from the environment: a comma-decimal locale must change
// neither what the profile files hold nor how they read.
TEST_F(SliceProfileFile, FilesIgnoreACommaDecimalLocale)
{
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    // Proves that the locale really changes number output. Without this check the test could pass
    // while everything was still written with points.
    ASSERT_STREQ(probe, "0,5");

    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    p.layer_height.min = 0.05;
    p.layer_height.max = 0.4;
    const std::vector<std::string> lines = splitLines(fileText(p));
    SliceProfile q;
    // The result is kept and asserted only after the locale is back, as is done for the machine
    // profile below. An ASSERT that failed here would leave the test with the comma locale still
    // set for the tests that follow.
    const bool loaded = q.LoadSliceProfile(path("snapshot.ini").c_str());

    MachineProfile m;
    // Without a path this takes the built-in defaults, which the next call copies into the values,
    // so the order matters for what gets saved.
    m.SetMachineDataDefault();
    m.SetMachineProfileFromDefaultAll();
    const std::string machinePath = path("machine.ini");
    const bool saved = m.SaveMachineProfile(machinePath.c_str());
    MachineProfile n;
    const bool machineLoaded = n.LoadMachineProfile(machinePath.c_str());
    // Has to stand between the last file access under test and the first assertion on its results.
    engine::useCNumericLocale();

    ASSERT_EQ(lines.size(), 88u);
    EXPECT_EQ(lines[0], "layer_height(mm): 0.2 0.05 0.4");
    ASSERT_TRUE(loaded);
    EXPECT_DOUBLE_EQ(q.layer_height.value, 0.2);
    EXPECT_DOUBLE_EQ(q.layer_height.min, 0.05);
    ASSERT_TRUE(saved);
    // 21.6 has a fraction, so a comma written by the locale would show up in the file. Reading it
    // back into n checks the other direction.
    EXPECT_NE(testsupport::readFile(QString::fromStdString(machinePath)).find("extruder_offset_y1(mm): 21.6\n"),
              std::string::npos);
    ASSERT_TRUE(machineLoaded);
    EXPECT_DOUBLE_EQ(n.extruder_offset_y1.value, 21.6);
}

} // namespace
