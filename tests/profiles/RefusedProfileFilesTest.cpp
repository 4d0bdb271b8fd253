// A profile file the user keeps or picks is taken when it keeps the rules of
// a profile file, whichever printer model or material wrote it; a file with a
// real fault is refused with its reason, and neither the profile nor the file
// changes.
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/SliceProfile.h"

#include "TextLines.h"
#include "common/NotRegularFiles.h"
#include "common/QuietProfileLoad.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

using profilestest::joinLines;
using profilestest::splitLines;
using Lines = std::vector<std::string>;

const PrinterModelFiles& kv520()
{
    static const PrinterModelFiles files = PrinterModelFiles::shipped("KV520");
    return files;
}

// The user's profile as the program writes it: the shipped PLA defaults as values.
Lines userProfileLines(const char* material = "PLA")
{
    return splitLines(
        testsupport::readFile(kv520().filePath(QStringLiteral("profile_setting_value_%1.ini").arg(material))));
}

// Every number of a line replaced by `number`.
std::string withNumbers(const std::string& line, const std::string& number)
{
    const size_t key = line.find(' ');
    const size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
    std::string out = line.substr(0, key);
    for (size_t i = 0; i < count; ++i)
        out += " " + number;
    return out;
}

struct RefusedProfile {
    const char* name;
    std::function<void(Lines&)> change;
    const char* reason;
};

class UserProfileRefused : public ::testing::TestWithParam<RefusedProfile> {};

TEST_P(UserProfileRefused, KeepsProfileAndFileAndSaysWhy)
{
    const RefusedProfile& c = GetParam();
    QTemporaryDir dir;
    Lines lines = userProfileLines();
    ASSERT_EQ(lines.size(), 88u);
    c.change(lines);
    const std::string content = joinLines(lines);
    const QString path = dir.filePath("user.ini");
    testsupport::writeFile(path, content);

    SliceProfile profile;
    profile.SetSliceProfileFromDefaultAll();
    profile.layer_height.value = 0.15;
    const QString snapshot = dir.filePath("snapshot.ini");
    ASSERT_TRUE(profile.SaveSliceProfile(QFile::encodeName(snapshot).constData()));
    const std::string before = testsupport::readFile(snapshot);

    QString reason;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadUserSliceProfile(path, &profile, &reason));
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reason.toStdString(), c.reason);
    EXPECT_NE(err.find(path.toStdString() + ": refused: " + c.reason), std::string::npos) << err;

    ASSERT_TRUE(profile.SaveSliceProfile(QFile::encodeName(snapshot).constData()));
    EXPECT_EQ(testsupport::readFile(snapshot), before) << "the profile is unchanged";
    EXPECT_EQ(testsupport::readFile(path), content) << "the user's file is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserProfileRefused,
    ::testing::Values(
        RefusedProfile{"TenOf88Lines", [](Lines& l) { l.resize(10); }, "the file holds 10 of 88 lines"},
        RefusedProfile{"Empty", [](Lines& l) { l.clear(); }, "the file holds 0 of 88 lines"},
        RefusedProfile{"Reversed", [](Lines& l) { std::reverse(l.begin(), l.end()); },
                       "line 1 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" where "
                       "\"layer_height(mm):\" belongs"},
        RefusedProfile{"ShuffledLines", [](Lines& l) { std::swap(l[86], l[87]); },
                       "line 87 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" where "
                       "\"extruder_amount(1~5):\" belongs"},
        RefusedProfile{"WrongKey", [](Lines& l) { l[7] = "print_temp: 210 180 240"; },
                       "line 8 is \"print_temp:\" where \"print_temperature:\" belongs"},
        RefusedProfile{"NotANumber", [](Lines& l) { l[7] = "print_temperature: nan 180 240"; },
                       "line 8: \"nan\" is not a finite number"},
        RefusedProfile{"Infinite", [](Lines& l) { l[0] = "layer_height(mm): 0.2 0.05 inf"; },
                       "line 1: \"inf\" is not a finite number"},
        RefusedProfile{"Junk", [](Lines& l) { l[4] = "fill_density(%): lots 0 100"; },
                       "line 5: \"lots\" is not a finite number"},
        RefusedProfile{"NulByte", [](Lines& l) { l[5] = std::string("nozzle_size(mm): 0.4\0 0.3 0.8", 30); },
                       "line 6: \"0.4?\" is not a finite number"},
        RefusedProfile{"ShuffledNumbersMaterial20", [](Lines& l) { l[87] = withNumbers(l[87], "20"); },
                       "filament_material 20 is not one of the choices 0 to 4"},
        RefusedProfile{"SupportChoice7", [](Lines& l) { l[13] = withNumbers(l[13], "7"); },
                       "support 7 is not one of the choices 0 to 2"},
        RefusedProfile{"InfillPattern6", [](Lines& l) { l[55] = withNumbers(l[55], "6"); },
                       "infill_pattern 6 is not one of the choices 0 to 5"},
        RefusedProfile{"AllMinus1000",
                       [](Lines& l) {
                           for (std::string& line : l)
                               line = withNumbers(line, "-1000");
                       },
                       "support -1000 is not one of the choices 0 to 2"},
        RefusedProfile{"NegativeWithNegativeLimits", [](Lines& l) { l[0] = "layer_height(mm): -0.2 -1 0.4"; },
                       "layer_height(mm) -0.2 lies outside 0 to 2"},
        RefusedProfile{"LayerHeightZero", [](Lines& l) { l[0] = "layer_height(mm): 0 0.05 0.4"; },
                       "layer_height(mm) 0 is not above 0"},
        RefusedProfile{"LayerHeight50mm", [](Lines& l) { l[0] = "layer_height(mm): 50 0.05 0.4"; },
                       "layer_height(mm) 50 lies outside 0 to 2"},
        RefusedProfile{"LayerHeight50mmWithItsOwnLimits", [](Lines& l) { l[0] = "layer_height(mm): 50 0 100"; },
                       "layer_height(mm) 50 lies outside 0 to 2"},
        RefusedProfile{"NegativeRetraction", [](Lines& l) { l[26] = "retraction_amount(mm): -4 0 10"; },
                       "retraction_amount(mm) -4 lies outside 0 to 50"},
        RefusedProfile{"Temperature9999", [](Lines& l) { l[7] = "print_temperature: 9999 180 240"; },
                       "print_temperature 9999 lies outside 0 to 300"},
        RefusedProfile{"BedTemperature200", [](Lines& l) { l[12] = "print_bed_temperature(C): 200 0 100"; },
                       "print_bed_temperature(C) 200 lies outside 0 to 150"},
        RefusedProfile{"FillDensity150", [](Lines& l) { l[4] = "fill_density(%): 150 0 100"; },
                       "fill_density(%) 150 lies outside 0 to 100"},
        RefusedProfile{"SkirtLines5000", [](Lines& l) { l[44] = "skirt_line_count: 5000 0 10"; },
                       "skirt_line_count 5000 lies outside 0 to 1000"},
        RefusedProfile{"WiderLimitsThanAnyPrinter", [](Lines& l) { l[7] = "print_temperature: 210 0 9999"; },
                       "print_temperature limits 0 to 9999 lie outside 0 to 300"},
        RefusedProfile{"ReversedLimits", [](Lines& l) { l[7] = "print_temperature: 210 240 180"; },
                       "print_temperature limits 240 to 180 are reversed"},
        RefusedProfile{"NozzleLowerLimitZero", [](Lines& l) { l[5] = "nozzle_size(mm): 0.4 0 0.8"; },
                       "nozzle_size(mm) lower limit 0 is not above 0"},
        // What the engine, counting whole micrometres, would slice as something else.
        RefusedProfile{"LayerHeightHalfMicrometre", [](Lines& l) { l[0] = "layer_height(mm): 0.0005 0.05 0.4"; },
                       "layer_height(mm) 0.0005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"LayerHeightFiveMicrometresWithoutLimits", [](Lines& l) { l[0] = "layer_height(mm): 0.005 0 0"; },
                       "layer_height(mm) 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"LayerHeightLowerLimitOneMicrometre", [](Lines& l) { l[0] = "layer_height(mm): 0.2 0.001 0.4"; },
                       "layer_height(mm) lower limit 0.001 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"FirstLayerFiveMicrometres", [](Lines& l) { l[32] = "layer0_thickness(mm): 0.005 0.1 0.5"; },
                       "layer0_thickness(mm) 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"FirstLayerUpperLimitFiveMicrometres", [](Lines& l) { l[32] = "layer0_thickness(mm): 0 0 0.005"; },
                       "layer0_thickness(mm) upper limit 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"NozzleFiveMicrometres", [](Lines& l) { l[5] = "nozzle_size(mm): 0.005 0.3 0.8"; },
                       "nozzle_size(mm) 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"WallFiveMicrometres", [](Lines& l) { l[1] = "wall_thickness(mm): 0.005 0 5"; },
                       "wall_thickness(mm) 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"RaftLineWidthFiveMicrometres", [](Lines& l) { l[67] = "raft_base_linewidth(mm): 0.005 0 2"; },
                       "raft_base_linewidth(mm) 0.005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"RaftLineSpacingHalfMicrometre", [](Lines& l) { l[65] = "raft_line_spacing(mm): 0.0005 0 5"; },
                       "raft_line_spacing(mm) 0.0005 is below 0.01, the least the engine slices as written"},
        RefusedProfile{"FilamentTenthOfAMicrometre", [](Lines& l) { l[19] = "filament_diameter(mm): 0.0001 1.5 3"; },
                       "filament_diameter(mm) 0.0001 is below 0.5, the least the engine slices as written"},
        RefusedProfile{"FilamentOneMicrometreWithoutLimits", [](Lines& l) { l[19] = "filament_diameter(mm): 0.001 0 0"; },
                       "filament_diameter(mm) 0.001 is below 0.5, the least the engine slices as written"},
        RefusedProfile{"SecondFilamentTenthOfAMillimetre", [](Lines& l) { l[20] = "filament_diameter2(mm): 0.1"; },
                       "filament_diameter2(mm) 0.1 is below 0.5, the least the engine slices as written"},
        RefusedProfile{"RetractionHalfMicrometre", [](Lines& l) { l[26] = "retraction_amount(mm): 0.0005 0 10"; },
                       "retraction_amount(mm) 0.0005 is below 0.001, the least the engine slices as written"},
        RefusedProfile{"SinkHalfMicrometreDown", [](Lines& l) { l[34] = "object_sink(mm): -0.0005"; },
                       "object_sink(mm) -0.0005 is below 0.001, the least the engine slices as written"}),
    [](const ::testing::TestParamInfo<RefusedProfile>& info) { return std::string(info.param.name); });

// Files the program itself writes or an editor leaves: taken, with the values they hold.
struct TakenProfile {
    const char* name;
    const char* material;
    std::function<void(Lines&)> change;
    std::function<std::string(const std::string&)> bytes; // the file as saved; null: as joined
    std::function<void(const SliceProfile&)> check;
};

class UserProfileTaken : public ::testing::TestWithParam<TakenProfile> {};

TEST_P(UserProfileTaken, ReadsTheValuesAsTheFileHoldsThem)
{
    const TakenProfile& c = GetParam();
    QTemporaryDir dir;
    Lines lines = userProfileLines(c.material);
    ASSERT_EQ(lines.size(), 88u);
    if (c.change)
        c.change(lines);
    std::string content = joinLines(lines);
    if (c.bytes)
        content = c.bytes(content);
    const QString path = dir.filePath("user.ini");
    testsupport::writeFile(path, content);

    SliceProfile profile;
    QString reason = "stale";
    const bool taken = testsupport::loadUserSliceProfileQuietly(path, &profile, &reason);
    ASSERT_TRUE(taken) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    c.check(profile);

    // Written again, it is the program's own file: taken once more, the same bytes.
    const QString again = dir.filePath("again.ini");
    ASSERT_TRUE(profile.SaveSliceProfile(QFile::encodeName(again).constData()));
    const std::string written = testsupport::readFile(again);
    SliceProfile reread;
    const bool takenAgain = testsupport::loadUserSliceProfileQuietly(again, &reread, &reason);
    ASSERT_TRUE(takenAgain) << reason.toStdString();
    ASSERT_TRUE(reread.SaveSliceProfile(QFile::encodeName(again).constData()));
    EXPECT_EQ(testsupport::readFile(again), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserProfileTaken,
    ::testing::Values(
        // The material switch keeps the value and takes WOOD's limits of 0.4 to 0.8.
        TakenProfile{"NozzleBelowItsOwnLimits", "WOOD", [](Lines& l) { l[5] = "nozzle_size(mm): 0.3 0.4 0.8"; },
                     nullptr,
                     [](const SliceProfile& p) {
                         EXPECT_DOUBLE_EQ(p.nozzle_size.value, 0.3);
                         EXPECT_DOUBLE_EQ(p.nozzle_size.min, 0.4);
                         EXPECT_EQ(p.filament_material.value, 2);
                     }},
        TakenProfile{"AnotherModelsWiderLimits", "ABS",
                     [](Lines& l) { l[12] = "print_bed_temperature(C): 100 0 120"; }, nullptr,
                     [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.print_bed_temperature.max, 120); }},
        TakenProfile{"VoxelInfill4", "PLA", [](Lines& l) { l[55] = withNumbers(l[55], "4"); }, nullptr,
                     [](const SliceProfile& p) { EXPECT_EQ(p.infill_pattern.value, 4); }},
        TakenProfile{"VoxelSupportPlanes5", "PLA", [](Lines& l) { l[55] = withNumbers(l[55], "5"); }, nullptr,
                     [](const SliceProfile& p) { EXPECT_EQ(p.infill_pattern.value, 5); }},
        TakenProfile{"ValueAboveItsOwnLimit", "PLA", [](Lines& l) { l[44] = "skirt_line_count: 11 0 10"; },
                     nullptr, [](const SliceProfile& p) { EXPECT_EQ(p.skirt_line_count.value, 11); }},
        TakenProfile{"NoLimits", "PLA", [](Lines& l) { l[0] = "layer_height(mm): 0.2 0 0"; }, nullptr,
                     [](const SliceProfile& p) {
                         EXPECT_DOUBLE_EQ(p.layer_height.value, 0.2);
                         EXPECT_DOUBLE_EQ(p.layer_height.max, 0);
                     }},
        // The least of each that slices as written, and 0 where 0 means none.
        TakenProfile{"FinestLayers", "PLA", [](Lines& l) { l[0] = "layer_height(mm): 0.01 0.01 0.4"; }, nullptr,
                     [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.layer_height.value, 0.01); }},
        TakenProfile{"FirstLayerZeroIsTheLayerHeight", "PLA", [](Lines& l) { l[32] = "layer0_thickness(mm): 0 0 0.5"; },
                     nullptr, [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.layer0_thickness.value, 0); }},
        TakenProfile{"ThinnestFilament", "PLA", [](Lines& l) { l[19] = "filament_diameter(mm): 0.5 0.5 3"; }, nullptr,
                     [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.filament_diameter.value, 0.5); }},
        TakenProfile{"OneMicrometreOfRetraction", "PLA", [](Lines& l) { l[26] = "retraction_amount(mm): 0.001 0 10"; },
                     nullptr, [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.retraction_amount.value, 0.001); }},
        TakenProfile{"ByteOrderMark", "PLA", nullptr, [](const std::string& s) { return "\xEF\xBB\xBF" + s; },
                     [](const SliceProfile& p) { EXPECT_DOUBLE_EQ(p.layer_height.value, 0.2); }},
        TakenProfile{"CrLfLineEnds", "HIPS", nullptr,
                     [](const std::string& s) {
                         std::string out;
                         for (char ch : s)
                             out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                         return "\xEF\xBB\xBF" + out;
                     },
                     [](const SliceProfile& p) { EXPECT_EQ(p.filament_material.value, 4); }}),
    [](const ::testing::TestParamInfo<TakenProfile>& info) { return std::string(info.param.name); });

// The recent profile at a model switch: refused, it gives way to the model's
// file and the caller learns why; absent, nothing is reported.
TEST(RecentProfile, RefusedGivesWayToTheModelsFile)
{
    QTemporaryDir dir;
    PrinterModelFiles files = PrinterModelFiles::shipped("KV520");
    files.profileFile = files.materialFile(0);
    files.recentProfileFile = dir.filePath("recent.ini");
    Lines lines = userProfileLines();
    lines[0] = "layer_height(mm): 15 0.05 0.4";
    testsupport::writeFile(files.recentProfileFile, joinLines(lines));

    MachineProfile machine;
    SliceProfile profile;
    QString failed = "stale", refused;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool loaded = loadPrinterModelFiles(files, &machine, &profile, &failed, &refused);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(refused, "layer_height(mm) 15 lies outside 0 to 2");
    EXPECT_DOUBLE_EQ(profile.layer_height.value, 0.2) << "the model's PLA file";
    EXPECT_DOUBLE_EQ(profile.layer_height.value, profile.layer_height.defaultValue);
    EXPECT_EQ(machine.model, "KV520");

    QFile::remove(files.recentProfileFile);
    refused = "stale";
    testing::internal::CaptureStdout();
    const bool loadedAgain = loadPrinterModelFiles(files, &machine, &profile, &failed, &refused);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loadedAgain);
    EXPECT_TRUE(refused.isEmpty()) << "no recent profile yet is no refusal";
}

TEST(RecentProfile, SetAsideNeverReplacesAnEarlierRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("recent.ini1.1.3");
    testsupport::writeFile(path + ".bad", "the first refusal\n");
    testsupport::writeFile(path + ".bad.1", "the second refusal\n");
    for (int n = 3; n <= 4; ++n) {
        const std::string bytes = "refusal " + std::to_string(n) + "\n";
        testsupport::writeFile(path, bytes);
        const QString aside = setAsideRefusedFile(path);
        EXPECT_EQ(aside, path + ".bad." + QString::number(n - 1));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(testsupport::readFile(aside), bytes);
    }
    EXPECT_EQ(testsupport::readFile(path + ".bad"), "the first refusal\n");
    EXPECT_EQ(testsupport::readFile(path + ".bad.1"), "the second refusal\n");

    // A name taken by a dangling link is taken all the same.
    const QString other = dir.filePath("other.ini");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(other + ".bad").constData()), 0);
    testsupport::writeFile(other, "refused bytes\n");
    EXPECT_EQ(setAsideRefusedFile(other), other + ".bad.1");
    EXPECT_EQ(testsupport::readFile(other + ".bad.1"), "refused bytes\n");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(setAsideRefusedFile(dir.filePath("missing.ini")).isEmpty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot rename"), std::string::npos);
}

// Every reader of a file the user may name, given something that is not a
// regular file: refused at once with the reason, the profile untouched.
struct NotRegularReader {
    const char* name;
    // Reads `path`; false when refused. `said` gets what the caller learns (reason or standard error).
    std::function<bool(const QString& path, std::string& said)> read;
};

class NotRegularRead
    : public ::testing::TestWithParam<std::tuple<NotRegularReader, testsupport::NotRegular>> {};

TEST_P(NotRegularRead, IsRefusedAtOnceWithTheReason)
{
    const NotRegularReader& reader = std::get<0>(GetParam());
    const testsupport::NotRegular& kind = std::get<1>(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath("named.ini");
    ASSERT_TRUE(testsupport::makeNotRegular(kind.kind, path));

    std::string said;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool read = reader.read(path, said);
    testing::internal::GetCapturedStdout();
    said += testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read);
    EXPECT_NE(said.find(kind.reason), std::string::npos) << said;
}

const NotRegularReader kNotRegularReaders[] = {
    {"UserProfile",
     [](const QString& path, std::string& said) {
         SliceProfile profile;
         const SliceProfile before = profile;
         QString reason;
         const bool taken = loadUserSliceProfile(path, &profile, &reason);
         said = reason.toStdString();
         EXPECT_EQ(profile.layer_height.value, before.layer_height.value);
         return taken;
     }},
    {"ProfileDefaults",
     [](const QString& path, std::string& said) {
         SliceProfile profile;
         return profile.SetProfileDataDefault(QFile::encodeName(path).constData(), &said);
     }},
    {"MachineFile",
     [](const QString& path, std::string& said) {
         MachineProfile machine;
         return machine.SetMachineDataDefault(QFile::encodeName(path).constData(), &said);
     }},
    {"StartEndCode",
     [](const QString& path, std::string&) {
         MachineProfile machine;
         return machine.LoadStartEndDefaultCode(QFile::encodeName(path).constData());
     }},
    {"ConfigXml",
     [](const QString& path, std::string&) {
         ConfigParser parser(path);
         return !parser.ApplicationDataLocation().isEmpty();
     }},
    {"RecentProfileAtAModelSwitch",
     [](const QString& path, std::string& said) {
         PrinterModelFiles files = PrinterModelFiles::shipped("KV520");
         files.profileFile = files.materialFile(0);
         files.recentProfileFile = path;
         MachineProfile machine;
         SliceProfile profile;
         QString failed, refused;
         const bool loaded = loadPrinterModelFiles(files, &machine, &profile, &failed, &refused);
         EXPECT_TRUE(loaded) << "the model's own file stands in";
         EXPECT_DOUBLE_EQ(profile.layer_height.value, 0.2);
         said = refused.toStdString();
         return refused.isEmpty();
     }},
};

INSTANTIATE_TEST_SUITE_P(
    Readers, NotRegularRead,
    ::testing::Combine(::testing::ValuesIn(kNotRegularReaders), ::testing::ValuesIn(testsupport::notRegularKinds())),
    [](const ::testing::TestParamInfo<std::tuple<NotRegularReader, testsupport::NotRegular>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).kind;
    });

// A machine file that fails its checks stops the model switch and is named.
struct RefusedMachine {
    const char* name;
    std::function<void(Lines&)> change;
};

class MachineFileRefused : public ::testing::TestWithParam<RefusedMachine> {};

TEST_P(MachineFileRefused, StopsTheSwitchAndNamesTheFile)
{
    QTemporaryDir dir;
    const PrinterModelFiles& shipped = kv520();
    PrinterModelFiles files;
    files.model = "KV999";
    files.folder = dir.filePath("KV999");
    for (const char* name : {"profile_start_end_code.ini", "profile_setting_value_PLA.ini"})
        testsupport::writeFile(files.filePath(name), testsupport::readFile(shipped.filePath(name)));
    Lines lines = splitLines(testsupport::readFile(shipped.filePath("machine_setting_value.ini")));
    GetParam().change(lines);
    const std::string content = joinLines(lines);
    testsupport::writeFile(files.filePath("machine_setting_value.ini"), content);
    files.profileFile = files.materialFile(0);

    MachineProfile machine;
    machine.machine_width.value = 77;
    SliceProfile profile;
    QString failed;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadPrinterModelFiles(files, &machine, &profile, &failed));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed, files.filePath("machine_setting_value.ini"));
    EXPECT_EQ(machine.machine_width.value, 77);
    EXPECT_EQ(profile.layer_height.value, 0);
    EXPECT_EQ(testsupport::readFile(failed), content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineFileRefused,
    ::testing::Values(RefusedMachine{"NegativeWidth", [](Lines& l) { l[0] = "machine_width(mm): -210"; }},
                      RefusedMachine{"ZeroDepth", [](Lines& l) { l[1] = "machine_depth(mm): 0"; }},
                      RefusedMachine{"NegativeHeight", [](Lines& l) { l[2] = "machine_height(mm): -1"; }},
                      RefusedMachine{"FourOf17Lines", [](Lines& l) { l.resize(4); }},
                      RefusedMachine{"OffsetBelowAMicrometre", [](Lines& l) { l[9] = "extruder_offset_x1(mm): 0.0004"; }}),
    [](const ::testing::TestParamInfo<RefusedMachine>& info) { return std::string(info.param.name); });

} // namespace
