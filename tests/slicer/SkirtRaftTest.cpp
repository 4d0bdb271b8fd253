// Skirt, brim and raft outlines on hand-built first layers, the length sum,
// and the bed test of the stage.
#include <gtest/gtest.h>

#include "Rects.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/zoltVolume.h"
#include "slicer/SkirtRaft.h"
#include "slicer/zoltDataStorage.h"

using ClipperLib::IntPoint;
using engine::Polygons;
using rects::rect;

namespace {

// A 20 mm square with a 10 mm hole in its middle.
Polygons frame()
{
    Polygons set = rect(0, 0, 20000, 20000);
    Polygons hole = rect(5000, 5000, 15000, 15000);
    hole[0].reverse();
    set.add(hole[0]);
    return set;
}

// Adds a model whose layer 0 has one part per outline.
void addModel(zoltDataStorage& plate, const std::vector<Polygons>& parts)
{
    plate.volumes.emplace_back();
    zoltVolume& v = plate.volumes.back();
    v.layers.resize(1);
    for (const Polygons& outline : parts) {
        SliceLayerPart part;
        part.outline = outline;
        part.boundingBox.compute(outline);
        v.layers[0].parts.push_back(part);
    }
}

BoundingBox boxOf(engine::PolygonRef p)
{
    Polygons one;
    one.add(p);
    return BoundingBox(one);
}

TEST(Skirt, LoopLiesHalfAWidthPastTheDistanceAroundOuterContoursOnly)
{
    zoltDataStorage plate;
    addModel(plate, {frame()});
    engine::generateSkirt(&plate, 3000, 400, 1, 0, 300);
    ASSERT_EQ(plate.skirt.size(), 1u) << "the hole gets no skirt";
    const BoundingBox box = boxOf(plate.skirt[0]);
    EXPECT_EQ(box.min, IntPoint(-3200, -3200));
    EXPECT_EQ(box.max, IntPoint(23200, 23200));
}

TEST(Skirt, BrimLoopsAtTwoSixAndTenHundredMicrometresInsideHolesToo)
{
    zoltDataStorage plate;
    addModel(plate, {frame()});
    engine::generateSkirt(&plate, 0, 400, 3, 0, 300);
    // Each loop k adds the grown outer contour and the shrunk hole.
    ASSERT_EQ(plate.skirt.size(), 6u);
    const int64_t at[] = {200, 600, 1000};
    for (int k = 0; k < 3; ++k) {
        std::vector<BoundingBox> boxes{boxOf(plate.skirt[2 * k]), boxOf(plate.skirt[2 * k + 1])};
        if (boxes[0].min.X > boxes[1].min.X)
            std::swap(boxes[0], boxes[1]);
        EXPECT_EQ(boxes[0].min, IntPoint(-at[k], -at[k])) << "loop " << k;
        EXPECT_EQ(boxes[0].max, IntPoint(20000 + at[k], 20000 + at[k])) << "loop " << k;
        EXPECT_EQ(boxes[1].min, IntPoint(5000 + at[k], 5000 + at[k])) << "hole loop " << k;
        EXPECT_EQ(boxes[1].max, IntPoint(15000 - at[k], 15000 - at[k])) << "hole loop " << k;
    }
}

TEST(Skirt, BrimDropsHolesSmallerThanAHundredSquareWidths)
{
    // A 4.4 mm hole shrinks by 200 um to 4 mm = 16e6 um^2 = 100 w^2: kept;
    // one of 4.2 mm shrinks below that and goes.
    for (int64_t hole : {4400, 4200}) {
        zoltDataStorage plate;
        Polygons outline = rect(0, 0, 20000, 20000);
        Polygons h = rect(5000, 5000, 5000 + hole, 5000 + hole);
        h[0].reverse();
        outline.add(h[0]);
        addModel(plate, {outline});
        engine::generateSkirt(&plate, 0, 400, 1, 0, 300);
        EXPECT_EQ(plate.skirt.size(), hole == 4400 ? 2u : 1u) << "hole " << hole;
    }
}

size_t skirtLoops(int count, int64_t minLength)
{
    zoltDataStorage plate;
    addModel(plate, {rect(0, 0, 10000, 10000)});
    engine::generateSkirt(&plate, 3000, 400, count, int(minLength), 300);
    return plate.skirt.size();
}

int64_t skirtLength(int count)
{
    zoltDataStorage plate;
    addModel(plate, {rect(0, 0, 10000, 10000)});
    engine::generateSkirt(&plate, 3000, 400, count, 0, 300);
    return engine::polygonSetLength(plate.skirt);
}

TEST(Skirt, LoopsAreAddedUntilTheSummedLengthReachesTheMinimum)
{
    const int64_t one = skirtLength(1), two = skirtLength(2);
    ASSERT_GT(one, 60000);
    ASSERT_GT(two, 2 * one);
    struct Case {
        int count;
        int64_t minLength;
        size_t loops;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{1, one, 1}, Case{1, one + 1, 2}, Case{1, two, 2}, Case{1, two + 1, 3},
                          Case{2, 0, 2}, Case{2, one + 1, 2}, Case{0, 500000, 0}})
        EXPECT_EQ(skirtLoops(c.count, c.minLength), c.loops) << "count " << c.count << " minimum " << c.minLength;
}

TEST(Skirt, IslandsFiveMillimetresApartShareOneLoop)
{
    zoltDataStorage plate;
    addModel(plate, {rect(0, 0, 10000, 10000), rect(15000, 0, 25000, 10000)});
    engine::generateSkirt(&plate, 3000, 400, 1, 0, 300);
    ASSERT_EQ(plate.skirt.size(), 1u);
    const BoundingBox box = boxOf(plate.skirt[0]);
    EXPECT_EQ(box.min.X, -3200);
    EXPECT_EQ(box.max.X, 28200);
}

// A generated grid whose cells (x0..x1, y0..y1) need support below 5 mm;
// cell (x, y) is centred on (400x - 200, 400y - 200).
void supportBlock(SupportStorage& s, int x0, int y0, int x1, int y1)
{
    s.generated = true;
    s.supportNeeded = true;
    s.gridScale = 400;
    s.gridWidth = 120;
    s.gridHeight = 120;
    s.gridOffset = IntPoint(-200, -200);
    s.zDistance = 0;
    s.xyDistance = 0;
    s.grid.assign(size_t(s.gridWidth * s.gridHeight), {});
    s.enabled.assign(s.grid.size(), {});
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            SupportPoint p;
            p.z = 5000;
            p.normalZ = -1;
            s.grid[size_t(x + y * s.gridWidth)].push_back(p);
            s.enabled[size_t(x + y * s.gridWidth)].push_back(true);
        }
}

TEST(Skirt, SupportNarrowerThanSixWidthsDoesNotWidenIt)
{
    // Beside a 10 mm square at (20, 20) mm: support 2 cells wide (0.6 mm of
    // area from x 35.6 mm) and one 20 cells wide (7.8 mm); its loop merges
    // with the square's.
    for (int columns : {2, 20}) {
        zoltDataStorage plate;
        addModel(plate, {rect(20000, 20000, 30000, 30000)});
        supportBlock(plate.support, 90, 55, 90 + columns - 1, 70);
        engine::generateSkirt(&plate, 3000, 400, 1, 0, 300);
        ASSERT_EQ(plate.skirt.size(), 1u) << columns << " columns";
        EXPECT_EQ(boxOf(plate.skirt[0]).max.X, columns == 2 ? 33200 : 43400 + 3200) << columns << " columns";
    }
}

TEST(Raft, OutlineLiesTheMarginOutsideLayerZeroAndTheSupportAtHeightZero)
{
    zoltDataStorage plate;
    addModel(plate, {frame()});
    supportBlock(plate.support, 90, 55, 109, 70); // x 35.6-43.4 mm, y 21.6-27.4 mm
    engine::generateRaft(&plate, 4000);
    ASSERT_EQ(plate.raftOutline.size(), 3u); // model outline, its hole, the support
    std::vector<BoundingBox> boxes;
    for (uint32_t i = 0; i < plate.raftOutline.size(); ++i)
        boxes.push_back(boxOf(plate.raftOutline[i]));
    std::sort(boxes.begin(), boxes.end(), [](const BoundingBox& a, const BoundingBox& b) { return a.min.X < b.min.X; });
    EXPECT_EQ(boxes[0].min, IntPoint(-4000, -4000));
    EXPECT_EQ(boxes[0].max, IntPoint(24000, 24000));
    EXPECT_EQ(boxes[1].min, IntPoint(9000, 9000)); // the hole shrinks by the margin
    EXPECT_EQ(boxes[2].min, IntPoint(400 * 90 - 400 - 4000, 400 * 55 - 400 - 4000));
}

TEST(PolygonSetLength, SumsEveryClosedLoopStepByStepTruncated)
{
    Polygons set = rect(0, 0, 10000, 10000);
    engine::PolygonRef tri = set.appendPolygon();
    tri.appendPoint(IntPoint(0, 0));
    tri.appendPoint(IntPoint(3, 4));
    tri.appendPoint(IntPoint(1, 1)); // steps 5, sqrt(13) -> 3, sqrt(2) -> 1
    set.appendPolygon();             // no points: adds nothing
    EXPECT_EQ(engine::polygonSetLength(set), 40000 + 5 + 3 + 1);
    EXPECT_EQ(engine::polygonSetLength(Polygons()), 0);
}

} // namespace
