// A printer model's files load together or not at all, and the failure names
// the file that was missing.
#include "profiles/MachineProfile.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/SliceProfile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kFiles[] = {"profile_start_end_code.ini", "machine_setting_value.ini",
                              "profile_setting_value_PLA.ini"};

// A copy of the shipped KV520 folder (the three files the loader reads),
// with its bed changed so a successful load is visible.
QString copyModelFolder(const QTemporaryDir& dir)
{
    const QString shipped = PrinterModelFiles::shipped("KV520").folder;
    const QString folder = dir.filePath("KV999");
    for (const char* name : kFiles) {
        std::string text = testsupport::readFile(shipped + name);
        if (QString(name) == "machine_setting_value.ini") {
            const auto at = text.find("machine_width(mm): 210");
            EXPECT_NE(at, std::string::npos);
            text.replace(at, 22, "machine_width(mm): 123");
        }
        testsupport::writeFile(folder + "/" + name, text);
    }
    return folder;
}

// The files of the copied model "KV999", with its PLA profile when asked.
PrinterModelFiles copiedModelFiles(const QTemporaryDir& dir, bool withProfile = true)
{
    PrinterModelFiles files;
    files.model = "KV999";
    files.folder = copyModelFolder(dir);
    if (withProfile)
        files.profileFile = files.filePath("profile_setting_value_PLA.ini");
    return files;
}

TEST(PrinterModelFiles, ShippedFolderEndsWithTheModel)
{
    const PrinterModelFiles files = PrinterModelFiles::shipped("KV630");
    EXPECT_TRUE(files.folder.endsWith("/profile/KV630/"));
    EXPECT_EQ(files.filePath("a.ini"), files.folder + "a.ini");
    PrinterModelFiles plain;
    plain.folder = "/x/KV630";
    EXPECT_EQ(plain.filePath("a.ini"), "/x/KV630/a.ini");
}

TEST(PrinterModelFiles, LoadsMachineCodeAndProfileDefaultsAsValues)
{
    QTemporaryDir dir;
    const PrinterModelFiles files = copiedModelFiles(dir);

    MachineProfile machine;
    SliceProfile profile;
    profile.layer_height.value = 9.9;
    QString failed = "stale";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadPrinterModelFiles(files, &machine, &profile, &failed));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(machine.model, "KV999");
    EXPECT_EQ(machine.machine_width.value, 123);
    EXPECT_EQ(machine.machine_width.defaultValue, 123);
    EXPECT_EQ(machine.machine_depth.value, 200);
    EXPECT_FALSE(machine.startCode.empty());
    EXPECT_EQ(profile.layer_height.value, profile.layer_height.defaultValue);
    EXPECT_NE(profile.layer_height.value, 9.9);
}

TEST(PrinterModelFiles, WithoutProfileFileTheSlicingProfileIsNotNeeded)
{
    QTemporaryDir dir;
    const PrinterModelFiles files = copiedModelFiles(dir, false);
    MachineProfile machine;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadPrinterModelFiles(files, &machine, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(machine.machine_width.value, 123);
}

// Each missing file: the load fails, names it, and changes nothing.
class MissingModelFile : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingModelFile, NamesTheFileAndKeepsBothProfiles)
{
    QTemporaryDir dir;
    const PrinterModelFiles files = copiedModelFiles(dir);
    ASSERT_TRUE(QFile::remove(files.filePath(GetParam())));

    MachineProfile machine;
    machine.model = "KV410";
    machine.machine_width.value = 77;
    machine.startCode = "old start";
    SliceProfile profile;
    profile.layer_height.value = 9.9;
    QString failed;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadPrinterModelFiles(files, &machine, &profile, &failed));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed, files.filePath(GetParam()));
    EXPECT_EQ(machine.model, "KV410");
    EXPECT_EQ(machine.machine_width.value, 77);
    EXPECT_EQ(machine.startCode, "old start");
    EXPECT_EQ(profile.layer_height.value, 9.9);
}

INSTANTIATE_TEST_SUITE_P(EachFile, MissingModelFile, ::testing::ValuesIn(kFiles));

} // namespace
