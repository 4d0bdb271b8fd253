// The paths of one layer on a sliced plate: order and configuration of
// skirt, infill, walls, skin and support, fill angles by layer parity, the
// simple mode and the wipe tower; and the skirt stage's bed test reported
// through the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/slicer/PlateFixtures.h"
#include "ProcessorFixtures.h"
#include "engine/GCodePlanner.h"
#include "slicer/LayerPaths.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

using ClipperLib::IntPoint;

namespace {

// The mesh turned upside down within 0..top, still facing outward.
fixtures::Mesh upsideDown(fixtures::Mesh mesh, int32_t top)
{
    for (Point3& p : mesh.points)
        p.z = top - p.z;
    for (auto& f : mesh.faces)
        std::swap(f[1], f[2]);
    return mesh;
}

// The plate of these tests on a 200 mm bed from its corner: line infill,
// line support under overhangs, one skirt loop.
ConfigSettings plateConfig()
{
    ConfigSettings c = processorfixtures::baseConfig();
    c.sparseInfillLineDistance = 2000;
    c.infillPattern = 2;
    c.supportAngle = 60;
    c.supportType = 1;
    c.supportLineDistance = 2000;
    c.supportXYDistance = 700;
    c.supportZDistance = 150;
    c.supportExtruder = -1;
    c.skirtDistance = 3000;
    c.skirtLineCount = 1;
    c.skirtMinLength = 0;
    c.enableCombing = 1;
    c.machineWidth = 200000;
    c.machineDepth = 200000;
    c.machineCenterIsZero = 0;
    return c;
}

struct Segment {
    const engine::GCodePathConfig* config;
    IntPoint a, b;
};

class LayerPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        processor.storage = &plate;
        processor.window = &window;
    }
    void addModel(const fixtures::Mesh& mesh)
    {
        plate.volumes.emplace_back();
        fixtures::fill(plate.volumes.back(), mesh);
    }
    // A 20 mm block 14 mm tall and a T whose 30 mm bar overhangs its stem at 6 mm.
    void addCubeAndT()
    {
        addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
        addModel(fixtures::tShape(60000, 70000, 80000, 90000, 6000, 9000, 20000, 40000));
    }
    bool run(ConfigSettings config)
    {
        plate.updateDataChange();
        processor.setConfig(&config);
        ::testing::internal::CaptureStdout();
        const bool ok = processor.processing(false);
        ::testing::internal::GetCapturedStdout();
        return ok;
    }
    // Plans layer L of every model and then the support, as the layer writer
    // does when the support is not printed first, and lists every extruding
    // step with its configuration.
    std::vector<Segment> planLayer(int L, int extruderBefore = 0, int minimalRetraction = 1500)
    {
        const int w = L == 0 ? processor.config.layer0extrusionWidth : processor.config.extrusionWidth;
        processor.skirtConfig.setData(50, w, "SKIRT");
        processor.inset0Config.setData(40, w, "WALL-OUTER");
        processor.insetXConfig.setData(60, w, "WALL-INNER");
        processor.infillConfig.setData(80, w, "FILL");
        processor.skinConfig.setData(50, w, "SKIN");
        processor.supportConfig.setData(50, w, "SUPPORT");
        processor.gcode.resetStartPosition();
        engine::GCodePlanner planner(processor.gcode, 150, minimalRetraction);
        planner.setExtruder(extruderBefore);
        for (int i = 0; i < int(plate.volumes.size()); ++i)
            processor.addVolumeLayerToGCode(planner, i, L);
        processor.addSupportToGCode(planner, L);
        travels.clear();
        retractsBefore.clear();
        std::vector<Segment> out;
        IntPoint at = processor.gcode.getPositionXY();
        const std::vector<engine::GCodePath>& paths = planner.getPaths();
        for (size_t n = 0; n < paths.size(); ++n) {
            const engine::GCodePath& path = paths[n];
            if (path.config->lineWidth == 0 && n + 1 < paths.size())
                retractsBefore.push_back({paths[n + 1].config->name, path.retract});
            for (const IntPoint& p : path.points) {
                if (path.config->lineWidth > 0)
                    out.push_back({path.config, at, p});
                else
                    travels.push_back(p);
                at = p;
            }
        }
        return out;
    }

    zoltDataStorage plate;
    processorfixtures::TestWindow window;
    ZOLTfffProcessor processor;
    std::vector<IntPoint> travels;
    // Per travel: the configuration planned after it, and whether it retracts.
    std::vector<std::pair<std::string, bool>> retractsBefore;
};

// Configuration names in planning order, repeats folded.
std::vector<std::string> order(const std::vector<Segment>& segments)
{
    std::vector<std::string> names;
    for (const Segment& s : segments)
        if (names.empty() || names.back() != s.config->name)
            names.push_back(s.config->name);
    return names;
}

// Every segment of the named configuration runs along (sin a, cos a).
void expectDirection(const std::vector<Segment>& segments, const char* name, double degrees)
{
    const double r = degrees / 180.0 * M_PI;
    int seen = 0;
    for (const Segment& s : segments) {
        if (std::string(s.config->name) != name)
            continue;
        const double vx = double(s.b.X - s.a.X), vy = double(s.b.Y - s.a.Y);
        EXPECT_LT(std::fabs(vx * std::cos(r) - vy * std::sin(r)), 3.0 + std::hypot(vx, vy) * 1e-4)
            << name << " at " << degrees << ": (" << s.a.X << "," << s.a.Y << ")-(" << s.b.X << "," << s.b.Y << ")";
        ++seen;
    }
    EXPECT_GT(seen, 3) << name;
}

using Names = std::vector<std::string>;

int countOf(const std::vector<Segment>& segments, const std::string& name)
{
    int n = 0;
    for (const Segment& s : segments)
        n += name == s.config->name ? 1 : 0;
    return n;
}

TEST_F(LayerPaths, EachLayerPlansSkirtThenPerPartFillWallsInsideOutSkinThenSupport)
{
    addCubeAndT();
    ASSERT_TRUE(run(plateConfig()));
    ASSERT_TRUE(plate.support.generated);

    const std::vector<Segment> first = planLayer(0);
    EXPECT_EQ(order(first), (Names{"SKIRT", "WALL-INNER", "WALL-OUTER", "SKIN", "WALL-INNER", "WALL-OUTER", "SKIN",
                                   "SUPPORT"}));
    expectDirection(first, "SKIN", 45);
    // Line support crosses itself on layer 0.
    expectDirection(planLayer(1), "SKIN", 135);

    const std::vector<Segment> even = planLayer(10);
    EXPECT_EQ(order(even), (Names{"FILL", "WALL-INNER", "WALL-OUTER", "FILL", "WALL-INNER", "WALL-OUTER", "SUPPORT"}));
    expectDirection(even, "FILL", 45);
    expectDirection(even, "SUPPORT", 0);
    expectDirection(planLayer(11), "FILL", 135);

    // The support keeps its distance from the T's stem (x 70-80 mm).
    for (const Segment& s : even) {
        if (std::string(s.config->name) != "SUPPORT")
            continue;
        for (const IntPoint& p : {s.a, s.b}) {
            EXPECT_TRUE(p.X <= 70000 - 700 + 2 || p.X >= 80000 + 700 - 2) << p.X;
        }
    }

    // Above the bar there is neither support nor the T.
    EXPECT_EQ(order(planLayer(40)), (Names{"FILL", "WALL-INNER", "WALL-OUTER"}));
}

// Without bottom skin the first layer of a wide 1.2 mm base under a 6 mm
// tower fills the tower's footprint sparsely and the rest as top skin: one
// layer then holds every kind of path, with the T's support after the models.
TEST_F(LayerPaths, OneLayerHoldsSkirtFillWallsSkinAndSupportInThatOrder)
{
    addModel(upsideDown(fixtures::tShape(20000, 27000, 33000, 40000, 6000, 7200, 20000, 40000), 7200));
    addModel(fixtures::tShape(60000, 70000, 80000, 90000, 6000, 9000, 20000, 40000));
    ConfigSettings c = plateConfig();
    c.downSkinCount = 0;
    ASSERT_TRUE(run(c));
    ASSERT_TRUE(plate.support.generated);

    for (int L : {0, 1}) {
        const std::vector<Segment> layer = planLayer(L);
        const Names expected = L == 0 ? Names{"SKIRT", "FILL", "WALL-INNER", "WALL-OUTER", "SKIN", "FILL",
                                              "WALL-INNER", "WALL-OUTER", "SUPPORT"}
                                      : Names{"FILL", "WALL-INNER", "WALL-OUTER", "SKIN", "FILL", "WALL-INNER",
                                              "WALL-OUTER", "SUPPORT"};
        EXPECT_EQ(order(layer), expected) << "layer " << L;
        // Each kind of path is planned with the processor's configuration of that name.
        const std::map<std::string, const engine::GCodePathConfig*> configs{
            {"SKIRT", &processor.skirtConfig},   {"FILL", &processor.infillConfig},
            {"WALL-INNER", &processor.insetXConfig}, {"WALL-OUTER", &processor.inset0Config},
            {"SKIN", &processor.skinConfig},     {"SUPPORT", &processor.supportConfig}};
        for (const Segment& seg : layer)
            ASSERT_EQ(seg.config, configs.at(seg.config->name)) << seg.config->name;
        const double angle = L == 0 ? 45 : 135;
        expectDirection(layer, "FILL", angle);
        expectDirection(layer, "SKIN", angle);
    }
}

TEST_F(LayerPaths, WithARaftTheSkirtIsNotPlannedOnTheModelsFirstLayer)
{
    addCubeAndT();
    ConfigSettings c = plateConfig();
    c.raftBaseThickness = 300;
    c.raftInterfaceThickness = 200;
    c.raftMargin = 4000;
    c.raftBaseLinewidth = 1000;
    ASSERT_TRUE(run(c));
    EXPECT_FALSE(plate.skirt.empty());
    EXPECT_FALSE(plate.raftOutline.empty());
    EXPECT_EQ(order(planLayer(0)).front(), "WALL-INNER");
}

TEST_F(LayerPaths, InsetCountZeroAndNoSparseSpacingLeaveOnlyWhatIsAsked)
{
    addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
    ConfigSettings c = plateConfig();
    c.sparseInfillLineDistance = 0;
    ASSERT_TRUE(run(c));
    EXPECT_EQ(order(planLayer(10)), (Names{"WALL-INNER", "WALL-OUTER"}));
    processor.config.insetCount = 0;
    EXPECT_EQ(order(planLayer(0)), (Names{"SKIRT", "SKIN"}));
    processor.config.infillPattern = 6;
    processor.config.sparseInfillLineDistance = 2000;
    EXPECT_TRUE(planLayer(10).empty()) << "an unknown pattern plans no infill";
}

TEST_F(LayerPaths, SimpleModePrintsEveryOutlineEdgeAsOneOuterWallLine)
{
    addCubeAndT();
    ConfigSettings c = plateConfig();
    c.simpleMode = 1;
    c.supportAngle = -1;
    ASSERT_TRUE(run(c));
    const std::vector<Segment> segments = planLayer(10);
    EXPECT_EQ(countOf(segments, "WALL-OUTER"), 4 + 4); // the cube's square and the T's stem
    EXPECT_EQ(order(segments), (Names{"WALL-OUTER"}));
    EXPECT_FALSE(processor.inset0Config.spiralize);
}

TEST_F(LayerPaths, WipeTowerOnlyWhenSizedAndTheExtruderChanged)
{
    addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    c.skirtLineCount = 0;
    c.extruderOffset[1].X = 1000;
    c.extruderOffset[1].Y = 2000;
    ASSERT_TRUE(run(c));
    plate.wipeTower = engine::Polygons();
    engine::PolygonRef tower = plate.wipeTower.appendPolygon();
    for (IntPoint p : {IntPoint(100000, 0), IntPoint(110000, 0), IntPoint(110000, 10000), IntPoint(100000, 10000)})
        tower.appendPoint(p);
    plate.wipePoint = IntPoint(100000, 12000);

    processor.config.wipeTowerSize = 0;
    EXPECT_EQ(order(planLayer(10, 1)).front(), "FILL");
    processor.config.wipeTowerSize = 10000;
    EXPECT_EQ(order(planLayer(10, 0)).front(), "FILL") << "no change of extruder";
    const std::vector<Segment> changed = planLayer(10, 1);
    EXPECT_EQ(order(changed).front(), "SUPPORT");
    // The tower's outline, then its fill at 45 degrees on an even layer.
    int fill = 0;
    for (const Segment& s : changed) {
        if (std::string(s.config->name) != "SUPPORT" || s.a.X == s.b.X || s.a.Y == s.b.Y)
            continue;
        EXPECT_NEAR(double(s.b.X - s.a.X), double(s.b.Y - s.a.Y), 3.0);
        ++fill;
    }
    EXPECT_GT(fill, 10);
    // The wipe point as seen from extruder 1 after the switch to extruder 0.
    bool reached = false;
    for (const IntPoint& p : travels)
        reached = reached || p == IntPoint(100000 - 1000, 12000 - 2000);
    EXPECT_TRUE(reached);

    // A support extruder beyond the offset table counts as having no offset.
    processor.config.supportExtruder = 20;
    planLayer(10, 0);
    reached = false;
    for (const IntPoint& p : travels)
        reached = reached || p == plate.wipePoint;
    EXPECT_TRUE(reached);
}

// Patterns 4 and 5 take the model's voxel lattice; a lattice refused for its
// size falls back to plain lines, and a model without one gets no infill.
TEST_F(LayerPaths, VoxelPatternsFillFromTheLatticeOrFallBackToLines)
{
    addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    c.skirtLineCount = 0;
    c.infillPattern = 4;
    c.sparseInfillLineDistance = 4000;
    ASSERT_TRUE(run(c));
    EXPECT_EQ(order(planLayer(10)), (Names{"WALL-INNER", "WALL-OUTER"})) << "no lattice";

    // The lattice writes its diagnostic dumps into the working folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    processor.voxelInfills.resize(1);
    InfillVoxel& first = processor.voxelInfills[0];
    first.mode = 0;
    first.setMesh(&plate.volumes.front());
    ::testing::internal::CaptureStdout();
    first.run(4.0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(first.hasLattice());
    engine::Polygons direct;
    first.generateInfill(plate.volumes.front().layers[10].parts[0].sparseOutline, direct, 400, c.infillOverlap,
                         (300 + 10 * 300) / 1000.0);
    ASSERT_GT(direct.size(), 0u);
    const std::vector<Segment> fromLattice = planLayer(10);
    EXPECT_EQ(order(fromLattice), (Names{"FILL", "WALL-INNER", "WALL-OUTER"}));

    // As the layer writer sets them up: the cut of cubes standing on a corner
    // fills in three directions 60 degrees apart, for both patterns.
    for (int pattern : {4, 5}) {
        processor.config.infillPattern = pattern;
        ::testing::internal::CaptureStdout();
        setUpVoxelInfills(processor.voxelInfills, {&plate.volumes.front()}, processor.config);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(processor.voxelInfills[0].hasLattice());
        std::map<int, int> directions; // degrees, rounded to the nearest 30
        for (const Segment& seg : planLayer(10)) {
            const double dx = double(seg.b.X - seg.a.X), dy = double(seg.b.Y - seg.a.Y);
            if (std::string(seg.config->name) != "FILL" || std::hypot(dx, dy) < 500)
                continue; // too short for a steady direction
            double d = std::atan2(dy, dx) * 180.0 / M_PI;
            d = std::fmod(d + 360.0, 180.0);
            const int bucket = int(std::lround(d / 30.0)) * 30 % 180;
            EXPECT_NEAR(std::remainder(d - bucket, 180.0), 0.0, 0.5) << "pattern " << pattern << " at " << d;
            ++directions[bucket];
        }
        EXPECT_EQ(directions.size(), 3u) << "pattern " << pattern;
        EXPECT_GT(directions[30], 0) << "pattern " << pattern;
        EXPECT_GT(directions[90], 0) << "pattern " << pattern;
        EXPECT_GT(directions[150], 0) << "pattern " << pattern;
    }
    InfillVoxel& voxel = processor.voxelInfills[0];

    ::testing::internal::CaptureStderr();
    voxel.run(1e-7);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(voxel.latticeRefused());
    expectDirection(planLayer(10), "FILL", 45);
    QDir::setCurrent(previous);
}

// Combing 2 leaves the comb boundary for the skin: every travel to a skin
// line retracts, where combing 1 combs at least some of them inside the part.
TEST_F(LayerPaths, CombingTwoReachesSkinByRetractedTravels)
{
    addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    ASSERT_TRUE(run(c));
    for (int combing : {1, 2}) {
        processor.config.enableCombing = combing;
        ASSERT_GT(countOf(planLayer(0, 0, 0), "SKIN"), 0);
        int toSkin = 0, retracted = 0;
        for (const auto& travel : retractsBefore) {
            if (travel.first != "SKIN")
                continue;
            ++toSkin;
            retracted += travel.second ? 1 : 0;
        }
        ASSERT_GT(toSkin, 1);
        if (combing == 2)
            EXPECT_EQ(retracted, toSkin);
        else
            EXPECT_LT(retracted, toSkin);
    }
}

// With spiralizing from layer 3 on, layer 3 prints the outer wall once more
// as an inner wall, and from there the outer wall spirals.
TEST_F(LayerPaths, SpiralizeRepeatsTheOuterWallOnceAndSpiralsFromThere)
{
    addModel(fixtures::box(20000, 20000, 0, 40000, 40000, 14000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    c.spiralizeMode = 1;
    c.downSkinCount = 3;
    ASSERT_TRUE(run(c));
    const std::vector<Segment> before = planLayer(2);
    EXPECT_FALSE(processor.inset0Config.spiralize);
    const std::vector<Segment> first = planLayer(3);
    EXPECT_TRUE(processor.inset0Config.spiralize);
    EXPECT_EQ(countOf(first, "WALL-INNER"), countOf(before, "WALL-INNER") + countOf(first, "WALL-OUTER"));
    EXPECT_EQ(countOf(planLayer(4), "WALL-INNER"), countOf(before, "WALL-INNER"));

    processor.config.spiralizeMode = 0;
    planLayer(5);
    EXPECT_FALSE(processor.inset0Config.spiralize);
}

struct AxisCount {
    int alongY = 0, alongX = 0;
};

AxisCount supportAxes(const std::vector<Segment>& segments)
{
    AxisCount n;
    for (const Segment& s : segments) {
        if (std::string(s.config->name) != "SUPPORT")
            continue;
        n.alongY += s.a.X == s.b.X ? 1 : 0;
        n.alongX += s.a.Y == s.b.Y ? 1 : 0;
    }
    return n;
}

// Grid support prints its contour plus crossed lines 2d apart when d > 4w,
// else one direction per layer (along X on even layers); line support
// without a spacing prints nothing.
TEST_F(LayerPaths, SupportFillFollowsTypeSpacingAndLayerParity)
{
    addCubeAndT();
    ConfigSettings c = plateConfig();
    c.supportType = 0;
    ASSERT_TRUE(run(c));
    processor.config.supportLineDistance = 0;
    const AxisCount contour = supportAxes(planLayer(10));
    ASSERT_GT(contour.alongY, 0);
    ASSERT_GT(contour.alongX, 0);

    processor.config.supportLineDistance = 2000;
    const AxisCount crossed = supportAxes(planLayer(10));
    EXPECT_GT(crossed.alongY, contour.alongY);
    EXPECT_GT(crossed.alongX, contour.alongX);

    processor.config.supportLineDistance = 1600;
    const AxisCount even = supportAxes(planLayer(10));
    EXPECT_EQ(even.alongY, contour.alongY);
    EXPECT_GT(even.alongX, contour.alongX);
    const AxisCount odd = supportAxes(planLayer(11));
    EXPECT_GT(odd.alongY, contour.alongY);

    processor.config.supportType = 1;
    processor.config.supportLineDistance = 0;
    const AxisCount none = supportAxes(planLayer(10));
    EXPECT_EQ(none.alongX + none.alongY, 0);
}

// Support crossings switched on in the grid between two passes over the
// layers are printed by the second pass.
TEST_F(LayerPaths, SupportFollowsTheGridAsEditedBeforeEachPass)
{
    addCubeAndT();
    ASSERT_TRUE(run(plateConfig()));
    const std::vector<std::vector<bool>> edited = plate.support.enabled;
    for (std::vector<bool>& bits : plate.support.enabled)
        bits.assign(bits.size(), false);
    EXPECT_EQ(countOf(planLayer(10), "SUPPORT"), 0);
    EXPECT_EQ(countOf(planLayer(11), "SUPPORT"), 0);
    plate.support.enabled = edited;
    EXPECT_GT(countOf(planLayer(10), "SUPPORT"), 0);
    EXPECT_GT(countOf(planLayer(11), "SUPPORT"), 0);
}

// Each model of a multi-model plate prints its layer's ooze shield with the
// skirt configuration; a layer the shield list does not reach gets none.
TEST_F(LayerPaths, OozeShieldPerModelOnlyWhereTheListHasTheLayer)
{
    addModel(fixtures::box(20000, 20000, 0, 30000, 30000, 5000));
    addModel(fixtures::box(50000, 20000, 0, 60000, 30000, 5000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    c.skirtLineCount = 0;
    ASSERT_TRUE(run(c));
    plate.oozeShield.resize(3);
    for (engine::Polygons& shield : plate.oozeShield) {
        engine::PolygonRef loop = shield.appendPolygon();
        for (IntPoint p : {IntPoint(15000, 15000), IntPoint(65000, 15000), IntPoint(65000, 35000),
                           IntPoint(15000, 35000)})
            loop.appendPoint(p);
    }
    EXPECT_EQ(countOf(planLayer(2), "SKIRT"), 2 * 4);
    EXPECT_EQ(countOf(planLayer(3), "SKIRT"), 0);
    // With one model only the support plans it, and only with a support extruder.
    plate.volumes.pop_back();
    EXPECT_EQ(countOf(planLayer(2), "SKIRT"), 0);
    processor.config.supportExtruder = 0;
    EXPECT_EQ(countOf(planLayer(2), "SKIRT"), 4);
}

TEST(ClosestVertex, NearestFirstOfEqualsOrThePointItself)
{
    engine::Polygons set;
    engine::PolygonRef poly = set.appendPolygon();
    EXPECT_EQ(closestVertex(poly, IntPoint(5, 5)), IntPoint(5, 5));
    for (IntPoint p : {IntPoint(0, 10), IntPoint(10, 0), IntPoint(-10, 0), IntPoint(3, 3)})
        poly.appendPoint(p);
    EXPECT_EQ(closestVertex(poly, IntPoint(0, 0)), IntPoint(3, 3));
    EXPECT_EQ(closestVertex(poly, IntPoint(0, -1)), IntPoint(3, 3));
    poly.remove(3);
    EXPECT_EQ(closestVertex(poly, IntPoint(0, 0)), IntPoint(0, 10));
}

struct BedCase {
    const char* name;
    int centreIsZero;
    int32_t cubeX0; // the 10 mm cube's left side; the skirt lies 3.2 mm outside it
    bool fits;
};

class BedTest : public LayerPaths, public ::testing::WithParamInterface<BedCase> {};

// A 200 mm bed: from -100 to 100 mm about the centre, or from 0 to 200 mm.
TEST_P(BedTest, SkirtPointOffTheBedFailsTheRunWithTheWarning)
{
    const BedCase& b = GetParam();
    addModel(fixtures::box(b.cubeX0, 50000, 0, b.cubeX0 + 10000, 60000, 5000));
    ConfigSettings c = plateConfig();
    c.machineCenterIsZero = b.centreIsZero;
    c.supportAngle = -1;
    EXPECT_EQ(run(c), b.fits);
    if (b.fits)
        EXPECT_TRUE(window.warnings.empty());
    else
        EXPECT_EQ(window.warnings, std::vector<QString>{QString("ProcessorMsgA")});
}

INSTANTIATE_TEST_SUITE_P(Edges, BedTest,
                         ::testing::Values(BedCase{"centreAt100000", 1, 86800, true},
                                           BedCase{"centreAt100001", 1, 86801, false},
                                           BedCase{"cornerAt0", 0, 3200, true},
                                           BedCase{"cornerAtMinus1", 0, 3199, false}),
                         [](const ::testing::TestParamInfo<BedCase>& info) { return std::string(info.param.name); });

TEST_F(LayerPaths, OldRaftOutlineNeverFailsASkirtOnlyRun)
{
    addModel(fixtures::box(20000, 20000, 0, 30000, 30000, 5000));
    ConfigSettings c = plateConfig();
    c.supportAngle = -1;
    c.raftBaseThickness = 300;
    c.raftInterfaceThickness = 200;
    c.raftMargin = 4000;
    ASSERT_TRUE(run(c));
    ASSERT_EQ(plate.raftOutline.size(), 1u);
    EXPECT_EQ(BoundingBox(plate.raftOutline).min, IntPoint(16000, 16000));

    // A raft outline off the bed, as a run on a larger printer could leave it.
    engine::PolygonRef stale = plate.raftOutline.appendPolygon();
    for (IntPoint p : {IntPoint(250000, 0), IntPoint(260000, 0), IntPoint(260000, 10000)})
        stale.appendPoint(p);
    c.raftBaseThickness = 0;
    EXPECT_TRUE(run(c));
    EXPECT_TRUE(plate.raftOutline.empty());
    EXPECT_TRUE(window.warnings.empty());
}

} // namespace
