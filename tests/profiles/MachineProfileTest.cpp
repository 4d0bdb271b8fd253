#include "profiles/MachineProfile.h"

#include "TextLines.h"
#include "common/TestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const char* const kMachineFile =
    "machine_width(mm): 210\n"
    "machine_depth(mm): 200\n"
    "machine_height(mm): 195\n"
    "steps_per_e(mm): 93 50 150\n"
    "machine_shape: 0\n"
    "machine_center_is_zero(0=False,1=True): 0\n"
    "has_heated_bed(0=False,1=True): 1\n"
    "auto_center(0=False,1=True): 1\n"
    "extruder_count: 1\n"
    "extruder_offset_x1(mm): 0\n"
    "extruder_offset_y1(mm): 21.6\n"
    "extruder_offset_x2(mm): 1.5\n"
    "extruder_offset_y2(mm): -2\n"
    "extruder_offset_x3(mm): 3\n"
    "extruder_offset_y3(mm): 4\n"
    "extruder_offset_x4(mm): 5\n"
    "extruder_offset_y4(mm): 6.25\n";

std::vector<std::string> machineLines()
{
    return profilestest::splitLines(kMachineFile);
}

using profilestest::joinLines;

class MachineFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string write(const char* name, const std::string& text)
    {
        const QString p = dir.path() + "/" + name;
        testsupport::writeFile(p, text);
        return p.toStdString();
    }
};

struct MachineLineCase {
    int line;
    const char* text;
    const char* cell;
    double value, min, max;
};

double defaultOf(const MachineProfile& m, const std::string& cell, int what)
{
    if (cell == "width")
        return what == 0 ? m.machine_width.defaultValue : 0;
    if (cell == "steps")
        return what == 0 ? m.steps_per_e.defaultValue : what == 1 ? m.steps_per_e.min : m.steps_per_e.max;
    if (cell == "bed")
        return what == 0 ? m.has_heated_bed.defaultValue : 0;
    if (cell == "count")
        return what == 0 ? m.extruder_count.defaultValue : 0;
    ADD_FAILURE() << cell;
    return 0;
}

class MachineLine : public MachineFile, public ::testing::WithParamInterface<MachineLineCase> {};

TEST_P(MachineLine, DefaultReaderTakesTheLineByPosition)
{
    const MachineLineCase& c = GetParam();
    std::vector<std::string> lines = machineLines();
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    const std::string path = write("machine.ini", joinLines(lines));
    MachineProfile m;
    ASSERT_TRUE(m.SetMachineDataDefault(path.c_str()));
    EXPECT_DOUBLE_EQ(defaultOf(m, c.cell, 0), c.value);
    EXPECT_DOUBLE_EQ(defaultOf(m, c.cell, 1), c.min);
    EXPECT_DOUBLE_EQ(defaultOf(m, c.cell, 2), c.max);
    EXPECT_EQ(m.machine_width.value, 0) << "the default reader leaves values alone";
    EXPECT_DOUBLE_EQ(m.extruder_offset_y4.defaultValue, 6.25);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineLine,
    ::testing::Values(MachineLineCase{1, "machine_width(mm): 210.9", "width", 210, 0, 0},
                      MachineLineCase{1, "machine_width(mm): 1.5", "width", 1, 0, 0},
                      MachineLineCase{1, "machine_width(mm): 2000.9", "width", 2000, 0, 0},
                      MachineLineCase{4, "steps_per_e(mm): 93 50 150", "steps", 93, 50, 150},
                      MachineLineCase{4, "steps_per_e(mm):  93.5\t50 150\r", "steps", 93.5, 50, 150},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 2", "bed", 1, 0, 0},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 0.5", "bed", 1, 0, 0},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 0", "bed", 0, 0, 0},
                      MachineLineCase{9, "extruder_count: 2.9", "count", 2, 0, 0}));

TEST_F(MachineFile, ValueReaderFillsTheValues)
{
    const std::string path = write("machine.ini", kMachineFile);
    MachineProfile m;
    testing::internal::CaptureStdout();
    std::string reason = "stale";
    ASSERT_TRUE(m.LoadMachineProfile(path.c_str(), &reason));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mahcine profile loading complete!!\n\n");
    EXPECT_EQ(reason, "stale") << "a reason only for a refusal";
    EXPECT_EQ(m.machine_width.value, 210);
    EXPECT_EQ(m.machine_depth.value, 200);
    EXPECT_DOUBLE_EQ(m.steps_per_e.min, 50);
    EXPECT_DOUBLE_EQ(m.extruder_offset_y4.value, 6.25);
    EXPECT_EQ(m.machine_width.defaultValue, 0);
}

TEST_F(MachineFile, DefaultsToValuesAndBuiltInDefaults)
{
    MachineProfile m;
    EXPECT_TRUE(m.model.isEmpty());
    EXPECT_TRUE(m.startCode.empty());
    m.SetMachineDataDefault();
    EXPECT_EQ(m.machine_width.defaultValue, 210);
    EXPECT_EQ(m.machine_depth.defaultValue, 200);
    EXPECT_EQ(m.machine_height.defaultValue, 195);
    EXPECT_TRUE(m.has_heated_bed.defaultValue);
    EXPECT_DOUBLE_EQ(m.extruder_offset_y1.defaultValue, 21.6);
    EXPECT_EQ(m.machine_width.value, 0);

    const std::string path = write("machine.ini", kMachineFile);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.SetMachineDataDefault(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), path + " Default profile loading complete!!\n\n");
    m.SetMachineProfileFromDefaultAll();
    EXPECT_EQ(m.machine_width.value, m.machine_width.defaultValue);
    EXPECT_DOUBLE_EQ(m.steps_per_e.value, 93);
    EXPECT_TRUE(m.auto_center.value);
    EXPECT_FALSE(m.machine_center_is_zero.value);
    EXPECT_EQ(m.extruder_count.value, 1);
    EXPECT_DOUBLE_EQ(m.extruder_offset_x2.value, 1.5);
    EXPECT_DOUBLE_EQ(m.extruder_offset_y4.value, 6.25);

    // Written values read back to the same file.
    const std::string saved = (dir.path() + "/saved.ini").toStdString();
    ASSERT_TRUE(m.SaveMachineProfile(saved.c_str()));
    EXPECT_EQ(testsupport::readFile(QString::fromStdString(saved)), kMachineFile);
    EXPECT_FALSE(m.SaveMachineProfile((dir.path() + "/no/such/folder.ini").toStdString().c_str()));
}

struct MachineRefusedCase {
    const char* name;
    int line;           // 1-based line replaced by `text`; 0: `text` names a change of the whole file
    const char* text;
    const char* reason;
};

class MachineRefused : public MachineFile, public ::testing::WithParamInterface<MachineRefusedCase> {};

TEST_P(MachineRefused, BothReadersRefuseWithTheReasonAndChangeNothing)
{
    const MachineRefusedCase& c = GetParam();
    std::vector<std::string> lines = machineLines();
    const std::string change = c.text;
    if (c.line > 0)
        lines[static_cast<size_t>(c.line - 1)] = c.text;
    else if (change == "first 4 lines")
        lines.resize(4);
    else if (change == "first 16 lines")
        lines.resize(16);
    else if (change == "no lines")
        lines.clear();
    else if (change == "one line more")
        lines.push_back("extruder_offset_x5(mm): 0");
    else if (change == "lines 1 and 2 swapped")
        std::swap(lines[0], lines[1]);
    else if (change == "lines reversed")
        std::reverse(lines.begin(), lines.end());
    const std::string content = joinLines(lines);
    const std::string path = write("machine.ini", content);

    MachineProfile m;
    const std::string good = write("good.ini", kMachineFile);
    ASSERT_TRUE(m.LoadMachineProfile(good.c_str()));
    ASSERT_TRUE(m.SetMachineDataDefault(good.c_str()));

    testing::internal::CaptureStdout();
    std::string valueReason, defaultReason;
    EXPECT_FALSE(m.LoadMachineProfile(path.c_str(), &valueReason));
    EXPECT_FALSE(m.SetMachineDataDefault(path.c_str(), &defaultReason));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(valueReason, c.reason);
    EXPECT_EQ(defaultReason, valueReason);
    EXPECT_NE(out.find("Mahcine profile loading failure!!"), std::string::npos) << out;
    EXPECT_NE(out.find(path + " Default profile loading failure!!"), std::string::npos) << out;
    EXPECT_EQ(out.find("complete"), std::string::npos) << out;
    EXPECT_EQ(m.machine_width.value, 210);
    EXPECT_EQ(m.machine_height.defaultValue, 195);
    EXPECT_DOUBLE_EQ(m.steps_per_e.max, 150);
    EXPECT_DOUBLE_EQ(m.extruder_offset_y4.defaultValue, 6.25);
    EXPECT_EQ(testsupport::readFile(QString::fromStdString(path)), content) << "the file is only read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineRefused,
    ::testing::Values(
        MachineRefusedCase{"NegativeWidth", 1, "machine_width(mm): -210", "machine_width(mm) -210 lies outside 1 to 2000"},
        MachineRefusedCase{"ZeroDepth", 2, "machine_depth(mm): 0", "machine_depth(mm) 0 lies outside 1 to 2000"},
        MachineRefusedCase{"NegativeHeight", 3, "machine_height(mm): -1", "machine_height(mm) -1 lies outside 1 to 2000"},
        MachineRefusedCase{"WidthUnderOne", 1, "machine_width(mm): 0.9", "machine_width(mm) 0.9 lies outside 1 to 2000"},
        MachineRefusedCase{"HeightAboveTwoMetres", 3, "machine_height(mm): 2001",
                           "machine_height(mm) 2001 lies outside 1 to 2000"},
        MachineRefusedCase{"WidthBeyondAnInteger", 1, "machine_width(mm): 1e12",
                           "machine_width(mm) 1e+12 lies outside 1 to 2000"},
        MachineRefusedCase{"WordForNumber", 3, "machine_height(mm): tall", "line 3: \"tall\" is not a finite number"},
        MachineRefusedCase{"FourOfSeventeenLines", 0, "first 4 lines", "the file holds 4 of 17 lines"},
        MachineRefusedCase{"SixteenLines", 0, "first 16 lines", "the file holds 16 of 17 lines"},
        MachineRefusedCase{"Empty", 0, "no lines", "the file holds 0 of 17 lines"},
        MachineRefusedCase{"OneLineMore", 0, "one line more",
                           "line 18: the file holds more than the 17 lines of its kind"},
        MachineRefusedCase{"Swapped", 0, "lines 1 and 2 swapped",
                           "line 1 is \"machine_depth(mm):\" where \"machine_width(mm):\" belongs"},
        MachineRefusedCase{"Reversed", 0, "lines reversed",
                           "line 1 is \"extruder_offset_y4(mm):\" where \"machine_width(mm):\" belongs"},
        MachineRefusedCase{"WrongKey", 4, "wrong_key 93.5 50 150",
                           "line 4 is \"wrong_key\" where \"steps_per_e(mm):\" belongs"},
        MachineRefusedCase{"LimitsOnTheWidth", 1, "machine_width(mm): 210 100 300", "line 1 has 3 numbers instead of 1"},
        MachineRefusedCase{"StepsWithoutLimits", 4, "steps_per_e(mm): 93", "line 4 has 1 number instead of 3"}),
    [](const ::testing::TestParamInfo<MachineRefusedCase>& info) { return std::string(info.param.name); });

TEST_F(MachineFile, MissingFileIsRefused)
{
    MachineProfile m;
    std::string reason;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m.LoadMachineProfile((dir.path() + "/missing.ini").toStdString().c_str(), &reason));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reason.rfind("the file cannot be opened: ", 0), 0u) << reason;
    EXPECT_EQ(m.machine_width.value, 0);
}

struct CodeCase {
    const char* name;
    const char* file;   // nullptr: no file at all
    bool ok;
    const char* start;
    const char* end;
};

class StartEndCode : public MachineFile, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(StartEndCode, SplitsAtTheTags)
{
    const CodeCase& c = GetParam();
    const std::string path = c.file ? write("code.ini", c.file) : (dir.path() + "/none.ini").toStdString();
    MachineProfile m;
    m.startCode = "stale start\n";
    m.endCode = "stale end\n";
    EXPECT_EQ(m.LoadStartEndDefaultCode(path.c_str()), c.ok);
    EXPECT_EQ(m.startCode, c.start);
    EXPECT_EQ(m.endCode, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartEndCode,
    ::testing::Values(
        CodeCase{"Documented", ";[START CODE]\nG28\n\nM104 S0;[END CODE]\nM84", true, "G28\n\n", "M84\n"},
        CodeCase{"TagInsideFirstLine", "abc ;[START CODE] def\nG1 X1\n;[END CODE]\nM84\n", true, "G1 X1\n", "M84\n"},
        CodeCase{"EmptyFirstLine", "\n;[START CODE]\nG28\n;[END CODE]\nM84\n", false, "", ""},
        CodeCase{"EmptyFile", "", false, "", ""},
        CodeCase{"CarriageReturnsStay", ";[START CODE]\r\nG28\r\n;[END CODE]\r\nM84\r\n", true, "G28\r\n", "M84\r\n"},
        CodeCase{"NoEndTag", ";[START CODE]\nG28\nM84", true, "G28\nM84\n", ""},
        CodeCase{"EmptyLinesInEndCode", ";[START CODE]\n;[END CODE] trailing\n\nM84\n\n", true, "", "\nM84\n\n"},
        CodeCase{"MissingFile", nullptr, false, "", ""}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

} // namespace
