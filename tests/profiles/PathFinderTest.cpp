#include "profiles/PathFinder.h"
#include "profiles/VersionInfo.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QString perUserLocation()
{
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
QT_WARNING_POP
}

struct ConfigCase {
    const char* name;
    const char* xml;          // nullptr: no file
    const char* location;     // what the parser reads
    const char* folder;       // "<user>", "<app>" or a literal path
    const char* message;      // expected on standard output ("" for none)
};

class ConfigChoice : public ::testing::TestWithParam<ConfigCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(ConfigChoice, PicksTheDataFolder)
{
    const ConfigCase& c = GetParam();
    const QString path = dir.path() + "/Config.xml";
    if (c.xml)
        testsupport::writeFile(path, c.xml);

    testing::internal::CaptureStdout();
    const ConfigParser parser(path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(parser.ApplicationDataLocation().toStdString(), c.location);
    if (*c.message)
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    else
        EXPECT_EQ(out, "");

    DirectoryPathFactory factory(parser.ApplicationDataLocation());
    const QString folder = factory.GetDirectryPathDecider()->FilePathInApplictionDataLocationDirectory();
    const std::string expected = c.folder;
    if (expected == "<user>") {
        EXPECT_NE(dynamic_cast<DirectoryPathForSecureLocation*>(factory.GetDirectryPathDecider()), nullptr);
        EXPECT_EQ(folder, perUserLocation());
        EXPECT_TRUE(folder.startsWith(QDir::homePath())) << "tests must never reach the real home";
    } else if (expected == "<app>") {
        EXPECT_EQ(folder, QCoreApplication::applicationDirPath());
    } else {
        EXPECT_EQ(folder.toStdString(), expected);
    }
    EXPECT_EQ(factory.GetDirectryPathDecider()->FilePathInApplictionDataLocationDirectory("myPrinters.ini"),
              folder + "/myPrinters.ini");

    std::unique_ptr<DirectoryPath> released(factory.ReleaseDirectryPathDecider());
    EXPECT_NE(released, nullptr);
    EXPECT_EQ(factory.GetDirectryPathDecider(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigChoice,
    ::testing::Values(
        ConfigCase{"Missing", nullptr, "", "<user>", "ConfigParser : load file fails = "},
        ConfigCase{"Malformed", "<PLOVA><Configuration><Location>unsecure</Location>", "", "<user>",
                   "ConfigParser::LoadFile fails xml parsing"},
        ConfigCase{"Secure", "<A><Configuration><Location>secure</Location></Configuration></A>", "secure", "<user>", ""},
        ConfigCase{"Unsecure", "<A><Configuration><Location>unsecure</Location><Version>9</Version></Configuration></A>",
                   "unsecure", "<app>", ""},
        ConfigCase{"CapitalisedIsAPath", "<A><Configuration><Location>Secure</Location></Configuration></A>", "Secure",
                   "Secure", ""},
        ConfigCase{"BlanksAreKept", "<A><Configuration><Location> secure </Location></Configuration></A>", " secure ",
                   " secure ", ""},
        ConfigCase{"AbsolutePath", "<A><Configuration><Location>/srv/plova data</Location></Configuration></A>",
                   "/srv/plova data", "/srv/plova data", ""},
        ConfigCase{"CommentFirst",
                   "<?xml version=\"1.0\"?><A><!-- where data goes --><Configuration><Location>unsecure</Location>"
                   "</Configuration></A>",
                   "unsecure", "<app>", ""},
        ConfigCase{"DocumentElementIsIgnored", "<Configuration><Location>unsecure</Location></Configuration>", "",
                   "<user>", ""},
        ConfigCase{"NoLocationElement", "<A><Configuration><Version>1.1.3</Version></Configuration></A>", "", "<user>",
                   ""},
        ConfigCase{"LaterConfigurationWins",
                   "<A><Configuration><Location>/first</Location></Configuration><Other/>"
                   "<Configuration><Location>/second</Location></Configuration></A>",
                   "/second", "/second", "" }),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(PathFinderInstance, UsesTheShippedConfigAndComposesPaths)
{
    PathFinder& finder = PathFinder::GetInstace();
    EXPECT_EQ(&finder, &PathFinder::GetInstace());
    EXPECT_EQ(finder.ApplicationDataLocation(), perUserLocation());
    EXPECT_EQ(PathFinder::PathInApplicationOwnDirectory("Config.xml"),
              QCoreApplication::applicationDirPath() + "/Config.xml");
    EXPECT_EQ(PathFinder::FilePathInApplictionDataLocationDirectory("Thumbnail.png"),
              perUserLocation() + "/Thumbnail.png");
    EXPECT_EQ(VersionInfo().getVersion(), "1.1.3");
    EXPECT_EQ(finder.AppendVersion("recent_profile_setting_value.ini"), "recent_profile_setting_value.ini1.1.3");
}

TEST(PathFinderInstance, FoldersAreCreatedOnDemandAndFailuresThrow)
{
    const QString data = PathFinder::GetInstace().ApplicationDataLocation();
    ASSERT_FALSE(QFileInfo::exists(data)) << "each test process starts with a fresh home";

    // A plain file where the data folder belongs makes creation fail.
    testsupport::writeFile(data, "in the way");
    testing::internal::CaptureStdout();
    try {
        PathFinder::CreateApplicationLocationDirectory();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "PathFinder::CreateApplicationLocationDirectory() mkpath() fails = " + data.toStdString());
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("mkpath() fails"), std::string::npos);
    ASSERT_TRUE(QFile::remove(data));

    testing::internal::CaptureStdout();
    PathFinder::CreateApplicationLocationDirectory();
    PathFinder::CreateApplicationLocationDirectory();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_NE(out.find("directory already exist case"), std::string::npos) << out;

    const QString recent = PathFinder::GetReceneSettingFileName("KV520");
    EXPECT_EQ(recent, data + "/KV520/recent_profile_setting_value.ini1.1.3");
    EXPECT_TRUE(QFileInfo(data + "/KV520").isDir());
    EXPECT_FALSE(QFileInfo::exists(recent));

    testsupport::writeFile(data + "/blocked", "a file, not a folder");
    EXPECT_THROW(PathFinder::FilePathInApplictionDataLocationDirectory1("blocked/KV630", "x.ini"), std::runtime_error);
    EXPECT_THROW(PathFinder::GetReceneSettingFileName("blocked"), std::runtime_error);
}

TEST(PathFinderInstance, CopiesTheSettingFileOnlyWhenMissing)
{
    PathFinder::CreateApplicationLocationDirectory();
    const PathFinder& finder = PathFinder::GetInstace();
    const QString destination = PathFinder::FilePathInApplictionDataLocationDirectory(
        finder.AppendVersion("recent_profile_setting_value.ini"));
    QFile::remove(destination);
    // Nothing of that name ships beside the program, so the copy fails cleanly.
    EXPECT_FALSE(finder.CopySettingFilesInApplicationDataLocation());
    EXPECT_FALSE(QFileInfo::exists(destination));

    testsupport::writeFile(destination, "kept");
    EXPECT_TRUE(finder.CopySettingFilesInApplicationDataLocation());
    EXPECT_EQ(testsupport::readFile(destination), "kept");
}

TEST(Utilities, CopyIsByteForByte)
{
    QTemporaryDir dir;
    const QString empty = dir.path() + "/empty";
    testsupport::writeFile(empty, "");
    EXPECT_TRUE(Utilities::CopyTofile(empty, dir.path() + "/empty-copy"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/empty-copy"));
    EXPECT_EQ(QFileInfo(dir.path() + "/empty-copy").size(), 0);

    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    testsupport::writeFile(dir.path() + "/big", bytes);
    testsupport::writeFile(dir.path() + "/target", "older and longer contents");
    EXPECT_TRUE(Utilities::CopyTofile(dir.path() + "/big", dir.path() + "/target"));
    EXPECT_EQ(testsupport::readFile(dir.path() + "/target"), bytes);

    EXPECT_FALSE(Utilities::CopyTofile(dir.path() + "/absent", dir.path() + "/never"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/never"));
    EXPECT_FALSE(Utilities::CopyTofile(dir.path() + "/big", dir.path() + "/no/folder/x"));

    EXPECT_TRUE(Utilities::IsFileExist(dir.path() + "/big"));
    EXPECT_FALSE(Utilities::IsFileExist(dir.path() + "/absent"));
}

} // namespace
