/*
 * Checks the text that ProfileToConfig produces: numbered base64 lines for an image and for email
 * recipients, the slicing summary, and a plain dump of a ConfigSettings. Some tests call one
 * generator directly, while others go through GenerateStartEndCode, which gathers its input from
 * stored settings and the application data folder and leaves the result in the config. Those
 * inputs outlive a single test, so the tests that depend on them first put them into a known
 * state.
 */
#include "profiles/ProfileToConfig.h"

#include "TextLines.h"
#include "common/TestSupport.h"
#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using profilestest::splitLines;

// The two vectors run in parallel, one entry per expected line. A size of 0 writes an empty file,
// unlike -1, yet both expect no image lines.
struct ImageCase {
    int bytes;              // -1: no file
    std::vector<std::string> expectedPrefixes;
    std::vector<size_t> pieceLengths;
};

class ImageBlock : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageBlock, SplitsBase64IntoNumberedLines)
{
    const ImageCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/Thumbnail.png";
    std::string bytes;
    // Because 37 is odd, the values repeat only after 256 bytes (0, 37, 74, ... 222, 3), so lost
    // or swapped data would show up in the joined text.
    for (int i = 0; i < c.bytes; ++i)
        bytes += static_cast<char>(i * 37 % 256);
    if (c.bytes >= 0)
        testsupport::writeFile(path, bytes);

    const std::string block = ProfileToConfig().GenerateImageText(path.toUtf8().constData());
    ASSERT_FALSE(block.empty());
    // The block opens with a newline even when there is no image. It is cut off before splitting
    // so that got[0] is the first image line.
    EXPECT_EQ(block[0], '\n');
    const std::vector<std::string> got = splitLines(block.substr(1));
    ASSERT_EQ(got.size(), c.expectedPrefixes.size()) << block;
    std::string joined;
    for (size_t i = 0; i < got.size(); ++i) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(got[i].rfind(c.expectedPrefixes[i], 0), 0u) << got[i];
        const std::string piece = got[i].substr(c.expectedPrefixes[i].size());
        EXPECT_EQ(piece.size(), c.pieceLengths[i]);
        joined += piece;
    }
    // Joining the pieces must give back the whole encoding, so nothing may be lost or added where
    // a line is cut.
    EXPECT_EQ(joined, QByteArray::fromStdString(bytes).toBase64().toStdString());
}

// Base64 turns every 3 bytes, or a shorter rest, into 4 characters, and a line takes 80. So 60
// bytes fill one line exactly, 61 give 84 characters (80 + 4), 120 fill two lines with no empty
// third, and 1000 give 1336, which is 16 full lines and one of 56.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageBlock,
                         ::testing::Values(ImageCase{-1, {}, {}}, ImageCase{0, {}, {}},
                                           ImageCase{60, {";IMAGE[1/1] "}, {80}},
                                           ImageCase{61, {";IMAGE[1/2] ", ";IMAGE[2/2] "}, {80, 4}},
                                           ImageCase{120, {";IMAGE[1/2] ", ";IMAGE[2/2] "}, {80, 80}},
                                           ImageCase{1000, std::vector<std::string>{";IMAGE[1/17] ", ";IMAGE[2/17] ", ";IMAGE[3/17] ",
                                                     ";IMAGE[4/17] ", ";IMAGE[5/17] ", ";IMAGE[6/17] ", ";IMAGE[7/17] ",
                                                     ";IMAGE[8/17] ", ";IMAGE[9/17] ", ";IMAGE[10/17] ", ";IMAGE[11/17] ",
                                                     ";IMAGE[12/17] ", ";IMAGE[13/17] ", ";IMAGE[14/17] ", ";IMAGE[15/17] ",
                                                     ";IMAGE[16/17] ", ";IMAGE[17/17] "},
                                                     std::vector<size_t>{80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 56}}));

// Called directly, an empty address still yields a numbered line, with no space after the bracket.
// GenerateStartEndCode instead drops the recipients line for such an address, as the EmailBlock
// cases show.
TEST(HeaderBlocks, EmailPiecesAndCount)
{
    ProfileToConfig conv;
    EXPECT_EQ(conv.GenerateEmailAddress(""), "\n;EMAIL_RECIPIENTS[1/1]\n");
    EXPECT_EQ(conv.GenerateEmailAddress("a@b.c"), "\n;EMAIL_RECIPIENTS[1/1] YUBiLmM=\n");
    EXPECT_EQ(conv.GenerateEmailCount(10), ";EMAIL_CHECKCOUNT: [10]\n");
    EXPECT_EQ(conv.GenerateEmailCount(-2), ";EMAIL_CHECKCOUNT: [-2]\n");
    // Non-ASCII addresses travel as UTF-8.
    EXPECT_EQ(conv.GenerateEmailAddress(QString::fromUtf8("\xc3\xa9")), "\n;EMAIL_RECIPIENTS[1/1] w6k=\n");
}

// A null pointer leaves the key unset, while an empty string stores an empty value. The expected
// text is a std::string because the long case is assembled at run time.
struct EmailCase {
    const char* name;
    const char* address;     // nullptr: key missing
    const char* count;       // nullptr: key missing
    std::string expected;
};

class EmailBlock : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailBlock, ReadsTheStoredSettings)
{
    const EmailCase& c = GetParam();
    {
        QSettings settings("Tarven", "PLOVA Vorezov");
        // Clears keys left by an earlier case; otherwise the cases that leave a key out would read
        // an old value.
        settings.clear();
        if (c.address)
            settings.setValue("emailAddress", QString::fromUtf8(c.address));
        if (c.count)
            settings.setValue("emailCount", QString::fromUtf8(c.count));
        // The values must be written out before GenerateStartEndCode looks them up.
        settings.sync();
    }
    SliceProfile profile;
    profile.SetSliceProfileFromDefaultAll();
    MachineProfile machine;
    ConfigSettings config;
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &config);
    EXPECT_EQ(config.emailText, c.expected);
}

// Has to outlive the cases, since EmailCase keeps only the raw pointer from c_str(). The list is
// encoded as one string, separators included: 68 bytes become 92 characters, cut into 80 and 12
// without regard to where an address ends.
const std::string kLongList = "first.person@example.com;second.person@example.com;third@example.com";

// Without a usable address the stored count is ignored and 0 is written, as with Empty and its
// count of 4. Spaces alone count as no address, but a tab is encoded like any other text. A count
// that is missing or not a number becomes 0 while the address is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailBlock,
    ::testing::Values(
        EmailCase{"NoKeys", nullptr, nullptr, "\n;EMAIL_CHECKCOUNT: [0]\n"},
        EmailCase{"Empty", "", "4", "\n;EMAIL_CHECKCOUNT: [0]\n"},
        EmailCase{"ThreeSpaces", "   ", "5", "\n;EMAIL_CHECKCOUNT: [0]\n"},
        EmailCase{"TabIsNotBlank", "\t", "2", "\n;EMAIL_RECIPIENTS[1/1] CQ==\n;EMAIL_CHECKCOUNT: [2]\n"},
        EmailCase{"OneAddress", "a@b.c", "3", "\n;EMAIL_RECIPIENTS[1/1] YUBiLmM=\n;EMAIL_CHECKCOUNT: [3]\n"},
        EmailCase{"CountNotANumber", "a@b.c", "many", "\n;EMAIL_RECIPIENTS[1/1] YUBiLmM=\n;EMAIL_CHECKCOUNT: [0]\n"},
        EmailCase{"CountMissing", "a@b.c", nullptr, "\n;EMAIL_RECIPIENTS[1/1] YUBiLmM=\n;EMAIL_CHECKCOUNT: [0]\n"},
        EmailCase{"SeveralAddresses", kLongList.c_str(), "10",
                  "\n;EMAIL_RECIPIENTS[1/2] "
                      + QByteArray::fromStdString(kLongList).toBase64().left(80).toStdString()
                      + "\n;EMAIL_RECIPIENTS[2/2] " + QByteArray::fromStdString(kLongList).toBase64().mid(80).toStdString()
                      + "\n;EMAIL_CHECKCOUNT: [10]\n"}),
    [](const ::testing::TestParamInfo<EmailCase>& info) { return std::string(info.param.name); });

TEST(HeaderBlocks, ThumbnailFromTheDataFolder)
{
    // The folder has to exist before the thumbnail can be written into it below.
    PathFinder::CreateApplicationLocationDirectory();
    const QString thumbnail = PathFinder::FilePathInApplictionDataLocationDirectory("Thumbnail.png");
    SliceProfile profile;
    profile.SetSliceProfileFromDefaultAll();
    MachineProfile machine;
    ConfigSettings config;
    ProfileToConfig conv;

    // A thumbnail left by an earlier run would otherwise end up in the block.
    QFile::remove(thumbnail);
    conv.GenerateStartEndCode(&profile, &machine, &config);
    EXPECT_EQ(config.imageText, "\n\n");

    testsupport::writeFile(thumbnail, std::string(61, 'x'));
    conv.GenerateStartEndCode(&profile, &machine, &config);
    const std::string b64 = QByteArray(61, 'x').toBase64().toStdString();
    // The same config is used twice, so this also shows that the image text is replaced, not
    // appended to. It ends with one newline more than the last image line needs.
    EXPECT_EQ(config.imageText, "\n;IMAGE[1/2] " + b64.substr(0, 80) + "\n;IMAGE[2/2] " + b64.substr(80) + "\n\n");
}

struct SummaryCase {
    double time, filament, support;
    const char* timeLine;
    const char* filamentLine;
    const char* supportLine;
};

class SlicingSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SlicingSummary, FormatsTheThreeLines)
{
    const SummaryCase& c = GetParam();
    ProfileToConfig conv;
    conv.GenerateSlicingResult(c.time, c.filament, c.support);
    EXPECT_EQ(conv.printTimeText, c.timeLine);
    EXPECT_EQ(conv.filamentText, c.filamentLine);
    EXPECT_EQ(conv.supportFilamentText, c.supportLine);
}

// Seconds are cut, not rounded: 3599.9 gives 59 mins 59 sec. From 3600 on, the hours form is used,
// whose label has no space before the colon. 93784.5 is 26 hours (93600) plus 184 seconds, or 3
// mins 4 sec. 1e300 is held at 2147483647 seconds, the largest 32-bit int. Lengths go in as
// millimetres, so 2500 prints as 2.50 meter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlicingSummary,
    ::testing::Values(
        SummaryCase{3599.9, 1000, 0, ";Print time : 59 mins 59 sec\n", ";Filament: 1.00 meter / 3.01 g\n",
                    ";Support Filament: 0.00 meter / 0.00 g\n"},
        SummaryCase{3600, 2500, 120, ";Print time: 1 hours 0 mins 0 sec\n", ";Filament: 2.50 meter / 7.52 g\n",
                    ";Support Filament: 0.12 meter / 0.36 g\n"},
        SummaryCase{93784.5, 0, 0, ";Print time: 26 hours 3 mins 4 sec\n", ";Filament: 0.00 meter / 0.00 g\n",
                    ";Support Filament: 0.00 meter / 0.00 g\n"},
        SummaryCase{1e300, 0, 0, ";Print time: 596523 hours 14 mins 7 sec\n", ";Filament: 0.00 meter / 0.00 g\n",
                    ";Support Filament: 0.00 meter / 0.00 g\n"}));

TEST(HeaderBlocks, SettingsDump)
{
    QTemporaryDir dir;
    ConfigSettings config;
    config.upSkinCount = 4;
    config.sparseInfillLineDistance = -1;
    config.retractionSpeed = 40;
    config.objectPosition.X = 105000;
    const QString path = dir.path() + "/dump.txt";
    ASSERT_TRUE(ProfileToConfig().ExportConfigSettingValue(&config, path.toUtf8().constData()));
    const std::string text = testsupport::readFile(path);
    const std::vector<std::string> l = splitLines(text);
    // Fatal, because fixed positions are read below. A line added to or removed from the dump
    // changes this total.
    ASSERT_EQ(l.size(), 1u + 70u + 8u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1].rfind("initialLayerThickness   : ", 0), 0u) << l[1];
    // The leading newline ties the label to the start of a line. The padding mixes tabs and spaces
    // and is matched exactly, so it can't be tidied in the writer alone.
    EXPECT_NE(text.find("\nupSkinCount\t            : 4\n"), std::string::npos);
    EXPECT_NE(text.find("\nretractionSpeed\t                 : 40\n"), std::string::npos);
    EXPECT_NE(text.find("\nminimalExtrusionBeforeRetraction : "), std::string::npos);
    EXPECT_NE(text.find("\nsparseInfillLineDistance: -1\n"), std::string::npos);
    EXPECT_NE(text.find("\nfanSpeedMax\t            : "), std::string::npos);
    EXPECT_NE(text.find("\nobjectPosition(x)       : 105000\n"), std::string::npos);
    EXPECT_EQ(l.back().rfind("gcodeFlavor             : ", 0), 0u) << l.back();
    EXPECT_EQ(l[12], "") << "groups are separated by an empty line";

    // The parent folders don't exist, and the export reports failure instead of creating them.
    EXPECT_FALSE(ProfileToConfig().ExportConfigSettingValue(&config, (dir.path() + "/no/such/dump.txt").toUtf8().constData()));
}

} // namespace
