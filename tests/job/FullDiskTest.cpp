// The G-code files the user keeps on a full disk: the saved copy and the
// assembled final file fail, keep the old file whole and leave no temporary.
#include "job/FileCopy.h"
#include "job/GCodeFile.h"

#include "common/FullFolder.h"
#include "common/TestSupport.h"
#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "profiles/SliceProfile.h"
#include "slicer/zoltDataStorage.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::FullFolder;

const std::string kOldJob = "; the user's earlier job\nG1 X1 Y1\n";

// A job under Qt's 16 KiB write buffer: the size that was once copied as 0 bytes with success.
std::string smallJob()
{
    std::string text;
    // Stops at the first line that reaches 12 KiB, so the text ends only a few bytes above 12288
    // and well below 16384.
    for (int i = 0; text.size() < 12 * 1024; ++i)
        text += engine::strprintf("G1 X%d.000 Y1.000 E%d.0\n", i, i);
    return text;
}

// One way of writing a file the user keeps. The callback returns true on success, and may leave
// `why` empty if it reports its reason on stderr.
struct JobWriterCase {
    const char* name;
    // Writes into `target` from `source`, a finished small job outside the full folder.
    std::function<bool(const QString& source, const QString& target, QString* why)> write;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// JobWriterCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const JobWriterCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<JobWriterCase> {
protected:
    // Kept apart from the full folder, so that the source can be written and read whatever the
    // state of the target's disk.
    QTemporaryDir sourceDir;
};

TEST_P(FullDisk, FailsKeepsTheOldFileAndGivesTheReason)
{
    const QString source = sourceDir.filePath("job.tempGcod2");
    testsupport::writeFile(source, smallJob());
    FullFolder folder;
    const QString target = folder.filePath("part.gcode");
    testsupport::writeFile(target, kOldJob);
    // The folder is filled only after the old file is in place, as that write needs room itself.
    folder.fill();

    QString why;
    // Captured because a writer may give its reason only here; the check below then looks for the
    // target's file name in the text.
    testing::internal::CaptureStderr();
    const bool written = GetParam().write(source, target, &why);
    const std::string err = testing::internal::GetCapturedStderr();
    // Room is made before any check, so a failed expectation doesn't leave the folder full, and
    // the second write can succeed.
    folder.unfill();

    EXPECT_FALSE(written);
    EXPECT_TRUE(!why.isEmpty() || err.find("part.gcode") != std::string::npos) << "a reason for the developer";
    EXPECT_EQ(testsupport::readFile(target), kOldJob);
    EXPECT_EQ(folder.files(), QStringList{"part.gcode"}) << "no temporary left";

    // With room again the same write goes through.
    ASSERT_TRUE(GetParam().write(source, target, &why)) << why.toStdString();
    // Different content shows that the second write really replaced the old file and didn't just
    // return true.
    EXPECT_NE(testsupport::readFile(target), kOldJob);
    EXPECT_EQ(folder.files(), QStringList{"part.gcode"});
}

// Enough input for a complete final file: default profile, short start and end code, a printer
// model and a model path with an extension.
GCodeFileInputs inputs()
{
    SliceProfile profile;
    profile.SetProfileDataDefault();
    profile.SetSliceProfileFromDefaultAll();
    ConfigSettings settings;
    settings.startCode = "\nG28\n";
    settings.endCode = "M104 S0\n";
    GCodeFileInputs in;
    in.takeProfile(profile, settings);
    in.printerModel = "KV520";
    in.currentFilePath = "/models/part.stl";
    return in;
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::Values(
    JobWriterCase{"saved_copy",
                  [](const QString& source, const QString& target, QString* why) {
                      // Anything but Copied counts as failure, so a cancelled copy or an
                      // unreadable source would be one too.
                      return copyFileWhole(source, target, nullptr, why) == CopyResult::Copied;
                  }},
    JobWriterCase{"final_file",
                  [](const QString& source, const QString& target, QString* why) {
                      return assembleGCodeFile(inputs(), source, target, why);
                  }},
    JobWriterCase{"plate_stl",
                  [](const QString&, const QString& target, QString* why) {
                      // This writer ignores the source and saves a plate built here. The plate
                      // gets one model of sixty faces that share no vertices: face i uses vertices
                      // 3i to 3i + 2, so face 2 has 6, 7 and 8.
                      zoltDataStorage plate;
                      plate.volumes.emplace_back();
                      zoltVolume& model = plate.volumes.back();
                      for (int i = 0; i < 60; ++i) {
                          for (int k = 0; k < 3; ++k)
                              model.vertices.emplace_back(FPoint3(i, k, 0.5 * k));
                          model.faces.emplace_back();
                          for (int k = 0; k < 3; ++k)
                              model.faces.back().vertexIndex[k] = 3 * i + k;
                      }
                      // The save returns only a bool, so `why` is emptied and the test must find
                      // the reason on stderr.
                      why->clear();
                      // The temporary byte array lives until the end of the full expression, so
                      // the pointer stays valid during the call.
                      return plate.saveModelSTL_ascii(target.toLocal8Bit().constData());
                  }}),
    [](const ::testing::TestParamInfo<JobWriterCase>& info) { return std::string(info.param.name); });

} // namespace
