// A planned layer written through the real writer into a file.
#include "engine/GCodePlanner.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "LayerShapes.h"
#include "common/TestSupport.h"
#include "profiles/TextLines.h"

namespace {

using ClipperLib::IntPoint;
using engine::GCodeExport;
using engine::GCodePathConfig;
using engine::GCodePlanner;
using engine::Polygons;
using namespace layershapes;

// A writer on a temporary file, configured as the processor does before a layer.
class LayerOutput : public ::testing::Test {
protected:
    // The units follow from the E values expected below: layer height 200 and filament diameter
    // 1750 are micrometres and 100 is the flow in percent. With a 400 wide line, 50 mm of
    // extrusion is 0.2 * 0.4 * 50 = 4 mm3, divided by the filament's 2.405 mm2 cross-section: E
    // 1.66301.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("layer.gcode").toStdString();
        gcode.setFlavor(0);
        gcode.setRetractionSettings(4500, 40, 14500, 100, 0, 0);
        ASSERT_TRUE(gcode.setFilename(path.c_str()));
        gcode.setExtrusion(200, 1750, 100);
        gcode.setZ(200);
    }
    // Closes the writer before reading, so text still buffered reaches the file. Call it once,
    // after the last write of the test.
    std::string text()
    {
        gcode.close();
        return testsupport::readFile(QString::fromStdString(path));
    }
    static std::vector<std::string> lines(const std::string& all) { return profilestest::splitLines(all); }
    static int count(const std::string& all, const std::string& what)
    {
        int n = 0;
        for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1))
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the writer goes before the directory that holds
    // its file.
    QTemporaryDir dir;
    std::string path;
    GCodeExport gcode;
};

TEST_F(LayerOutput, OneTypeCommentPerChangeOfConfiguration)
{
    // The planner's runs point at these configurations until the layer is written, so they must
    // outlive writeGCode.
    GCodePathConfig fill(50, 400, "FILL"), skin(40, 400, "SKIN"), wall(30, 400, "WALL-OUTER");
    GCodePlanner planner(gcode, 150, 1500);
    planner.addTravel(IntPoint(1000, 1000));
    planner.addExtrusionMove(IntPoint(5000, 1000), &fill);
    planner.addTravel(IntPoint(5000, 3000));
    planner.addExtrusionMove(IntPoint(1000, 3000), &fill); // FILL again after a travel: no comment
    planner.addExtrusionMove(IntPoint(1000, 5000), &skin);
    planner.addExtrusionMove(IntPoint(5000, 5000), &fill);
    planner.addExtrusionMove(IntPoint(5000, 7000), &wall);
    planner.writeGCode(false, 200);

    // The path record gets one run per type change, travels included.
    std::vector<int> types;
    for (const auto& run : gcode.layerPaths)
        types.push_back(run.type);
    // Travels are 0, FILL 5, SKIN 2 and WALL-OUTER 4. A travel splits the two FILL runs in the
    // record although it brings no new comment in the text.
    EXPECT_EQ(types, std::vector<int>({0, 5, 0, 5, 2, 5, 4}));

    const std::string out = text();
    EXPECT_EQ(count(out, ";TYPE:"), 4);
    EXPECT_EQ(count(out, ";TYPE:FILL"), 2);
    EXPECT_EQ(count(out, ";TYPE:SKIN"), 1);
    EXPECT_EQ(count(out, ";TYPE:WALL-OUTER"), 1);
    EXPECT_EQ(count(out, "travel"), 0);
}

TEST_F(LayerOutput, SlowedLayerWritesScaledFeedRates)
{
    // 100 mm of extrusion at 50 mm/s and 50 mm of travel at 50 mm/s: 2 s + 1 s against 5 s.
    GCodePathConfig fill(50, 400, "FILL");
    GCodePlanner planner(gcode, 50, 1500);
    planner.addTravel(IntPoint(50000, 0));
    planner.addExtrusionMove(IntPoint(50000, 50000), &fill);
    planner.addExtrusionMove(IntPoint(50000, 100000), &fill);
    // The travel's 1 s is fixed, which leaves 4 s for the 2 s of extrusion: half speed. That is 25
    // mm/s, above the minimum of 10.
    planner.forceMinimalLayerTime(5, 10);
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), 50);
    // Taken alone, a minimum of 30 mm/s out of 50 would stop the slowdown at 60 percent.
    planner.forceMinimalLayerTime(5, 30); // a second call never raises the speed again
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), 50);
    planner.writeGCode(true, 200);
    const std::vector<std::string> l = lines(text());
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "G0 F3000 X50.000 Y0.000 Z0.200");    // travels keep their speed
    EXPECT_EQ(l[2], "G1 F1500 X50.000 Y50.000 E1.66301"); // 25 mm/s
    // E is absolute, twice the 1.66301 of the first half, and F is left out because the speed has
    // not changed.
    EXPECT_EQ(l[3], "G1 X50.000 Y100.000 E3.32601");
    // 5 - 100 / 25 - 1 = 0 s left: no delay, no lift.
    for (const std::string& line : l)
        EXPECT_EQ(line.find("Small layer"), std::string::npos);
}

TEST_F(LayerOutput, SmallLayerLiftsThreeMillimetresMovesAsideAndDwells)
{
    GCodePathConfig fill(15, 400, "FILL");
    gcode.setZ(4000);
    // Puts the head 10 mm before the end of the run, which fixes the extruded length; this move is
    // the file's first line.
    gcode.writeMove(IntPoint(40000, 50000), 150, 0);
    GCodePlanner planner(gcode, 150, 1500);
    planner.addExtrusionMove(IntPoint(50000, 50000), &fill); // 10 mm at 15 mm/s
    // 10 mm at 15 mm/s takes 0.67 s. Filling 5 s would need 2 mm/s, so the minimum of 10 mm/s
    // decides: 10 / 15 is 66.7 percent, truncated to 66.
    planner.forceMinimalLayerTime(5, 10);
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), 66);
    // The delay is reckoned at the 10 mm/s minimum, not at the truncated speed that gets written:
    // 1 s of extrusion leaves 4 s.
    EXPECT_NEAR(planner.getSmallLayerDelay(), 5 - 10.0 / 10.0, 1e-9);
    planner.writeGCode(true, 200);
    const std::vector<std::string> l = lines(text());
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[1], ";TYPE:FILL");
    EXPECT_EQ(l[2], "G1 F540 X50.000 Y50.000 E0.33260"); // 15 * 66 / 100 = 9 mm/s
    EXPECT_EQ(l[3], ";Small layer, adding delay of 4.000000");
    EXPECT_EQ(l[4].substr(0, 8), "G1 F2400"); // the forced retraction
    // The lift goes from Z 4 to Z 7 at the travel speed of 150 mm/s, before the head moves 20 mm
    // aside in X and waits there.
    EXPECT_EQ(l[5], "G0 F9000 Z7.000");
    EXPECT_EQ(l[6], "G0 X70.000 Y50.000");
    EXPECT_EQ(l[7], "G4 P4000");
}

// A profile speed below 1 mm/s truncates to 0: the layer is timed and written at the 1 mm/s floor.
TEST_F(LayerOutput, ZeroSpeedConfigurationStaysFinite)
{
    GCodePathConfig slow(0, 400, "SKIN");
    GCodePlanner planner(gcode, 150, 1500);
    planner.addExtrusionMove(IntPoint(2000, 0), &slow);
    // At the 1 mm/s floor the 2 mm take 2 s, leaving 8 s of delay. The layer is already slower
    // than the 5 mm/s minimum, and the factor stays at 100 instead of speeding it up.
    planner.forceMinimalLayerTime(10, 5);
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), 100);
    EXPECT_DOUBLE_EQ(planner.getSmallLayerDelay(), 8.0);
    planner.writeGCode(true, 200);
    const std::string out = text();
    EXPECT_EQ(out.find(" F0"), std::string::npos);
    EXPECT_NE(out.find("G1 F60 X2.000"), std::string::npos);
    EXPECT_NE(out.find("G4 P8000"), std::string::npos);
}

TEST_F(LayerOutput, NoLiftWithoutTheFlagOrTheDelay)
{
    // The first pass has a delay of about 90 s but no permission to lift; the second may lift but
    // has no delay. Neither alone may write a dwell.
    for (bool lift : {false, true}) {
        GCodePathConfig fill(50, 400, "FILL");
        GCodePlanner planner(gcode, 150, 1500);
        planner.addExtrusionMove(IntPoint(10000, 0), &fill);
        if (!lift)
            planner.forceMinimalLayerTime(100, 1); // a delay, but lifting is off
        planner.writeGCode(lift, 200);
    }
    EXPECT_EQ(count(text(), "G4"), 0);
}

TEST_F(LayerOutput, CloseSinglePointsMergeIntoAveragedMoves)
{
    GCodePathConfig gap(20, 400, "FILL");
    const std::vector<IntPoint> points = {{500, 0}, {1000, 300}, {1500, 0}, {2000, 300}, {2500, 0}};
    GCodePlanner planner(gcode, 150, 1500);
    for (const IntPoint& p : points) {
        planner.addExtrusionMove(p, &gap);
        // Makes each point a run of its own; consecutive moves with one configuration would
        // otherwise join into a single run, and nothing would be left to merge.
        planner.forceNewPathStart();
    }
    planner.writeGCode(false, 200);
    const std::vector<std::string> l = lines(text());
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], ";TYPE:FILL");
    // Runs 0+1 and 2+3 averaged, then the point of run 4. The first averaged
    // move is 0.764 mm long for 0.5 mm of gap: 400 * 500 / 764 = 261 um wide.
    EXPECT_EQ(l[1], "G1 F1200 X0.750 Y0.150 Z0.200 E0.01660");
    // The middle of points 2 and 3: (1500 + 2000) / 2 = 1750 and (0 + 300) / 2 = 150.
    EXPECT_EQ(l[2].substr(0, 20), "G1 X1.750 Y0.150 E0.");
    EXPECT_EQ(l[3].substr(0, 20), "G1 X2.500 Y0.000 E0.");

    // Exactly two such runs are written as they are.
    GCodeExport other;
    // This writer has no file open; only its path record is examined. Merging would have left one
    // averaged point at X 0.75 instead of both originals.
    GCodePlanner two(other, 150, 1500);
    two.addExtrusionMove(IntPoint(500, 0), &gap);
    two.forceNewPathStart();
    two.addExtrusionMove(IntPoint(1000, 300), &gap);
    two.writeGCode(false, 200);
    ASSERT_EQ(other.layerPaths.size(), 1u);
    EXPECT_EQ(other.layerPaths[0].points.size(), 3u); // start, both points
    EXPECT_DOUBLE_EQ(other.layerPaths[0].points[2].x, 1.0);
}

TEST_F(LayerOutput, OnlyTheLastSpiralizedRunRises)
{
    GCodePathConfig wall(30, 400, "WALL-OUTER"), inner(30, 400, "WALL-INNER");
    wall.spiralize = true;
    gcode.setZ(1000);
    // Uses the wall's own speed, so the first wall line carries no F and can be matched from its
    // start below.
    gcode.writeMove(IntPoint(0, 0), 30, 0); // Z 1.000 at the origin
    GCodePlanner planner(gcode, 150, 1500);
    planner.addExtrusionMove(IntPoint(10000, 0), &wall);
    planner.addExtrusionMove(IntPoint(10000, 10000), &inner);
    planner.addExtrusionMove(IntPoint(0, 10000), &wall);
    // Joins the previous move in one run of 20 mm. Z rises in proportion to the length covered:
    // after 10 mm it is 1.0 + 0.2 * 10 / 20 = 1.1, at the end 1.2.
    planner.addExtrusionMove(IntPoint(0, 0), &wall);
    planner.writeGCode(false, 200);
    const std::string out = text();
    EXPECT_NE(out.find("\nG1 X10.000 Y0.000 E"), std::string::npos); // the first wall run stays flat
    EXPECT_NE(out.find("X0.000 Y10.000 Z1.100 E"), std::string::npos);
    EXPECT_NE(out.find("X0.000 Y0.000 Z1.200 E"), std::string::npos);
    EXPECT_EQ(gcode.getPositionZ(), 1200);
}

TEST_F(LayerOutput, SpiralizedRunWithoutLengthStillEndsOneLayerUp)
{
    GCodePathConfig wall(30, 400, "WALL-OUTER");
    wall.spiralize = true;
    gcode.setZ(1000);
    gcode.writeMove(IntPoint(5000, 5000), 30, 0);
    GCodePlanner planner(gcode, 150, 1500);
    // Both moves end where the head already stands, so the run's length is 0 and a share of it
    // would be 0 / 0. The run must still finish a full layer height up, for the next layer starts
    // from there.
    planner.addExtrusionMove(IntPoint(5000, 5000), &wall);
    planner.addExtrusionMove(IntPoint(5000, 5000), &wall);
    planner.writeGCode(false, 200);
    EXPECT_EQ(gcode.getPositionZ(), 1200);
    const std::string out = text();
    EXPECT_EQ(out.find("nan"), std::string::npos);
    EXPECT_NE(out.find("Z1.200"), std::string::npos);
}

TEST_F(LayerOutput, FirstMoveZeroExtrusionAndSpeedFactors)
{
    GCodePathConfig support(50, 400, "SUPPORT");
    GCodePlanner planner(gcode, 150, 1500);
    planner.setExtrudeSpeedFactor(66);
    planner.addExtrusionMove(IntPoint(10000, 0), &support);
    planner.addExtrusionMove(IntPoint(20000, 0), &support);
    planner.addTravel(IntPoint(30000, 0));
    planner.addExtrusionMove(IntPoint(40000, 0), &support);
    // The last argument asks for the first run to start without extrusion. Speed 50 at 66 percent
    // is 33 mm/s, hence F1980.
    planner.writeGCode(false, 200, true);
    const std::vector<std::string> l = lines(text());
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[1], "G1 F1980 X10.000 Y0.000 Z0.200 E0.00000"); // the raft base's first move: E set to 0
    EXPECT_EQ(l[2].substr(0, 21), "G1 X20.000 Y0.000 E0.");
    EXPECT_EQ(l[3], "G0 F9000 X30.000 Y0.000"); // travel factor stays 100
    // Two of the three 10 mm moves were extruded, 0.3326 each.
    EXPECT_EQ(l[4], "G1 F1980 X40.000 Y0.000 E0.66520"); // only the layer's first run starts at zero
}

TEST_F(LayerOutput, ExtruderChangeSwitchesInsteadOfRetracting)
{
    GCodePathConfig fill(50, 400, "FILL");
    GCodePlanner planner(gcode, 150, 1500);
    planner.addExtrusionMove(IntPoint(10000, 0), &fill);
    planner.setExtruder(1);
    planner.setAlwaysRetract(true);
    planner.addTravel(IntPoint(30000, 0));
    // Makes sure the travel does ask for a retraction; otherwise the single retraction counted
    // below would prove nothing.
    ASSERT_TRUE(planner.getPaths().back().retract);
    planner.writeGCode(false, 200);
    const std::string out = text();
    EXPECT_NE(out.find("\nT1\n"), std::string::npos);
    EXPECT_EQ(count(out, "G1 F2400 E"), 1); // only the switch retraction
}

TEST_F(LayerOutput, MeasuredLayerWritesTheSameAndSumsExtrudedLength)
{
    Polygons square;
    addRect(square, 10000, 10000, 20000, 20000);
    GCodePathConfig raft(30, 1000, "SUPPORT");
    // Plans the same square for either writer; only the final call differs, the measuring one when
    // a length is wanted.
    auto plan = [&](GCodeExport& writer, double* length) {
        GCodePlanner planner(writer, 150, 1500);
        planner.addPolygon(square[0], 0, &raft);
        if (length)
            *length = planner.writeGcode_extrusionPathLength(false, 300);
        else
            planner.writeGCode(false, 300);
    };
    double length = 0;
    plan(gcode, &length);
    // Four sides of 10 mm; the travel from the origin to the first corner is not counted.
    EXPECT_DOUBLE_EQ(length, 40.0);
    const std::string measured = text();

    GCodeExport plain;
    const std::string plainPath = dir.filePath("plain.gcode").toStdString();
    ASSERT_TRUE(plain.setFilename(plainPath.c_str()));
    plain.setRetractionSettings(4500, 40, 14500, 100, 0, 0);
    plain.setExtrusion(200, 1750, 100);
    plain.setZ(200);
    plan(plain, nullptr);
    // The file has to be closed before it is read back, as text() does for the fixture's writer.
    plain.close();
    EXPECT_EQ(measured, testsupport::readFile(QString::fromStdString(plainPath)));
}

} // namespace
