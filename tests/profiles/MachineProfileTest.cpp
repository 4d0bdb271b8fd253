#include "profiles/MachineProfile.h"

#include "TextLines.h"
#include "common/TestSupport.h"

#include <QTemporaryDir>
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
                      MachineLineCase{1, "machine_width(mm): -3.7", "width", -3, 0, 0},
                      MachineLineCase{1, "machine_width(mm): 210 100 300", "width", 210, 0, 0},
                      MachineLineCase{4, "steps_per_e(mm): 93", "steps", 93, 0, 0},
                      MachineLineCase{4, "steps_per_e(mm): 93 50 150", "steps", 93, 50, 150},
                      MachineLineCase{4, "wrong_key 93.5 50 150", "steps", 93.5, 50, 150},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 2", "bed", 1, 0, 0},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 0.5", "bed", 1, 0, 0},
                      MachineLineCase{7, "has_heated_bed(0=False,1=True): 0", "bed", 0, 0, 0},
                      MachineLineCase{9, "extruder_count: 2.9", "count", 2, 0, 0}));

TEST_F(MachineFile, ValueReaderAndShortFiles)
{
    std::vector<std::string> lines = machineLines();
    std::swap(lines[0], lines[1]); // keys are not looked at
    const std::string swapped = write("swapped.ini", joinLines(lines));
    MachineProfile m;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.LoadMachineProfile(swapped.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mahcine profile loading complete!!\n\n");
    EXPECT_EQ(m.machine_width.value, 200);
    EXPECT_EQ(m.machine_depth.value, 210);
    EXPECT_DOUBLE_EQ(m.steps_per_e.min, 50);
    EXPECT_EQ(m.machine_width.defaultValue, 0);

    lines = machineLines();
    lines.resize(10);
    const std::string shortFile = write("short.ini", joinLines(lines));
    ASSERT_TRUE(m.LoadMachineProfile(shortFile.c_str()));
    EXPECT_DOUBLE_EQ(m.extruder_offset_x1.value, 0);
    for (const ProfileDataD* c : {&m.extruder_offset_y1, &m.extruder_offset_x2, &m.extruder_offset_y2, &m.extruder_offset_x3,
                                  &m.extruder_offset_y3, &m.extruder_offset_x4, &m.extruder_offset_y4})
        EXPECT_EQ(c->value, 0.0);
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

TEST_F(MachineFile, UnreadableOrCorruptFileIsRefusedAndChangesNothing)
{
    MachineProfile m;
    const std::string good = write("good.ini", kMachineFile);
    ASSERT_TRUE(m.LoadMachineProfile(good.c_str()));
    ASSERT_TRUE(m.SetMachineDataDefault(good.c_str()));

    std::vector<std::string> wordLines = machineLines();
    wordLines[2] = "machine_height(mm): tall";
    std::vector<std::string> hugeLines = machineLines();
    hugeLines[0] = "machine_width(mm): 1e12";
    const std::string bad[] = {(dir.path() + "/missing.ini").toStdString(), write("empty.ini", ""),
                               write("word.ini", joinLines(wordLines)), write("huge.ini", joinLines(hugeLines))};
    for (const std::string& path : bad) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m.LoadMachineProfile(path.c_str())) << path;
        EXPECT_FALSE(m.SetMachineDataDefault(path.c_str())) << path;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Mahcine profile loading failure!!"), std::string::npos) << out;
        EXPECT_NE(out.find(path + " Default profile loading failure!!"), std::string::npos) << out;
        EXPECT_EQ(m.machine_width.value, 210);
        EXPECT_EQ(m.machine_height.defaultValue, 195);
        EXPECT_DOUBLE_EQ(m.steps_per_e.max, 150);
    }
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
