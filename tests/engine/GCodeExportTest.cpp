/*
 * Drives the G-code exporter through its public calls, lets it write into a temporary directory
 * and compares the resulting text, mostly byte for byte. The usual path is open, then moves,
 * retractions, switches or fan commands, then finish, which finalizes the job, keeps the printed
 * summary and returns the file. Order matters during setup: clear resets the flavour, so the
 * flavour is set after it, while the retraction distances and switch codes set before it stay in
 * force. Further tests cover the time estimate, filament totals, recorded paths, failing output
 * and the release of file descriptors.
 */
#include "engine/GCodeExport.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include "engine/TextFormat.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using ClipperLib::IntPoint;
using engine::GCodeExport;

std::string readAll(const std::string& path)
{
    return testsupport::readFile(QString::fromStdString(path));
}

// Gives each test its own temporary directory and exporter helpers. The directory is removed
// together with the fixture, so tests can reuse file names.
class GCodeExportTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a usable directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
    // Opens a fresh output configured like the processor does it.
    void open(GCodeExport& g, int flavor, const char* name = "out.gcode")
    {
        // Distances are in thousandths of a millimetre and the speed is in mm/s: 4.5 mm at 40
        // mm/s, 14.5 mm at a switch, 0.1 mm of extrusion needed between retractions, no Z hop and
        // no extra priming.
        g.setRetractionSettings(4500, 40, 14500, 100, 0, 0);
        g.clear();
        // Must follow clear, which puts the flavour back to 0.
        g.setFlavor(flavor);
        g.setExtrusion(200, 1750, 100);
        // A fatal assertion inside a helper leaves only the helper; the calling test carries on
        // with its next statement.
        ASSERT_TRUE(g.setFilename(path(name).c_str()));
    }
    // Ends the job and returns the whole file. Standard output is captured because finalize prints
    // the summary there, and the file is read only after finalize, as earlier text may still sit
    // in the stream's buffer.
    std::string finish(GCodeExport& g, const char* name = "out.gcode")
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(g.finalize(0, 0, nullptr));
        lastSummary = testing::internal::GetCapturedStdout();
        return readAll(path(name));
    }
    QTemporaryDir dir;
    std::string lastSummary;
};

// One job touching every flavour difference: comments, lines and code, fan,
// travels and extrusions, retraction with Z hop and priming, E reset,
// extruder switches with code blocks, dwell, a Z-only move and a zero-extrusion move.
void runScript(GCodeExport& g)
{
    using namespace engine;
    g.writeComment("LAYER:%d", 0);
    g.writeLine("M104 S%d", 210);
    g.writeCode("M117 Go");
    g.writeFanCommand(100);
    // Writes nothing by itself; the new height appears as Z0.300 on the next move.
    g.setZ(300);
    g.currentPathType = PATH_TRAVEL;
    g.writeMove(IntPoint(10000, 10000), 150, 0, false);
    g.currentPathType = PATH_WALL_OUTER;
    g.writeMove(IntPoint(20000, 10000), 30, 400, false);
    g.writeMove(IntPoint(20000, 20000), 30, 400, false);
    // Not forced, yet it passes as the first retraction of the job. In flavour 0, E goes from
    // 0.66520 to 0.66520 - 4.5 = -3.83480.
    g.writeRetraction(false);
    g.currentPathType = PATH_TRAVEL;
    g.writeMove(IntPoint(-5000, 20000), 150, 0, false);
    g.currentPathType = PATH_SUPPORT;
    // The first extrusion after a retraction lowers the hop and primes first. With 0.2 mm extra, E
    // returns to 0.86520, and 5 mm of line then add 0.16630 to give 1.03150.
    g.writeMove(IntPoint(-5000, 25000), 30, 400, false);
    // 50 percent of 255 is 127.5, which is written cut off as 127.
    g.writeFanCommand(50);
    g.switchExtruder(1);
    g.writeMove(IntPoint(0, 25000), 30, 400, false);
    g.writeFanCommand(0);
    g.writeDelay(2.5);
    g.setZ(600);
    g.currentPathType = PATH_TRAVEL;
    // Same X and Y as before, so only the changed Z is written.
    g.writeMove(IntPoint(0, 25000), 150, 0, false);
    // The flag makes a move of zero width come out as G1 with an E word. It leaves E at 0, so the
    // switch that follows writes no G92 and retracts straight to -14.5.
    g.writeMove(IntPoint(1000, 25000), 150, 0, true);
    g.switchExtruder(0);
    // Even when forced this adds no text, because the switch just before has already retracted.
    g.writeRetraction(true);
    g.updateTotalPrintTime();
}

// Flavours 1 and 5 write the same text: firmware retraction and volumetric E.
const char* const kFirmwareRetraction =
    ";LAYER:0\n"
    "M104 S210\n"
    "M117 Go\n"
    "M106 S255\n"
    "G0 F9000 X10.000 Y10.000 Z0.300\n"
    "G1 F1800 X20.000 Y10.000 E0.80000\n"
    "G1 X20.000 Y20.000 E1.60000\n"
    "G10\n"
    "G1 Z0.800\n"
    "G0 F9000 X-5.000 Y20.000\n"
    "G1 Z0.300\n"
    "G11\n"
    "G1 F1800 X-5.000 Y25.000 E2.00000\n"
    "M106 S127\n"
    "G92 E0\n"
    "G10 S1\n"
    "G1 Z0.800\n"
    "M400\n"
    "T1\n"
    "\n"
    "G1 Z0.300\n"
    "G11\n"
    "G1 X0.000 Y25.000 E0.40000\n"
    "M107\n"
    "G4 P2500\n"
    "G0 F9000 Z0.600\n"
    "G1 X1.000 Y25.000 E0.00000\n"
    "G10 S1\n"
    "G1 Z1.100\n"
    "M400\n"
    "T0\n"
    "\n";

const char* const kGolden[6] = {
    // flavour 0
    ";LAYER:0\n"
    "M104 S210\n"
    "M117 Go\n"
    "M106 S255\n"
    "G0 F9000 X10.000 Y10.000 Z0.300\n"
    "G1 F1800 X20.000 Y10.000 E0.33260\n"
    "G1 X20.000 Y20.000 E0.66520\n"
    "G1 F2400 E-3.83480\n"
    "G1 Z0.800\n"
    "G0 F9000 X-5.000 Y20.000\n"
    "G1 Z0.300\n"
    "G1 F2400 E0.86520\n"
    "G1 F1800 X-5.000 Y25.000 E1.03150\n"
    "M106 S127\n"
    "G92 E0\n"
    "G1 F2400 E-14.50000\n"
    "G1 Z0.800\n"
    "M400\n"
    "T1\n"
    "\n"
    "G1 Z0.300\n"
    "G1 F2400 E0.20000\n"
    "G1 F1800 X0.000 Y25.000 E0.36630\n"
    "M107\n"
    "G4 P2500\n"
    "G0 F9000 Z0.600\n"
    "G1 X1.000 Y25.000 E0.00000\n"
    "G1 F2400 E-14.50000\n"
    "G1 Z1.100\n"
    "M400\n"
    "T0\n"
    "\n",
    kFirmwareRetraction,
    // flavour 2
    ";LAYER:0\n"
    "M104 S210\n"
    "M117 Go\n"
    "M126 T0 ; value = 255\n"
    "G0 F9000 X10.000 Y10.000 Z0.300\n"
    "G1 F1800 X20.000 Y10.000 E0.33260\n"
    "G1 X20.000 Y20.000 E0.66520\n"
    "G1 F2400 E-3.83480\n"
    "G1 Z0.800\n"
    "G0 F9000 X-5.000 Y20.000\n"
    "G1 Z0.300\n"
    "G1 F2400 E0.86520\n"
    "G1 F1800 X-5.000 Y25.000 E1.03150\n"
    "M126 T0 ; value = 127\n"
    "G1 F2400 E-13.46850\n"
    "G1 Z0.800\n"
    "M400\n"
    "M135 T1\n"
    "\n"
    "G1 Z0.300\n"
    "G1 F2400 E1.23150\n"
    "G1 F1800 X0.000 Y25.000 E1.39780\n"
    "M127 T0\n"
    "G4 P2500\n"
    "G0 F9000 Z0.600\n"
    "G1 X1.000 Y25.000 E0.00000\n"
    "G1 F2400 E-14.50000\n"
    "G1 Z1.100\n"
    "M400\n"
    "M135 T0\n"
    "\n",
    // flavour 3
    ";LAYER:0\r\n"
    "M104 S210\r\n"
    "M117 Go\r\n"
    "M106 S255\n"
    "G0 F9000 X10.000 Y10.000 Z0.300\n"
    "G1 F1800 X20.000 Y10.000 E0.33260\n"
    "G1 X20.000 Y20.000 E0.66520\n"
    "G0 F9000 X-5.000 Y20.000\n"
    "G1 F1800 X-5.000 Y25.000 E0.83150\n"
    "M106 S127\n"
    "M103\r\n"
    "G1 Z0.300\n"
    "G1 F2400 E1.03150\n"
    "G1 F1800 X0.000 Y25.000 E1.19780\n"
    "M107\n"
    "G4 P2500\n"
    "G0 F9000 Z0.600\n"
    "G1 X1.000 Y25.000 E0.00000\n",
    // flavour 4
    ";LAYER:0\n"
    "M104 S210\n"
    "M117 Go\n"
    "M106 S255\n"
    "G0 F9000 X10.000 Y10.000 Z0.300\n"
    "G1 F1800 X20.000 Y10.000 A0.33260\n"
    "G1 X20.000 Y20.000 A0.66520\n"
    "G1 F2400 A-3.83480\n"
    "G1 Z0.800\n"
    "G0 F9000 X-5.000 Y20.000\n"
    "G1 Z0.300\n"
    "G1 F2400 A0.86520\n"
    "G1 F1800 X-5.000 Y25.000 A1.03150\n"
    "M106 S127\n"
    "G92 A0\n"
    "G1 F2400 A-14.50000\n"
    "G1 Z0.800\n"
    "M400\n"
    "T1\n"
    "\n"
    "G1 Z0.300\n"
    "G1 F2400 B0.20000\n"
    "G1 F1800 X0.000 Y25.000 B0.36630\n"
    "M107\n"
    "G4 P2500\n"
    "G0 F9000 Z0.600\n"
    "G1 X1.000 Y25.000 B0.00000\n"
    "G1 F2400 B-14.50000\n"
    "G1 Z1.100\n"
    "M400\n"
    "T0\n"
    "\n",
    kFirmwareRetraction,
};

class GoldenFlavor : public GCodeExportTest, public ::testing::WithParamInterface<int> {};

TEST_P(GoldenFlavor, ScriptedJobIsWrittenByteForByte)
{
    GCodeExport g;
    // Unlike open, this sets a 0.5 mm hop and 0.2 mm of extra priming, which explains Z0.800 while
    // retracted and the 0.2 added to E afterwards.
    g.setRetractionSettings(4500, 40, 14500, 100, 500, 200);
    // The first text is written before the tool change and the second after it; the empty second
    // one is the source of the blank line after T1.
    g.setSwitchExtruderCode("M400", "");
    g.clear();
    g.setFlavor(GetParam());
    g.setExtrusion(200, 1750, 100);
    ASSERT_TRUE(g.setFilename(path("golden.gcode").c_str()));
    runScript(g);
    EXPECT_EQ(finish(g, "golden.gcode"), kGolden[GetParam()]);
}
// The upper bound is exclusive, so this runs flavours 0 to 5, one for each entry of kGolden.
INSTANTIATE_TEST_SUITE_P(Flavors, GoldenFlavor, ::testing::Range(0, 6));

TEST_F(GCodeExportTest, CommaDecimalLocaleChangesNothing)
{
    // setlocale returns null when the locale is not installed, and the test would then prove
    // nothing.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    GCodeExport g;
    g.setRetractionSettings(4500, 40, 14500, 100, 500, 200);
    g.setSwitchExtruderCode("M400", "");
    g.clear();
    g.setExtrusion(200, 1750, 100);
    ASSERT_TRUE(g.setFilename(path("golden.gcode").c_str()));
    runScript(g);
    g.writeComment("fraction %0.2f", 0.25);
    g.writeDelay(3725.4);
    const std::string text = finish(g, "golden.gcode");
    // Called only after finish, so that the summary is formatted under the comma locale too. The
    // numeric locale is process-wide and must not stay changed for later tests.
    engine::useCNumericLocale();
    EXPECT_EQ(text, std::string(kGolden[0]) + ";fraction 0.25\nG4 P3725400\n");
    EXPECT_EQ(lastSummary.find(','), std::string::npos) << lastSummary;
    EXPECT_NE(lastSummary.find("Filament: 0.00 meter / 0.00 g\n"), std::string::npos) << lastSummary;
}

TEST_F(GCodeExportTest, ClearDropsFlavorAndSwitchRetraction)
{
    GCodeExport g;
    g.setFlavor(2);
    // The 3000 differs from the 14500 expected below, so a value that survived clear would show as
    // a 3 mm retraction.
    g.setRetractionSettings(4500, 40, 3000, 100, 0, 0);
    g.clear();
    EXPECT_EQ(g.getFlavor(), 0);
    ASSERT_TRUE(g.setFilename(path("out.gcode").c_str()));
    g.setExtrusion(200, 1750, 100);
    // Extrudes a little so that E is not 0 at the switch. Only then does flavour 0 write G92 E0,
    // after which the retraction ends at exactly -14.5.
    g.writeMove(IntPoint(1000, 0), 10, 400);
    g.switchExtruder(1);
    const std::string text = finish(g);
    EXPECT_NE(text.find("G1 F2400 E-14.50000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G92 E0\n"), std::string::npos) << text; // flavour 0 again
}

TEST_F(GCodeExportTest, NoOpMoveWritesRecordsAndPlansNothing)
{
    GCodeExport g;
    open(g, 0);
    g.setZ(200);
    g.writeMove(IntPoint(1000, 0), 20, 400);
    g.writeRetraction(true);
    const size_t points = g.layerPaths.back().points.size();
    const int64_t size = g.getFileSize();
    // The head already stands there at the same height, so the length is 0 and no priming is
    // triggered, although a line width is given.
    EXPECT_EQ(g.writeMove_extrusionPathLength(IntPoint(1000, 0), 20, 400), 0.0);
    g.writeMove(IntPoint(1000, 0), 20, 0, true);
    EXPECT_EQ(g.getFileSize(), size);
    EXPECT_EQ(g.layerPaths.back().points.size(), points);
    // Still retracted: the next extrusion primes.
    EXPECT_NEAR(g.writeMove_extrusionPathLength(IntPoint(4000, 4000), 20, 400), 5.0, 1e-12);
    // A travel returns 0 even though the head moves: only extruded length is reported.
    EXPECT_EQ(g.writeMove_extrusionPathLength(IntPoint(0, 0), 20, 0), 0.0);
    const std::string text = finish(g);
    // The priming restores E to 0.03326, and the 3-4-5 diagonal adds 5 × 0.03326 to reach 0.19956.
    // F1200 is repeated because the retraction lines changed the feed rate.
    EXPECT_NE(text.find("G1 F1200 X1.000 Y0.000 Z0.200 E0.03326\nG1 F2400 E-4.46674\nG1 F2400 E0.03326\n"
                        "G1 F1200 X4.000 Y4.000 E0.19956\nG0 X0.000 Y0.000\n"),
              std::string::npos)
        << text;
}

TEST_F(GCodeExportTest, ZOnlyMoveAndPathRecordRuns)
{
    GCodeExport g;
    open(g, 0);
    g.currentPathType = engine::PATH_TRAVEL;
    g.writeMove(IntPoint(1000, 2000), 100, 0);  // A
    g.writeMove(IntPoint(3000, 2000), 100, 0);  // B
    g.currentPathType = engine::PATH_FILL;
    g.writeMove(IntPoint(3000, 5000), 100, 400); // C
    g.writeMove(IntPoint(6000, 5000), 100, 400); // D
    g.currentPathType = engine::PATH_TRAVEL;
    g.setZ(300);
    g.writeMove(IntPoint(6000, 5000), 50, 0);    // Z only
    // Consecutive moves of one type share a path, so five moves give three runs: travel, fill,
    // travel. This is fatal because the checks below index into the list.
    ASSERT_EQ(g.layerPaths.size(), 3u);
    EXPECT_EQ(g.layerPaths[0].type, engine::PATH_TRAVEL);
    EXPECT_EQ(g.layerPaths[1].type, engine::PATH_FILL);
    const auto& t = g.layerPaths[0].points;
    // Two moves give three points, since a path begins with the position the head held before its
    // first move.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].x, 0.0);
    EXPECT_EQ(t[1].x, 1.0);
    EXPECT_EQ(t[1].y, 2.0);
    EXPECT_EQ(t[2].x, 3.0);
    const auto& f = g.layerPaths[1].points;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].x, 3.0); // starts where the head stood
    EXPECT_EQ(f[0].y, 2.0);
    EXPECT_EQ(f[2].x, 6.0);
    const auto& z = g.layerPaths[2].points;
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0].z, 0.0);
    EXPECT_EQ(z[1].z, 0.3);
    EXPECT_EQ(g.getPositionZ(), 300);
    EXPECT_EQ(g.getStartPositionXY(), IntPoint(6000, 5000));
    g.resetStartPosition();
    // The reset leaves the smallest 32-bit value in both coordinates as a marker for "no start
    // position yet".
    EXPECT_EQ(g.getStartPositionXY(), IntPoint(-2147483648LL, -2147483648LL));
    const std::string text = finish(g);
    EXPECT_NE(text.find("\nG0 F3000 Z0.300\n"), std::string::npos) << text;
}

TEST_F(GCodeExportTest, RetractionNeedsEnoughExtrusionUnlessForced)
{
    GCodeExport g;
    open(g, 0);
    g.writeMove(IntPoint(10000, 0), 20, 400); // E 0.3326
    g.writeRetraction(false);                 // first retraction always passes
    g.writeMove(IntPoint(11000, 0), 20, 400); // +0.03326
    g.writeRetraction(false);                 // skipped: 0.03326 <= 0.1
    g.writeRetraction(true);                  // forced
    g.writeRetraction(true);                  // already retracted: nothing
    const std::string text = finish(g);
    // The first retraction takes E from 0.33260 to -4.16740 and priming brings it back. Another 1
    // mm of line gives 0.36586, and the forced retraction ends at -4.13414. The skipped and the
    // repeated call leave no line.
    EXPECT_EQ(text,
              "G1 F1200 X10.000 Y0.000 E0.33260\n"
              "G1 F2400 E-4.16740\n"
              "G1 F2400 E0.33260\n"
              "G1 F1200 X11.000 Y0.000 E0.36586\n"
              "G1 F2400 E-4.13414\n");
}

// Checks the step in which E exceeds 10000 mm through priming rather than through the line itself.
// Flavour 0 then restarts E at 0, while flavour 2 goes on counting; totals and time must come out
// right in both.
TEST_F(GCodeExportTest, PrimingPastTenMetresResetsEAndKeepsTheEstimateSane)
{
    for (int flavor : {0, 2}) {
        SCOPED_TRACE(flavor);
        GCodeExport g;
        g.setRetractionSettings(4500, 40, 14500, 0, 0, 2000);
        g.clear();
        g.setFlavor(flavor);
        ASSERT_TRUE(g.setFilename(path("reset.gcode").c_str()));
        // About 1 mm of E per mm of a 1 mm line; one long support line ends just below 10000 mm of E.
        g.setExtrusion(1000, 1128, 100);
        g.currentPathType = engine::PATH_SUPPORT;
        // The filament cross-section is about 0.9993 mm², so each mm of line takes 1.00067 mm of
        // E. 9992.3 mm thus end near 9999.0, and the 2 mm of extra priming cross the limit.
        g.writeMove(IntPoint(9992300, 0), 600, 1000);
        g.updateTotalPrintTime();
        const double before = g.getTotalFilamentUsed(0);
        ASSERT_LT(before, 10000.0);
        ASSERT_GT(before, 9998.0);
        g.writeRetraction(true);
        const double supportBefore = g.supportFilamentUsed;
        const double timeBefore = g.getTotalPrintTime();
        g.writeMove(IntPoint(9992300, 1000), 50, 1000); // primes 2 mm past 10000
        g.updateTotalPrintTime();
        // Subtracting the earlier total and the 2 mm of priming leaves what the 1 mm line itself
        // used, about 1.00067 mm.
        const double own = 1.0 * g.getTotalFilamentUsed(0) - before - 2.0;
        EXPECT_GT(own, 1.0);
        // Priming and the move's own extrusion both count as support.
        EXPECT_NEAR(g.supportFilamentUsed - supportBefore, 2.0 + own, 1e-6);
        // The layer after the reset takes well under a second, not ~400 s.
        EXPECT_LT(g.getTotalPrintTime() - timeBefore, 1.0);
        const std::string text = finish(g, "reset.gcode");
        if (flavor == 0) {
            // After the reset the line starts from 0, so its E word equals its own use and holds
            // nothing of the priming.
            EXPECT_NE(text.find("\nG92 E0\nG1 F3000 X9992.300 Y1.000 E1.00067\n"), std::string::npos) << text.substr(0, 400);
            EXPECT_NEAR(g.getTotalFilamentUsed(0), before + 2.0 + own, 1e-6);
        } else {
            EXPECT_EQ(text.find("G92"), std::string::npos);
            EXPECT_GT(g.getTotalFilamentUsed(0), 10000.0);
        }
    }
}

TEST_F(GCodeExportTest, FilamentTotalsPerExtruder)
{
    GCodeExport g;
    open(g, 0);
    g.writeMove(IntPoint(10000, 0), 20, 400);
    EXPECT_NEAR(g.getTotalFilamentUsed(0), 0.3326, 1e-4);
    EXPECT_EQ(g.getTotalFilamentUsed(1), 0.0);
    g.switchExtruder(1);
    g.writeMove(IntPoint(20000, 0), 20, 400);
    EXPECT_NEAR(g.getTotalFilamentUsed(0), 0.3326, 1e-4); // folded in at the switch
    EXPECT_NEAR(g.getTotalFilamentUsed(1), 0.3326, 1e-4); // running value of the current one
    EXPECT_EQ(g.getExtruderNr(), 1);
    // Numbers outside 0 to 15 report no filament instead of reading beyond the stored totals.
    EXPECT_EQ(g.getTotalFilamentUsed(16), 0.0);
    EXPECT_EQ(g.getTotalFilamentUsed(-1), 0.0);
    g.switchExtruder(16); // out of range: ignored
    EXPECT_EQ(g.getExtruderNr(), 1);
    finish(g);
}

TEST_F(GCodeExportTest, ExtruderOffsetShiftsWrittenCoordinates)
{
    GCodeExport g;
    open(g, 0);
    // The offset is subtracted from the target: 10 - 1.5 = 8.5 and 10 + 2.5 = 12.5.
    g.setExtruderOffset(1, IntPoint(1500, -2500));
    g.switchExtruder(1);
    g.writeMove(IntPoint(10000, 10000), 100, 0);
    const std::string text = finish(g);
    EXPECT_NE(text.find("G0 F6000 X8.500 Y12.500\n"), std::string::npos) << text;
}

struct FanCase {
    int flavor;
    std::vector<double> values;
    const char* expected;
};
class FanCommands : public GCodeExportTest, public ::testing::WithParamInterface<FanCase> {};
TEST_P(FanCommands, WriteOnChange)
{
    GCodeExport g;
    open(g, GetParam().flavor);
    for (double v : GetParam().values)
        g.writeFanCommand(v);
    EXPECT_EQ(finish(g), GetParam().expected);
}
// The requested speed decides whether a command is repeated, not the written value: 33.3 and 33
// both give 84, yet both are written. Negative speeds switch the fan off once, NaN writes nothing
// and a huge value stops at the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Cases, FanCommands, ::testing::Values(
    FanCase{0, {100, 100, 50, 0, 0}, "M106 S255\nM106 S127\nM107\n"},
    FanCase{0, {33.3, 33.3, 33}, "M106 S84\nM106 S84\n"},
    FanCase{0, {-1, -5}, "M107\n"},
    FanCase{0, {NAN, 1e300}, "M106 S2147483647\n"},
    FanCase{2, {50, 0}, "M126 T0 ; value = 127\nM127 T0\n"},
    FanCase{3, {100}, "M106 S255\n"}));

TEST_F(GCodeExportTest, DelayWritesMillisecondsAndAddsToTheTotal)
{
    GCodeExport g;
    open(g, 3);
    g.writeDelay(2.5);
    g.writeDelay(0.0019);
    g.writeDelay(NAN);
    // The total keeps the exact seconds, while the file gets whole milliseconds cut off: 0.0019 s
    // adds fully here but is written as P1. NaN affects neither.
    EXPECT_DOUBLE_EQ(g.getTotalPrintTime(), 2.5019);
    EXPECT_EQ(finish(g), "G4 P2500\nG4 P1\n");
}

// In flavour 3 a switch to another number only turns the extruder off with M103. The current
// extruder stays 0, so the later requests find nothing left to write.
TEST_F(GCodeExportTest, Flavor3SwitchWritesM103OnceAndKeepsTheExtruder)
{
    GCodeExport g;
    open(g, 3);
    g.switchExtruder(1);
    g.switchExtruder(1);
    g.switchExtruder(2);
    g.switchExtruder(0); // current one: nothing
    EXPECT_EQ(g.getExtruderNr(), 0);
    EXPECT_EQ(finish(g), "M103\r\n");
}

TEST_F(GCodeExportTest, ExtrusionFactorAndUnusableInputs)
{
    GCodeExport g;
    open(g, 0);
    EXPECT_TRUE(g.setExtrusion(200, 1750, 100));
    EXPECT_NEAR(g.writeMove_extrusionPathLength(IntPoint(10000, 0), 20, 400), 10.0, 1e-12);
    EXPECT_NEAR(g.getTotalFilamentUsed(0), 0.3326, 5e-5);
    // A diameter of 0 or less gives no extrusion instead of inf/NaN in the file.
    EXPECT_FALSE(g.setExtrusion(200, 0, 100));
    g.writeMove(IntPoint(20000, 0), 0, 400);  // speed 0 is written as 1 mm/s
    EXPECT_FALSE(g.setExtrusion(200, -1750, 100));
    g.writeMove(IntPoint(30000, 0), -5, 400);
    const std::string text = finish(g);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("F0"), std::string::npos);
    // Speeds 0 and -5 both become 1 mm/s, which is F60 in mm per minute. The second move leaves
    // the F word out because the feed rate has not changed.
    EXPECT_NE(text.find("G1 F60 X20.000 Y0.000 E0.33260\nG1 X30.000 Y0.000 E0.33260\n"), std::string::npos) << text;
    EXPECT_TRUE(std::isfinite(g.getTotalPrintTime()));
}

TEST_F(GCodeExportTest, ZeroRetractionSpeedIsWrittenAsOneMmPerSecond)
{
    GCodeExport g;
    g.setRetractionSettings(4500, 0, 14500, 0, 0, 0);
    g.clear();
    ASSERT_TRUE(g.setFilename(path("out.gcode").c_str()));
    g.setExtrusion(200, 1750, 100);
    g.writeMove(IntPoint(10000, 0), 20, 400);
    g.writeRetraction(false);
    g.writeMove(IntPoint(20000, 0), 20, 400);
    const std::string text = finish(g);
    EXPECT_EQ(text.find("F0"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 F60 E-4.16740\nG1 F60 E0.33260\n"), std::string::npos) << text;
}

TEST_F(GCodeExportTest, UnopenableFileIsReportedAndFinalizeFails)
{
    GCodeExport g;
    g.clear();
    // The parent folder does not exist, so opening fails. The calls that follow must be harmless
    // and must not fall back to standard output.
    EXPECT_FALSE(g.setFilename(path("missing/folder/out.gcode").c_str()));
    EXPECT_FALSE(g.isOpened());
    g.writeComment("LAYER:%d", 1);
    g.writeMove(IntPoint(1000, 0), 20, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(g.finalize(0, 0, nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("LAYER"), std::string::npos); // nothing leaked to standard output
    // finalize without any file is no success either
    GCodeExport h;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(h.finalize(0, 0, nullptr));
    testing::internal::GetCapturedStdout();
}

TEST_F(GCodeExportTest, WriteErrorMakesFinalizeFail)
{
    // On Linux this device opens normally and refuses each write as if the disk were full.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    GCodeExport g;
    g.clear();
    ASSERT_TRUE(g.setFilename("/dev/full"));
    // Enough text to overflow the stream's buffer, so the error already occurs while moves are
    // being written. X alternates so that each call is a real move.
    for (int i = 0; i < 5000; ++i)
        g.writeMove(IntPoint(1000 * (i % 2 + 1), i), 20, 400);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(g.finalize(0, 0, nullptr));
    testing::internal::GetCapturedStdout();
    // The failure outlasts finalize and is dropped only by clear, which prepares the exporter for
    // another job.
    EXPECT_TRUE(g.hasFailed());
    g.clear();
    EXPECT_FALSE(g.hasFailed());
}

// A few bytes stay in the stream's buffer until the flush at the tag patch or
// at the close; a full disk refused there must still fail the job.
TEST_F(GCodeExportTest, FailedFlushMakesFinalizeFail)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Without the patch the few buffered bytes first meet the device at the close; with it, they
    // are flushed earlier by replaceTagInStart.
    for (bool patchTag : {false, true}) {
        SCOPED_TRACE(patchTag);
        GCodeExport g;
        g.clear();
        ASSERT_TRUE(g.setFilename("/dev/full"));
        g.writeCode(";FLAVOR:RepRap");
        g.writeMove(IntPoint(1000, 0), 20, 0);
        if (patchTag)
            g.replaceTagInStart(";FLAVOR:", ";flavor:");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(g.finalize(0, 0, nullptr));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(g.hasFailed());
    }
}

// Counts the process's open descriptors from the Linux /proc listing. The System filter keeps
// entries that lead to pipes and sockets. Only the difference between two calls is meaningful.
int openDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

TEST_F(GCodeExportTest, CloseAndClearReleaseTheFileOnce)
{
    const int fds = openDescriptors();
    GCodeExport g;
    g.clear();
    ASSERT_TRUE(g.setFilename(path("a.gcode").c_str()));
    g.writeCode("first");
    EXPECT_EQ(openDescriptors(), fds + 1);
    EXPECT_TRUE(g.close());
    EXPECT_TRUE(g.close()); // harmless again
    EXPECT_EQ(openDescriptors(), fds);
    EXPECT_EQ(readAll(path("a.gcode")), "first\n");

    ASSERT_TRUE(g.setFilename(path("b.gcode").c_str()));
    ASSERT_TRUE(g.setFilename(path("c.gcode").c_str())); // the previous file is closed, not leaked
    g.writeCode("second");
    // Still just one more than at the start, although two files were opened in a row without a
    // close between them.
    EXPECT_EQ(openDescriptors(), fds + 1);
    g.clear(); // a cancelled job: the file is closed with what was written
    EXPECT_EQ(openDescriptors(), fds);
    EXPECT_EQ(readAll(path("c.gcode")), "second\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(g.finalize(0, 0, nullptr)); // nothing open any more
    testing::internal::GetCapturedStdout();
}

TEST_F(GCodeExportTest, LargeOutputIsWrittenWhole)
{
    GCodeExport g;
    open(g, 0);
    std::string expected;
    for (int i = 1; i <= 20000; ++i) {
        g.writeMove(IntPoint(i * 10, 0), 20, 0);
        expected += (i == 1 ? "G0 F1200 X" : "G0 X");
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0.3f Y0.000\n", i * 10 / 1000.0);
        expected += buf;
    }
    // Checked before finish, so the size has to include bytes that are still in the buffer.
    EXPECT_EQ(g.getFileSize(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(finish(g), expected);
}

// Coordinates are written from integer micrometres without printf; they must
// read exactly as "%0.3f" of the millimetre value, signs and large values included.
TEST_F(GCodeExportTest, CoordinatesMatchPrintfFormatting)
{
    GCodeExport g;
    open(g, 0);
    // The fixed seed makes each run use the same coordinates, so a mismatch can be reproduced.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> wide(-2000000000LL, 2000000000LL);
    std::uniform_int_distribution<int64_t> narrow(-1999, 1999);
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        // Mixes large values with ones within 2 mm of zero. Values such as -500 matter because the
        // whole part is 0 and the sign must still appear, as in -0.500.
        const IntPoint p((i % 2) ? wide(rng) : narrow(rng), (i % 3) ? narrow(rng) : wide(rng));
        g.writeMove(p, 100, 0);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%sX%0.3f Y%0.3f\n", i == 0 ? "G0 F6000 " : "G0 ", p.X / 1000.0, p.Y / 1000.0);
        expected += buf;
    }
    EXPECT_EQ(finish(g), expected);
}

struct SizeCase {
    int64_t bytes;
    const char* line;
};
class FileSizeReport : public ::testing::TestWithParam<SizeCase> {};
TEST_P(FileSizeReport, Lines)
{
    EXPECT_EQ(engine::fileSizeReport(GetParam().bytes), GetParam().line);
}
// Both limits are exclusive: exactly 1024 bytes report nothing and exactly 1048576 are still given
// in kilobytes. The last case exceeds a signed 32-bit integer and needs the 64-bit size.
INSTANTIATE_TEST_SUITE_P(Cases, FileSizeReport, ::testing::Values(
    SizeCase{3 * 1048576LL, "Wrote   3.0 MB.\n"}, SizeCase{2048, "Wrote   2.0 kilobytes.\n"},
    SizeCase{1000, ""}, SizeCase{1024, ""}, SizeCase{1048576, "Wrote 1024.0 kilobytes.\n"},
    SizeCase{2LL * 1024 * 1048576, "Wrote 2048.0 MB.\n"}));

TEST_F(GCodeExportTest, TellFileSizePrintsTheWrittenSize)
{
    GCodeExport g;
    open(g, 0);
    // 2047 characters and the line end make 2048 bytes, just over the limit below which nothing is
    // printed.
    g.writeCode(std::string(2047, 'x'));
    testing::internal::CaptureStdout();
    g.tellFileSize();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wrote   2.0 kilobytes.\n");
    finish(g);
}

struct SummaryCase {
    double seconds;
    double filamentMm;
    const char* expected;
};
class FinalizeSummary : public GCodeExportTest, public ::testing::WithParamInterface<SummaryCase> {};
TEST_P(FinalizeSummary, PrintTimeAndFilamentLines)
{
    GCodeExport g;
    open(g, 1);
    g.setExtrusion(1000, 1750, 100); // flavour 1: E is mm of path x width
    if (GetParam().filamentMm > 0)
        g.writeMove(IntPoint(static_cast<int64_t>(GetParam().filamentMm * 1000), 0), 100, 1000);
    g.writeDelay(GetParam().seconds);
    finish(g);
    EXPECT_EQ(lastSummary, GetParam().expected);
}
// Times are cut off to whole seconds, so 3599.99 stays at 59 mins 59 sec instead of rolling over
// to an hour. Hours are left out when they are 0, minutes are not.
INSTANTIATE_TEST_SUITE_P(Cases, FinalizeSummary, ::testing::Values(
    SummaryCase{3725.4, 0, "Print time: 1 hours 2 mins 5 sec\nFilament: 0.00 meter / 0.00 g\n"
                           "support Filament: 0.00 meter / 0.00 g\n"},
    SummaryCase{59.9, 1000, "Print time: 0 mins 59 sec\nFilament: 1.00 meter / 3.01 g\n"
                           "support Filament: 0.00 meter / 0.00 g\n"},
    SummaryCase{3599.99, 0, "Print time: 59 mins 59 sec\nFilament: 0.00 meter / 0.00 g\n"
                            "support Filament: 0.00 meter / 0.00 g\n"}));

TEST_F(GCodeExportTest, ReplaceTagInStartPatchesTheFirstKilobyte)
{
    GCodeExport g;
    open(g, 0);
    g.writeCode(";TIME:@@TIME@@");
    g.writeCode(std::string(1100, 'x'));
    g.writeCode("@@LATE@@");
    g.replaceTagInStart("@@TIME@@", "123");
    g.replaceTagInStart("@@LATE@@", "1");   // beyond the first 1024 bytes: unchanged
    g.replaceTagInStart("@@NONE@@", "1");
    // Text written after a patch must continue at the end of the file, not where the tag was
    // replaced.
    g.writeCode("end");
    const std::string text = finish(g);
    // The tag has 8 characters and "123" only 3, so 5 blanks fill the gap and nothing behind it
    // moves.
    EXPECT_EQ(text.substr(0, 15), ";TIME:123     \n");
    EXPECT_NE(text.find("@@LATE@@\nend\n"), std::string::npos);

    GCodeExport s; // standard output: only reported
    testing::internal::CaptureStdout();
    s.replaceTagInStart("A", "B");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Replace:A:B\n");
}

TEST_F(GCodeExportTest, EstimateAccumulatesPerLayer)
{
    GCodeExport g;
    open(g, 0);
    g.writeMove(IntPoint(100000, 0), 50, 0);
    g.updateTotalPrintTime();
    // 100 mm at 50 mm/s take 2 s; the rest is the time lost in speeding up and slowing down.
    EXPECT_NEAR(g.getTotalPrintTime(), 2.0156, 1e-4);
    g.updateTotalPrintTime(); // nothing buffered any more
    EXPECT_NEAR(g.getTotalPrintTime(), 2.0156, 1e-4);
    g.clear();
    EXPECT_EQ(g.getTotalPrintTime(), 0.0);
}

// A speed of 0 or less is planned at the 1 mm/s it is written with, not at the
// estimator's far slower floor: a 10 mm travel and a 4.5 mm retraction take
// what they take at 1 mm/s.
struct UnusableSpeedCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    int travelSpeed;
    int retractionSpeed;
};

class UnusableSpeed : public GCodeExportTest, public ::testing::WithParamInterface<UnusableSpeedCase> {
protected:
    // Plans one 10 mm travel and one forced retraction at the given speeds and returns their
    // estimated time. updateTotalPrintTime has to come before the total is read, or the moves
    // would still be waiting in the buffer.
    double layerTime(int travelSpeed, int retractionSpeed)
    {
        GCodeExport g;
        g.setRetractionSettings(4500, retractionSpeed, 14500, 0, 0, 0);
        g.clear();
        g.setExtrusion(200, 1750, 100);
        EXPECT_TRUE(g.setFilename(path("speed.gcode").c_str()));
        g.writeMove(IntPoint(10000, 0), travelSpeed, 0);
        g.writeRetraction(true);
        g.updateTotalPrintTime();
        const double t = g.getTotalPrintTime();
        finish(g, "speed.gcode");
        return t;
    }
};

TEST_P(UnusableSpeed, IsPlannedAsOneMillimetrePerSecond)
{
    const double atOne = layerTime(1, 1);
    // 10 mm plus 4.5 mm at 1 mm/s take about 14.5 s. The bounds make sure the reference itself is
    // sensible before other speeds are compared with it.
    ASSERT_GT(atOne, 10.0);
    ASSERT_LT(atOne, 20.0);
    EXPECT_DOUBLE_EQ(layerTime(GetParam().travelSpeed, GetParam().retractionSpeed), atOne);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableSpeed,
                         ::testing::Values(UnusableSpeedCase{"Zero", 0, 0}, UnusableSpeedCase{"Negative", -30, -40},
                                           UnusableSpeedCase{"ZeroTravel", 0, 1},
                                           UnusableSpeedCase{"ZeroRetraction", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
