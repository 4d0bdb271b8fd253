/*
 * Tests the text pieces of a finished G-code file one by one, then the assembly that joins them
 * around the sliced body. The pieces are the Base64 file name lines, the header summary, the
 * filament mass and the settings block. Most header tests start from one set of PLA inputs and
 * change a field or two, so the expected text differs only there. The assembly tests work in a
 * temporary folder, and when a write fails or is stopped they expect the earlier final file
 * unchanged. Some tests change the process's locale, file-size limit or signal handler and must
 * restore it before they end.
 */
#include "job/GCodeFile.h"

#include "common/TestSupport.h"
#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "profiles/SliceProfile.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <vector>

namespace {

// getline drops the line ends and adds no empty entry after a final newline, but keeps blank lines
// inside: "a\n\nb\n" gives "a", "" and "b". The line counts and indexes below rely on this.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

struct FilenameCase {
    const char* path;
    const char* expected;
};
class EncodeFilepath : public ::testing::TestWithParam<FilenameCase> {};
TEST_P(EncodeFilepath, GivesBase64LinesOfTheNameWithoutExtension)
{
    // The path is decoded from UTF-8 and the name is encoded as UTF-8 again: the two bytes C3 9C
    // become "w5w=".
    EXPECT_EQ(encodeFilepath(QString::fromUtf8(GetParam().path)), GetParam().expected);
}
// Only the last extension is cut, so bracket.final.stl keeps "bracket.final". A path without an
// extension gives no line at all, as does an empty path.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeFilepath, ::testing::Values(
    FilenameCase{"/home/u/model.stl", ";FILENAME[1/1] bW9kZWw=\n"},
    FilenameCase{"/Users/x/Parts/bracket.final.stl", ";FILENAME[1/1] YnJhY2tldC5maW5hbA==\n"},
    FilenameCase{"model.stl", ";FILENAME[1/1] bW9kZWw=\n"},
    FilenameCase{"/a/part", ""},
    FilenameCase{"", ""},
    FilenameCase{"/a/\xC3\x9C.stl", ";FILENAME[1/1] w5w=\n"},
    // 60 bytes make exactly 80 Base64 characters: one full line.
    FilenameCase{"/a/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.stl",
                 ";FILENAME[1/1] YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\n"},
    // 61 bytes: 84 characters, the last 4 on a second line.
    FilenameCase{"/a/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.stl",
                 ";FILENAME[1/2] YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\n"
                 ";FILENAME[2/2] YQ==\n"}));

// Values chosen to show rounding: a fraction of a second, and plate sizes in micrometres that
// aren't whole millimetres.
GCodeFileInputs pla()
{
    GCodeFileInputs in;
    in.emailText = "\n;EMAIL_CHECKCOUNT: [0]\n";
    in.printerModel = "KV520";
    in.totalPrintTime = 3725.9;
    in.filamentUsed = 1000;
    in.plateSize = Point3(120999, 80000, 35500);
    return in;
}

TEST(HeaderSummary, WritesTheSummaryLinesInOrder)
{
    // 3725.9 s is 1 h, 2 min and 5 s with the fraction dropped, and 120999 and 35500 micrometres
    // are cut to 120 and 35 mm. The mass of 2.98 g is rounded to 3.0. The text ends without a
    // newline, so whatever follows must bring its own.
    EXPECT_EQ(headerSummary(pla()),
              "\n;PRINTER_MODEL: [KV520]\n;EMAIL_CHECKCOUNT: [0]\n"
              "\n;ESTIMATION_TIME: [0001:02:05]\n;ESTIMATION_FILAMENT: [1000]\n;DIMENSION: [120:80:35]\n"
              ";MASS: [3.0]\n;MATERIAL: [PLA]\n;TOTAL_RAFTLAYER: [0]");
}

struct ModelCase { const char* model; const char* written; };
// KV410 is written as KV520 and KV522 as KV521; the other models listed keep their names.
class PrinterModelLine : public ::testing::TestWithParam<ModelCase> {};
TEST_P(PrinterModelLine, MapsTheModelTheFirmwareKnows)
{
    GCodeFileInputs in = pla();
    in.printerModel = GetParam().model;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // header begins with the model line.
    EXPECT_EQ(headerSummary(in).rfind(std::string("\n;PRINTER_MODEL: [") + GetParam().written + "]\n", 0), 0u);
}
INSTANTIATE_TEST_SUITE_P(Cases, PrinterModelLine, ::testing::Values(
    ModelCase{"KV410", "KV520"}, ModelCase{"KV520", "KV520"}, ModelCase{"KV521", "KV521"},
    ModelCase{"KV522", "KV521"}, ModelCase{"KV630", "KV630"}));

// With adhesion 2, two surface layers are reported as 2 + 2 = 4. With adhesion 1 the surface count
// is ignored and the line says 0.
TEST(HeaderSummary, RaftLayersCountBaseAndInterfaceOnlyWithRaft)
{
    GCodeFileInputs in = pla();
    in.raftSurfaceLayers = 2;
    in.platformAdhesion = 2;
    EXPECT_NE(headerSummary(in).find(";TOTAL_RAFTLAYER: [4]"), std::string::npos);
    in.platformAdhesion = 1;
    EXPECT_NE(headerSummary(in).find(";TOTAL_RAFTLAYER: [0]"), std::string::npos);
}

TEST(HeaderSummary, MaterialAndDensityOutsideTheTable)
{
    GCodeFileInputs in = pla();
    in.material = 5;
    in.filamentMaterial = 7;
    const std::string text = headerSummary(in);
    // For an index outside the table the material line is left out, but the mass line stays and
    // shows 0.0.
    EXPECT_EQ(text.find(";MATERIAL:"), std::string::npos);
    EXPECT_NE(text.find(";MASS: [0.0]\n"), std::string::npos);
    in.material = 4;
    in.filamentMaterial = 4;
    EXPECT_NE(headerSummary(in).find(";MATERIAL: [HIPS]\n"), std::string::npos);
}

TEST(HeaderSummary, LongAndBrokenTotalsStayReadableNumbers)
{
    GCodeFileInputs in = pla();
    in.totalPrintTime = 36000000.0; // ten thousand hours widen the hour field
    EXPECT_NE(headerSummary(in).find(";ESTIMATION_TIME: [10000:00:00]"), std::string::npos);

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30}) {
        in.totalPrintTime = bad;
        in.filamentUsed = bad;
        const std::string text = headerSummary(in);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        // A hyphen would mean a negative number, such as one from an overflowing conversion. These
        // searches cover the whole header, so the inputs themselves must contain no "nan", "inf"
        // or hyphen.
        EXPECT_EQ(text.find("-"), std::string::npos) << text;
    }
    // Beyond 32 bits the totals stop at the largest value a 32-bit reader takes.
    in.totalPrintTime = 1e12;
    in.filamentUsed = 1e12;
    const std::string text = headerSummary(in);
    // The cap is 2147483647 s: 596523 full hours leave 847 s, which is 14:07. The mass is computed
    // from the capped length as well; 1e12 mm uncapped would give nearly 3e9 g.
    EXPECT_NE(text.find(";ESTIMATION_TIME: [596523:14:07]\n"), std::string::npos) << text;
    EXPECT_NE(text.find(";ESTIMATION_FILAMENT: [2147483647]\n"), std::string::npos) << text;
    EXPECT_NE(text.find(";MASS: [6404976.5]\n"), std::string::npos) << text;
}

TEST(FilamentMass, UsesTheSingleLineFilamentSection)
{
    EXPECT_NEAR(filamentMass(1000, 0), 2.98255f, 1e-4);
    EXPECT_FLOAT_EQ(materialDensity(2), 0.0007f);
    // An unknown material has density 0, which makes its mass 0 instead of an error.
    EXPECT_EQ(materialDensity(-1), 0.0f);
}

class SettingsBlock : public ::testing::Test {
protected:
    SliceProfile profile;
    // Values that show how fields are printed: a switch as 0 or 1, a material index beyond the two
    // its label names, and a negative temperature, which is written as it is.
    void SetUp() override
    {
        profile.layer_height.value = 0.2;
        profile.retraction_enable.value = false;
        profile.filament_material.value = 4;
        profile.raft_surface_layers.value = 2;
        profile.print_temperature.value = -5;
    }
};

TEST_F(SettingsBlock, HasTheVersionAnd68LinesInFixedOrder)
{
    const std::string block = currentProfileOutput(profile);
    const auto all = lines(block);
    // Three lines come before the settings (blank, version, blank), so the 68 settings have
    // indexes 3 to 70. This must be an ASSERT because the lines below index the vector directly.
    ASSERT_EQ(all.size(), 71u);
    EXPECT_EQ(block.back(), '\n');
    EXPECT_EQ(all[0], "");
    EXPECT_EQ(all[1], ";PLOVA Vorezov Version : 1.1.3");
    EXPECT_EQ(all[2], "");
    EXPECT_EQ(all[3], ";Layer_Height(mm) : 0.200000");
    EXPECT_EQ(all[5], ";Enable_Retraction(0=Off,1=On) : 0");
    EXPECT_EQ(all[10], ";Temperature_Nozzle(C) : -5.000000");
    EXPECT_EQ(all[14], ";Filament_Material(0=PLA,1=ABS) : 4");
    // Labels are compared letter for letter, odd spellings included, so changing one in the writer
    // fails here.
    EXPECT_EQ(all[33], ";Infill_OVerlap(%) : " + std::to_string(profile.infill_overlap.value));
    EXPECT_EQ(all[47], ";Retraction_Minimal_Travle(mm) : " + engine::strprintf("%f", profile.retraction_min_travle.value));
    EXPECT_EQ(all[59], ";Raft_Surface_Layers_Amount : 2.000000");
    EXPECT_EQ(all[70].rfind(";Error_Correction_Extensive_Stitching(0=Off,1=On) : ", 0), 0u);
    EXPECT_EQ(block.find('\r'), std::string::npos);
}

TEST_F(SettingsBlock, IgnoresACommaDecimalLocale)
{
    // Without this locale installed the test fails here and doesn't pass unproven. Under it, plain
    // printf formatting would give "0,200000".
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    const std::string block = currentProfileOutput(profile);
    // Restored before the check, because the locale belongs to the whole process and later tests
    // format numbers too.
    engine::useCNumericLocale();
    EXPECT_EQ(lines(block)[3], ";Layer_Height(mm) : 0.200000");
}

class Assembly : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString body() const { return dir.filePath("job.tempGcod2"); }
    // `final` is special to C++ only in certain places of a declaration, so it is a valid method
    // name.
    QString final() const { return dir.filePath("job.tempGcod"); }

    GCodeFileInputs inputs()
    {
        SliceProfile profile;
        ConfigSettings settings;
        settings.imageText = "\n;IMAGE[1/1] AAAA\n\n";
        settings.emailText = "\n;EMAIL_CHECKCOUNT: [0]\n";
        // The header ends right after "[0]", so the leading newlines keep G28 from becoming part
        // of that comment line.
        settings.startCode = "\n\nG28\n";
        settings.endCode = "M104 S0\n";
        GCodeFileInputs in = pla();
        in.takeProfile(profile, settings);
        in.currentFilePath = "/models/model.stl";
        return in;
    }
};

TEST_F(Assembly, ConcatenatesThePiecesAndCopiesTheWholeBody)
{
    std::string bodyText;
    for (int i = 0; i < 300; ++i)
        bodyText += engine::strprintf("G1 X%d.000 Y1.000\n", i);
    testsupport::writeFile(body(), bodyText);
    const GCodeFileInputs in = inputs();

    QString error;
    ASSERT_TRUE(assembleGCodeFile(in, body(), final(), &error)) << error.toStdString();
    // Built from the same inputs and piece functions, so this checks the order and that nothing is
    // added between the pieces; their own text is tested above.
    const std::string expected = in.settingsBlock + in.imageText + ";FILENAME[1/1] bW9kZWw=\n" + headerSummary(in)
                                 + in.startCode + bodyText + in.endCode;
    const std::string written = testsupport::readFile(final());
    EXPECT_EQ(written, expected);
    EXPECT_NE(written.find(";TOTAL_RAFTLAYER: [0]\n\nG28\n"), std::string::npos);
}

TEST_F(Assembly, MissingBodyLeavesTheFinalFileAsItWas)
{
    testsupport::writeFile(final(), "earlier job\n");
    QString error;
    EXPECT_FALSE(assembleGCodeFile(inputs(), body(), final(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(final()), "earlier job\n");
}

TEST_F(Assembly, UnwritableTargetIsReported)
{
    testsupport::writeFile(body(), "G1 X1\n");
    // The error argument is left out here, so the failure must be reported by the return value
    // alone.
    EXPECT_FALSE(assembleGCodeFile(inputs(), body(), dir.filePath("missing/folder/job.tempGcod")));
}

TEST_F(Assembly, WriteFailureAfterOpeningKeepsTheEarlierFile)
{
    std::string bodyText;
    // About 400 KB of moves, well over the 64 KiB limit, so the write fails inside the body and
    // not at its end.
    for (int i = 0; i < 20000; ++i)
        bodyText += engine::strprintf("G1 X%d.000 Y1.000\n", i);
    testsupport::writeFile(body(), bodyText);
    testsupport::writeFile(final(), "earlier job\n");

    // A file-size limit lets the target open and fails its writes part-way through the body.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    // Ignored before the limit is set: by default SIGXFSZ would end the test program instead of
    // letting the write fail.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = assembleGCodeFile(inputs(), body(), final(), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith("cannot write ")) << error.toStdString();
    EXPECT_FALSE(error.contains("canceled")) << "the write's own reason is kept: " << error.toStdString();
    EXPECT_EQ(testsupport::readFile(final()), "earlier job\n");
    // The two files are the body and the earlier final file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left behind";
}

// A stop already asked when the copying starts: the copy looks at it before
// every block of the body and ends there, reading none of it; the final file
// stays as it was and nothing of the attempt is left.
TEST_F(Assembly, AStopEndsTheCopyBeforeTheNextBlockOfTheBody)
{
    // Sixteen of the copy's blocks.
    const std::string line = "G1 X100.000 Y100.000 E1.00000\n";
    std::string bodyText;
    while (bodyText.size() < (size_t(4) << 20))
        bodyText += line;
    testsupport::writeFile(body(), bodyText);
    testsupport::writeFile(final(), "earlier job\n");
    // Set before the call, so the test needs no second thread and doesn't depend on timing.
    const std::atomic<bool> stop {true};

    const long long before = testsupport::bytesReadSoFar();
    // A negative count means that the figure isn't available, and the comparison below would prove
    // nothing.
    ASSERT_GE(before, 0) << "no read count for this process";
    QString error;
    const bool ok = assembleGCodeFile(inputs(), body(), final(), &error, &stop);
    // Taken before the final file is read back, since that reading would be counted as well.
    const long long read = testsupport::bytesReadSoFar() - before;

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "stopped");
    // The count's own reading of /proc is a few hundred bytes; one block is 256 KiB.
    EXPECT_LT(read, 64 * 1024) << "blocks of the body were copied after the stop";
    EXPECT_EQ(testsupport::readFile(final()), "earlier job\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "a temporary file was left behind";
}

} // namespace
