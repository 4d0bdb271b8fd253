// The plate's support grid built from real model records.
#include <gtest/gtest.h>

#include <cmath>


#include "harness/slicer/PlateFixtures.h"
#include "slicer/SupportStorage.h"
#include "slicer/zoltDataStorage.h"
#include "common/OmpThreads.h"

namespace {

zoltVolume& addModel(zoltDataStorage& plate, const fixtures::Mesh& mesh)
{
    plate.volumes.emplace_back();
    fixtures::fill(plate.volumes.back(), mesh);
    return plate.volumes.back();
}

// A T 30 mm wide and 30 mm tall: stem 10..20 mm up to 20 mm, bar 0..30 mm up
// to 30 mm, 10 mm deep.
fixtures::Mesh tModel() { return fixtures::tShape(0, 10000, 20000, 30000, 20000, 30000, 0, 10000); }

const std::vector<SupportPoint>& cellAt(const SupportStorage& s, int64_t xUm, int64_t yUm)
{
    const int64_t x = (xUm - s.gridOffset.X + s.gridScale / 2) / s.gridScale;
    const int64_t y = (yUm - s.gridOffset.Y + s.gridScale / 2) / s.gridScale;
    return s.grid[size_t(s.cellIndex(int(x), int(y)))];
}

const std::vector<bool>& bitsAt(const SupportStorage& s, int64_t xUm, int64_t yUm)
{
    const int64_t x = (xUm - s.gridOffset.X + s.gridScale / 2) / s.gridScale;
    const int64_t y = (yUm - s.gridOffset.Y + s.gridScale / 2) / s.gridScale;
    return s.enabled[size_t(s.cellIndex(int(x), int(y)))];
}

class TGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        addModel(plate, tModel());
        plate.updateDataChange();
    }
    zoltDataStorage plate;
};

TEST_F(TGrid, CellsHoldSortedCrossingsAndFrameIsCentredOnCells)
{
    SupportStorage& s = plate.support;
    generateSupportGrid(s, &plate, 60, false, 700, 150);
    ASSERT_TRUE(s.generated);
    EXPECT_EQ(s.gridScale, 400);
    EXPECT_EQ(s.gridOffset, ClipperLib::IntPoint(-200, -200));
    EXPECT_EQ(s.gridWidth, (30000 + 400 + 400) / 400 + 1);
    EXPECT_EQ(s.gridHeight, (10000 + 400 + 400) / 400 + 1);
    EXPECT_EQ(s.xyDistance, 700);
    EXPECT_EQ(s.zDistance, 150);
    ASSERT_EQ(s.grid.size(), size_t(s.gridWidth) * size_t(s.gridHeight));
    for (size_t i = 0; i < s.grid.size(); ++i)
        ASSERT_EQ(s.enabled[i].size(), s.grid[i].size());

    // Under the bar's overhang: its underside (down) then its top (up).
    const auto& overhang = cellAt(s, 4000, 4000);
    ASSERT_EQ(overhang.size(), 2u);
    EXPECT_EQ(overhang[0].z, 20000);
    EXPECT_DOUBLE_EQ(overhang[0].normalZ, -1.0);
    EXPECT_EQ(overhang[1].z, 30000);
    EXPECT_DOUBLE_EQ(overhang[1].normalZ, 1.0);
    // Under the stem: its bottom on the plate, then the bar's top.
    const auto& stem = cellAt(s, 15000, 4000);
    ASSERT_EQ(stem.size(), 2u);
    EXPECT_EQ(stem[0].z, 0);
    EXPECT_EQ(stem[1].z, 30000);

    // The outer ring lies on the model box's edge: no crossings, not occupied.
    for (int x = 0; x < s.gridWidth; ++x) {
        EXPECT_TRUE(s.grid[size_t(s.cellIndex(x, 0))].empty());
        EXPECT_FALSE(s.occupied[size_t(s.cellIndex(x, 0))]);
    }
    EXPECT_TRUE(s.occupied[size_t(s.cellIndex(10, 10))]);
}

struct ModeCase {
    const char* name;
    int angle;
    bool everywhere;
    bool overhangEnabled; // bit of the bar's underside
    bool plateEnabled;    // bit of the stem's bottom at z 0
    bool needSupport;
    bool checkOverhang;
};

class TGridModes : public TGrid, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TGridModes, EnableBitsAndReports)
{
    const ModeCase& c = GetParam();
    SupportStorage& s = plate.support;
    generateSupportGrid(s, &plate, c.angle, c.everywhere, 0, 0);
    EXPECT_EQ(bitsAt(s, 4000, 4000)[0], c.overhangEnabled);
    EXPECT_FALSE(bitsAt(s, 4000, 4000)[1]) << "a face looking up never asks for support";
    EXPECT_EQ(bitsAt(s, 15000, 4000)[0], c.plateEnabled);
    size_t marked = 0;
    for (const auto& bits : s.enabled)
        for (bool b : bits)
            marked += b ? 1 : 0;
    // Support off (or a rule that lets nothing pass) marks no cell at all.
    EXPECT_EQ(marked == 0, !c.overhangEnabled && !c.plateEnabled) << marked;
    s.needSupport();
    EXPECT_EQ(s.supportNeeded, c.needSupport);
    EXPECT_EQ(s.checkOverhang(), c.checkOverhang);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TGridModes,
    ::testing::Values(ModeCase{"TouchingPlate60", 60, false, true, true, true, false},
                      ModeCase{"Everywhere60", 60, true, true, true, true, false},
                      ModeCase{"SupportOff", -1, false, false, false, false, true},
                      ModeCase{"TouchingAngle0EnablesNothing", 0, false, false, false, false, true},
                      ModeCase{"EverywhereAngle0", 0, true, true, true, true, false},
                      ModeCase{"Angle90NothingPasses", 90, true, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TGrid, ModelStandingOnPlateNeedsNoSupport)
{
    zoltDataStorage cubePlate;
    addModel(cubePlate, fixtures::box(0, 0, 0, 10000, 10000, 10000));
    cubePlate.updateDataChange();
    generateSupportGrid(cubePlate.support, &cubePlate, 45, true, 0, 0);
    cubePlate.support.needSupport();
    EXPECT_FALSE(cubePlate.support.supportNeeded);
    EXPECT_FALSE(cubePlate.support.checkOverhang());
}

TEST_F(TGrid, StaleBoundsNeverWritePastTheCells)
{
    // The vertices moved after the bounds were taken: the builder must stay
    // inside its arrays and record only what falls on the grid.
    for (VolumeVertex& v : plate.volumes.front().vertices) {
        v.point.x += 25000;
        v.point.y -= 8000;
    }
    SupportStorage& s = plate.support;
    generateSupportGrid(s, &plate, 60, true, 0, 0);
    size_t crossings = 0;
    for (const auto& cell : s.grid)
        crossings += cell.size();
    EXPECT_GT(crossings, 0u);
    for (size_t i = 0; i < s.grid.size(); ++i)
        ASSERT_EQ(s.enabled[i].size(), s.grid[i].size());
}

TEST_F(TGrid, ClearDropsCellsButKeepsSizes)
{
    SupportStorage& s = plate.support;
    generateSupportGrid(s, &plate, 60, false, 0, 0);
    s.needSupport();
    const int width = s.gridWidth;
    s.clear();
    EXPECT_FALSE(s.generated);
    EXPECT_TRUE(s.supportNeeded);
    EXPECT_TRUE(s.grid.empty());
    EXPECT_TRUE(s.enabled.empty());
    EXPECT_EQ(s.gridWidth, width);
    // Readers of a cleared grid find nothing to report.
    EXPECT_FALSE(s.checkOverhang());
}

TEST_F(TGrid, SingleModelGridUsesItsOwnCornerAndAngleZeroInTouchingMode)
{
    SupportStorage s;
    generateSupportGrid(s, &plate.volumes.front(), 0, false, 0, 0);
    EXPECT_EQ(s.gridOffset, ClipperLib::IntPoint(200, 200));
    EXPECT_EQ(s.gridWidth, 30000 / 400 + 1);
    EXPECT_TRUE(s.occupied.empty());
    EXPECT_TRUE(bitsAt(s, 4000, 4000)[0]) << "angle 0 counts for one model";
    SupportStorage off;
    generateSupportGrid(off, &plate.volumes.front(), -1, true, 0, 0);
    for (const auto& bits : off.enabled)
        for (bool b : bits)
            EXPECT_FALSE(b);
}

// Threads build bands of columns; every cell must still list its crossings
// in the order one pass over the models and faces gives, ties in height
// included: overlapping models put equal heights with different normals in
// the same cells, and their faces reach over many bands. The fine sphere has
// more faces than threads list in one run, so its lists are joined from runs.
TEST(SupportGridThreads, AnyThreadCountBuildsTheSerialGrid)
{
    zoltDataStorage plate;
    addModel(plate, tModel());
    addModel(plate, fixtures::box(2000, 1000, 0, 28000, 9000, 20000));
    addModel(plate, fixtures::tShape(5000, 12000, 18000, 25000, 20000, 30000, 2000, 8000));
    const fixtures::Mesh fine = fixtures::sphere(15000, 10000, 12000, 9000, 100, 200);
    ASSERT_GT(fine.faces.size(), 3u * 8192u);
    addModel(plate, fine);
    plate.updateDataChange();

    auto build = [&](int threads) {
        testsupport::OmpThreads on(threads);
        SupportStorage s;
        generateSupportGrid(s, &plate, 60, true, 0, 0);
        return s;
    };
    const SupportStorage serial = build(1);
    size_t crossings = 0;
    for (const auto& cell : serial.grid)
        crossings += cell.size();
    ASSERT_GT(crossings, 1000u);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const SupportStorage s = build(threads);
        ASSERT_EQ(s.grid.size(), serial.grid.size());
        for (size_t i = 0; i < s.grid.size(); ++i) {
            ASSERT_EQ(s.grid[i].size(), serial.grid[i].size()) << "cell " << i;
            for (size_t j = 0; j < s.grid[i].size(); ++j) {
                EXPECT_EQ(s.grid[i][j].z, serial.grid[i][j].z);
                EXPECT_EQ(s.grid[i][j].normalZ, serial.grid[i][j].normalZ);
            }
        }
        EXPECT_EQ(s.enabled, serial.enabled);
        EXPECT_EQ(s.occupied, serial.occupied);
    }
}

} // namespace
