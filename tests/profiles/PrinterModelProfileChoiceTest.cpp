// The slicing profile a model switch takes: the user's recent profile when it
// can be read, else the model's file; an easy preset keeps the support type.
#include "profiles/MachineProfile.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/SliceProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* name;
    bool recentExists;
    bool recentGiven;
    bool keepSupport;
    double layerHeight; // expected afterwards
    int support;
};

class ProfileChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ProfileChoice, Takes)
{
    const ChoiceCase& c = GetParam();
    QTemporaryDir dir;
    PrinterModelFiles files = PrinterModelFiles::shipped("KV520");
    files.profileFile = files.filePath("profile_setting_value_PLA.ini");
    files.keepSupport = c.keepSupport;
    testing::internal::CaptureStdout();
    SliceProfile recent;
    ASSERT_TRUE(recent.SetProfileDataDefault(QFile::encodeName(files.profileFile).constData()));
    recent.SetSliceProfileFromDefaultAll();
    recent.layer_height.value = 0.33;
    const QString recentPath = dir.filePath("recent.ini");
    if (c.recentExists) {
        ASSERT_TRUE(recent.SaveSliceProfile(QFile::encodeName(recentPath).constData()));
    }
    if (c.recentGiven)
        files.recentProfileFile = recentPath;

    MachineProfile machine;
    SliceProfile profile;
    profile.support.value = 2;
    ASSERT_TRUE(loadPrinterModelFiles(files, &machine, &profile));
    testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(profile.layer_height.value, c.layerHeight);
    EXPECT_EQ(profile.support.value, c.support);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileChoice, ::testing::Values(
    ChoiceCase{"Recent", true, true, false, 0.33, 0},
    ChoiceCase{"RecentMissing", false, true, false, 0.2, 0},
    ChoiceCase{"NoRecent", false, false, false, 0.2, 0},
    ChoiceCase{"KeepSupport", false, false, true, 0.2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileChoice, RecentAloneNeedsTheSlicingProfile)
{
    PrinterModelFiles files = PrinterModelFiles::shipped("KV520");
    files.recentProfileFile = "/nonexistent/recent.ini";
    MachineProfile machine;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadPrinterModelFiles(files, &machine, nullptr));
    testing::internal::GetCapturedStdout();
}

} // namespace
