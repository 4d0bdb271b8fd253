// Walks the profile tree shipped beside the executables: every file must load
// through the program's own readers and hold what the dialogs rely on.
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/SliceProfile.h"

#include "TextLines.h"
#include "common/QuietProfileLoad.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Must stay in name order, because the folder listing it is compared with is sorted by name. The
// same list supplies the parameters of the ShippedModel tests.
const QStringList kModels = {"KV410", "KV520", "KV521", "KV522", "KV630"};
const QStringList kMaterials = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
const QStringList kPresets = {"speed", "standard", "silent", "quality"};

using profilestest::splitLines;

// Drops the first blank-delimited word as the key, then collects doubles until one fails to parse.
// "layer_height(mm): 0.2 0 0" gives {0.2, 0, 0}. A word that is not a number ends the list without
// an error, and a key with a space inside would give an empty list.
std::vector<double> numbersOf(const std::string& line)
{
    std::istringstream in(line);
    std::string key;
    in >> key;
    std::vector<double> n;
    for (double d; in >> d;)
        n.push_back(d);
    return n;
}

QString modelFolder(const QString& model)
{
    return PathFinder::PathInApplicationOwnDirectory("profile/" + model);
}

TEST(ShippedProfiles, ExactlyTheFiveModelFolders)
{
    QDir profile(PathFinder::PathInApplicationOwnDirectory("profile"));
    ASSERT_TRUE(profile.exists()) << profile.path().toStdString();
    EXPECT_EQ(profile.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), kModels);
}

// Runs each TEST_P once per model, with the folder name as parameter. GoogleTest builds a new
// fixture for every run, so the fixed file names used in the temporary folder cannot collide
// between models.
class ShippedModel : public ::testing::TestWithParam<QString> {
protected:
    QTemporaryDir dir;
};

TEST_P(ShippedModel, MachineSettingsLoadAndRewriteIdentically)
{
    const QString model = GetParam();
    const QString path = modelFolder(model) + "/machine_setting_value.ini";
    const std::string text = testsupport::readFile(path);
    ASSERT_EQ(splitLines(text).size(), 17u);

    MachineProfile m;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.SetMachineDataDefault(path.toUtf8().constData()));
    ASSERT_TRUE(m.LoadMachineProfile(path.toUtf8().constData()));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("failure"), std::string::npos);

    // These two models are expected to have no heated bed. The same pair is named again in the
    // start/end code test and in the slice profile test, so a change here has to be made in all
    // three.
    const bool noBed = model == "KV521" || model == "KV522";
    EXPECT_EQ(m.has_heated_bed.value, !noBed);
    EXPECT_GE(m.machine_width.value, 150);
    EXPECT_LE(m.machine_width.value, 300);
    EXPECT_GE(m.machine_depth.value, 150);
    EXPECT_GE(m.machine_height.value, 150);
    // Both comparisons are strict, so steps_per_e may not sit on one of its limits, and limits
    // left at 0 0 fail as well.
    EXPECT_LT(m.steps_per_e.min, m.steps_per_e.value);
    EXPECT_LT(m.steps_per_e.value, m.steps_per_e.max);
    EXPECT_GE(m.extruder_count.value, 1);

    const std::string saved = (dir.path() + "/m.ini").toStdString();
    ASSERT_TRUE(m.SaveMachineProfile(saved.c_str()));
    // Comparing whole texts also catches number formatting: a shipped file that spells a number
    // differently from the writer fails even though it loads to the same value.
    EXPECT_EQ(testsupport::readFile(QString::fromStdString(saved)), text) << "shipped file is not in the written format";
}

TEST_P(ShippedModel, StartAndEndCodeLoadWithoutWhatTheGeneratorAdds)
{
    const QString path = modelFolder(GetParam()) + "/profile_start_end_code.ini";
    const std::vector<std::string> fileLines = splitLines(testsupport::readFile(path));
    ASSERT_FALSE(fileLines.empty());
    EXPECT_EQ(fileLines[0], ";[START CODE]");

    MachineProfile m;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.LoadStartEndDefaultCode(path.toUtf8().constData()));
    // The whole output is compared, so one extra message from the reader fails the test, not just
    // a missing success line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Start_End file loading complete!!\n\n");
    EXPECT_FALSE(m.startCode.empty());
    // The search looks anywhere in the text, so a command that is merely mentioned in a comment of
    // the start code fails too.
    for (const char* added : {"M104", "M109", "M140", "M190", "G28", "M206"})
        EXPECT_EQ(m.startCode.find(added), std::string::npos) << added;
    EXPECT_NE(m.endCode.find("M104 S0"), std::string::npos);
    EXPECT_NE(m.endCode.find("M107"), std::string::npos);
    EXPECT_NE(m.endCode.find("M84"), std::string::npos);
    const bool noBed = GetParam() == "KV521" || GetParam() == "KV522";
    // Bed heating must be switched off exactly when the model has a bed: the end code of a bedless
    // model may not contain the command at all.
    EXPECT_EQ(m.endCode.find("M140 S0") != std::string::npos, !noBed);
}

// The lines that carry limits, as the program itself writes a profile.
std::vector<size_t> limitLinesOfTheFormat()
{
    // Finds the limit lines by saving a default profile instead of keeping a table here. Limits
    // that were never set are still written, as in "0.2 0 0", so three numbers mark such a line.
    // The positions are zero-based.
    QTemporaryDir dir;
    SliceProfile p;
    p.SetSliceProfileFromDefaultAll();
    const std::string path = (dir.path() + "/format.ini").toStdString();
    // An ASSERT cannot be used in a function that returns a value. If the save fails, the caller's
    // check for 49 positions stops the test.
    EXPECT_TRUE(p.SaveSliceProfile(path.c_str()));
    std::vector<size_t> lines;
    const std::vector<std::string> all = splitLines(testsupport::readFile(QString::fromStdString(path)));
    for (size_t i = 0; i < all.size(); ++i)
        if (numbersOf(all[i]).size() == 3)
            lines.push_back(i);
    return lines;
}

TEST_P(ShippedModel, EveryProfileFileLoadsAndRewritesIdentically)
{
    const QString model = GetParam();
    const std::vector<size_t> limitPositions = limitLinesOfTheFormat();
    // 49 lines with value and limits plus 39 with a single number make up the 88 lines of a file.
    ASSERT_EQ(limitPositions.size(), 49u);
    // Five materials with one full profile and four presets each give 25 names.
    QStringList expected;
    for (const QString& material : kMaterials) {
        expected << "profile_setting_value_" + material + ".ini";
        for (const QString& preset : kPresets)
            expected << "profile_setting_easy_" + preset + "_" + material + ".ini";
    }
    const QStringList present = QDir(modelFolder(model)).entryList({"profile_setting_*.ini"}, QDir::Files);
    // Only the number of files is compared here. An expected file that is absent is caught in the
    // loop below, where it cannot supply the 88 lines.
    EXPECT_EQ(present.size(), expected.size());

    for (const QString& name : expected) {
        SCOPED_TRACE(model.toStdString() + "/" + name.toStdString());
        // "profile_setting_easy_speed_PETG.ini" is cut at its last underscore to "PETG.ini", then
        // at the dot to "PETG", which is index 3.
        const int material = kMaterials.indexOf(name.section('_', -1).section('.', 0, 0));
        const QString path = modelFolder(model) + "/" + name;
        const std::string text = testsupport::readFile(path);
        const std::vector<std::string> fileLines = splitLines(text);
        ASSERT_EQ(fileLines.size(), 88u);

        std::vector<size_t> limitLines;
        for (size_t i = 0; i < fileLines.size(); ++i) {
            const std::string& line = fileLines[i];
            const std::vector<double> n = numbersOf(line);
            ASSERT_TRUE(n.size() == 1 || n.size() == 3) << line;
            if (n.size() == 3) {
                limitLines.push_back(i);
                // Least and greatest must differ, which rules out the 0 0 of unset limits, while
                // the value itself may equal either one.
                EXPECT_LT(n[1], n[2]) << line;
                EXPECT_LE(n[1], n[0]) << line;
                EXPECT_LE(n[0], n[2]) << line;
            }
        }
        EXPECT_EQ(limitLines, limitPositions) << "limits on other lines than the program writes them";
        // Line 88 names the file's own material.
        EXPECT_EQ(fileLines[87], "filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS): " + std::to_string(material));

        SliceProfile p;
        testing::internal::CaptureStdout();
        // This reader fills the defaultValue members, so the checks that follow look at those. The
        // value members are filled further down by LoadSliceProfile.
        ASSERT_TRUE(p.SetProfileDataDefault(path.toUtf8().constData()));
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("failure"), std::string::npos);
        EXPECT_EQ(p.filament_material.defaultValue, material);
        EXPECT_GT(p.layer_height.defaultValue, 0);
        EXPECT_GT(p.nozzle_size.defaultValue, 0);
        EXPECT_GT(p.print_temperature.defaultValue, 150);
        EXPECT_LE(p.print_temperature.defaultValue, 260);
        EXPECT_EQ(p.extruder_amount.defaultValue, 1);
        if (model == "KV521" || model == "KV522") {
            EXPECT_EQ(p.print_bed_temperature.defaultValue, 0);
        }

        // Values through the other reader, then written back: the same bytes.
        ASSERT_TRUE(p.LoadSliceProfile(path.toUtf8().constData()));
        const std::string saved = (dir.path() + "/p.ini").toStdString();
        ASSERT_TRUE(p.SaveSliceProfile(saved.c_str()));
        EXPECT_EQ(testsupport::readFile(QString::fromStdString(saved)), text);

        // Imported as a user's file, then exported and imported again: taken
        // both times, and the export holds the same bytes and values.
        SliceProfile imported;
        QString reason;
        const bool taken = testsupport::loadUserSliceProfileQuietly(path, &imported, &reason);
        ASSERT_TRUE(taken) << reason.toStdString();
        const QString exported = dir.path() + "/export.ini";
        ASSERT_TRUE(imported.SaveSliceProfile(QFile::encodeName(exported).constData()));
        EXPECT_EQ(testsupport::readFile(exported), text);
        SliceProfile again;
        const bool takenAgain = testsupport::loadUserSliceProfileQuietly(exported, &again, &reason);
        ASSERT_TRUE(takenAgain) << reason.toStdString();
        // p took its values from the shipped file, so these comparisons show that nothing changed
        // on the way through import, export and second import.
        EXPECT_EQ(again.layer_height.value, p.layer_height.value);
        EXPECT_EQ(again.print_temperature.max, p.print_temperature.max);
        EXPECT_EQ(again.filament_material.value, material);
        ASSERT_TRUE(again.SaveSliceProfile(saved.c_str()));
        EXPECT_EQ(testsupport::readFile(QString::fromStdString(saved)), text);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, which the model names satisfy.
INSTANTIATE_TEST_SUITE_P(Models, ShippedModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

TEST(ShippedConfig, ChoosesTheSecureLocation)
{
    testing::internal::CaptureStdout();
    const ConfigParser parser(PathFinder::PathInApplicationOwnDirectory("Config.xml"));
    // Reading the shipped configuration must not print anything, so a warning from the parser
    // counts as a failure.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(parser.ApplicationDataLocation(), "secure");
    EXPECT_EQ(parser.Version(), "1.1.3");
}

} // namespace
