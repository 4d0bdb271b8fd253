// Support areas from hand-made grids: the region walk's exact outlines, the
// height rules of a cell, and the span index giving the very same polygons
// as the full scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "slicer/SupportPolyGenerator.h"

using ClipperLib::IntPoint;
using engine::Polygons;

namespace {

// A generated grid of w x h cells of 400 um whose cell (0, 0) is centred on
// (-200, -200), so cell (x, y) is centred on (400x - 200, 400y - 200).
SupportStorage makeGrid(int w, int h, int zDistance = 0, int xyDistance = 0)
{
    SupportStorage s;
    s.generated = true;
    s.supportNeeded = true;
    s.gridScale = 400;
    s.gridWidth = w;
    s.gridHeight = h;
    s.gridOffset = IntPoint(-200, -200);
    s.zDistance = zDistance;
    s.xyDistance = xyDistance;
    s.grid.assign(size_t(w * h), {});
    s.enabled.assign(size_t(w * h), {});
    return s;
}

void addCrossing(SupportStorage& s, int x, int y, int z, bool enabled)
{
    const size_t i = size_t(x + y * s.gridWidth);
    SupportPoint p;
    p.z = z;
    p.normalZ = -1.0;
    s.grid[i].push_back(p);
    s.enabled[i].push_back(enabled);
}

// An overhang at 5 mm over the given cells.
void overhang(SupportStorage& s, const std::vector<IntPoint>& cells)
{
    for (const IntPoint& c : cells)
        addCrossing(s, int(c.X), int(c.Y), 5000, true);
}

IntPoint centre(int x, int y) { return IntPoint(400 * x - 200, 400 * y - 200); }

Polygons loop(const std::vector<IntPoint>& points)
{
    Polygons set;
    engine::PolygonRef p = set.appendPolygon();
    for (const IntPoint& q : points)
        p.appendPoint(q);
    return set;
}

// Same area: nothing left of either after removing the other.
void expectSameArea(const Polygons& got, const Polygons& expected)
{
    double left = 0, right = 0;
    const Polygons onlyGot = got.difference(expected);
    const Polygons onlyExpected = expected.difference(got);
    for (const auto& p : onlyGot.paths())
        left += std::fabs(ClipperLib::Area(p));
    for (const auto& p : onlyExpected.paths())
        right += std::fabs(ClipperLib::Area(p));
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(right, 0.0);
}

std::vector<IntPoint> sortedPoints(const Polygons& set)
{
    std::vector<IntPoint> out;
    for (const auto& p : set.paths())
        out.insert(out.end(), p.begin(), p.end());
    std::sort(out.begin(), out.end(), [](const IntPoint& a, const IntPoint& b) {
        return a.X != b.X ? a.X < b.X : a.Y < b.Y;
    });
    return out;
}

TEST(SupportPolygons, TwoByTwoBlockRunsFromLowerEdgeToUpperCentreLine)
{
    SupportStorage s = makeGrid(10, 10);
    overhang(s, {IntPoint(3, 3), IntPoint(4, 3), IntPoint(3, 4), IntPoint(4, 4)});
    SupportPolyGenerator gen(s, 1000);
    const IntPoint c = centre(3, 3);
    const Polygons expected = loop({IntPoint(c.X + 400, c.Y - 200), IntPoint(c.X + 400, c.Y + 400),
                                    IntPoint(c.X - 200, c.Y + 400), IntPoint(c.X - 200, c.Y - 200)});
    ASSERT_EQ(gen.polygons.size(), 1u);
    EXPECT_EQ(sortedPoints(gen.polygons), sortedPoints(expected));
    expectSameArea(gen.polygons, expected);
}

TEST(SupportPolygons, UShapeOpeningUpwardGivesTwoRegions)
{
    SupportStorage s = makeGrid(12, 12);
    std::vector<IntPoint> cells;
    for (int x = 3; x <= 7; ++x)
        cells.push_back(IntPoint(x, 3));
    for (int y = 4; y <= 6; ++y) {
        cells.push_back(IntPoint(3, y));
        cells.push_back(IntPoint(7, y));
    }
    overhang(s, cells);
    SupportPolyGenerator gen(s, 1000);
    ASSERT_EQ(gen.polygons.size(), 2u);
    const int h = 200;
    // The bottom run and the left arm it climbs.
    const Polygons first = loop({centre(7, 3) - IntPoint(0, h), centre(3, 4), centre(3, 5), centre(3, 6),
                                 centre(3, 6) - IntPoint(h, 0), centre(3, 5) - IntPoint(h, 0),
                                 centre(3, 4) - IntPoint(h, 0), centre(3, 3) - IntPoint(h, h)});
    // The right arm on its own.
    const Polygons second = loop({centre(7, 4) - IntPoint(0, h), centre(7, 5), centre(7, 6),
                                  centre(7, 6) - IntPoint(h, 0), centre(7, 5) - IntPoint(h, 0),
                                  centre(7, 4) - IntPoint(h, h)});
    Polygons a, b;
    a.add(gen.polygons[0]);
    b.add(gen.polygons[1]);
    expectSameArea(a, first);
    expectSameArea(b, second);
}

// A region one row high is a two-point path on the cells' lower edge; the
// clipping library drops a closed path of two points, so it adds no area.
TEST(SupportPolygons, SingleRowRegionLeavesNoArea)
{
    SupportStorage s = makeGrid(10, 10, 0, 100);
    overhang(s, {IntPoint(3, 3), IntPoint(4, 3), IntPoint(5, 3)});
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 0u);
    overhang(s, {IntPoint(4, 4)});
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 1u);
}

TEST(SupportPolygons, NothingWhenNotGeneratedNotNeededOrOnTheOuterRing)
{
    SupportStorage s = makeGrid(10, 10);
    // Two-row columns standing on each side's outer ring.
    overhang(s, {IntPoint(0, 4), IntPoint(0, 5), IntPoint(9, 4), IntPoint(9, 5), IntPoint(4, 0), IntPoint(5, 0),
                 IntPoint(4, 9), IntPoint(5, 9)});
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 0u) << "outer ring";

    overhang(s, {IntPoint(4, 4), IntPoint(4, 5)});
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 1u);
    s.supportNeeded = false;
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 0u) << "not needed";
    s.supportNeeded = true;
    s.generated = false;
    EXPECT_EQ(SupportPolyGenerator(s, 1000).polygons.size(), 0u) << "not generated";
}

struct HeightCase {
    int z;
    bool support;
};

class SupportHeight : public ::testing::TestWithParam<HeightCase> {};

// Crossings at 1000 (not enabled) and 5000 (enabled), z distance 300: the gap
// gets support from above 1300 up to 4700.
TEST_P(SupportHeight, GapBelowAnEnabledCrossingKeepsTheZDistance)
{
    SupportStorage s = makeGrid(10, 10, 300);
    for (int y : {4, 5}) {
        addCrossing(s, 4, y, 1000, false);
        addCrossing(s, 4, y, 5000, true);
    }
    SupportSpans spans(s);
    EXPECT_EQ(SupportPolyGenerator(s, GetParam().z).polygons.size() > 0, GetParam().support);
    EXPECT_EQ(SupportPolyGenerator(s, GetParam().z, spans).polygons.size() > 0, GetParam().support);
}

INSTANTIATE_TEST_SUITE_P(Heights, SupportHeight,
                         ::testing::Values(HeightCase{500, false}, HeightCase{1300, false}, HeightCase{1301, true},
                                           HeightCase{3000, true}, HeightCase{4700, true}, HeightCase{4701, false},
                                           HeightCase{9000, false}));

bool samePolygons(const Polygons& a, const Polygons& b) { return a.paths() == b.paths(); }

// Many overhangs at random heights, several per cell, some disabled: the span
// index must give point-for-point the polygons of the full scan.
TEST(SupportSpansIndex, SameRegionsAsTheFullScanAtEveryHeight)
{
    for (int zDistance : {0, 150, -50}) {
        SupportStorage s = makeGrid(40, 30, zDistance, 120);
        std::mt19937 rng(7 + zDistance);
        std::uniform_int_distribution<int> height(0, 40), count(0, 3), coin(0, 3);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                std::vector<int> zs;
                for (int k = count(rng); k > 0; --k)
                    zs.push_back(height(rng) * 250);
                std::sort(zs.begin(), zs.end());
                for (int z : zs)
                    addCrossing(s, x, y, z, coin(rng) != 0);
            }
        SupportSpans spans(s);
        ASSERT_TRUE(spans.builtFor(s));
        // Upward as the layers are written, then down and jumping about.
        std::vector<int> heights;
        for (int z = -300; z <= 10300; z += 75)
            heights.push_back(z);
        for (int z = 10300; z >= -300; z -= 325)
            heights.push_back(z);
        for (int k = 0; k < 40; ++k)
            heights.push_back(height(rng) * 250 + (k % 3) * zDistance);
        int nonEmpty = 0;
        for (int z : heights) {
            SupportPolyGenerator full(s, z);
            SupportPolyGenerator fast(s, z, spans);
            ASSERT_TRUE(samePolygons(full.polygons, fast.polygons)) << "z " << z << " zDistance " << zDistance;
            nonEmpty += full.polygons.size() > 0 ? 1 : 0;
        }
        EXPECT_GT(nonEmpty, 100);
    }
}

// A sweep on a thread that plans layers above or between the supports
// holds nothing per cell, and takes it again where support starts.
TEST(SupportSpansIndex, HoldsCellsOnlyWhereARangeHoldsTheHeight)
{
    SupportStorage s = makeGrid(10, 10, 300);
    for (int y : {4, 5}) {
        addCrossing(s, 4, y, 1000, true);
        addCrossing(s, 4, y, 5000, false);
        addCrossing(s, 4, y, 9000, true);
    }
    SupportSpans spans(s);
    EXPECT_FALSE(spans.holdsCells()) << "before any height";
    const std::vector<std::pair<int, bool>> heights = {{12000, false}, {8000, true}, {6000, true}, {5200, false},
                                                       {500, true},    {2000, false}, {7000, true}};
    for (const auto& [z, held] : heights) {
        const Polygons fast = SupportPolyGenerator(s, z, spans).polygons;
        EXPECT_EQ(spans.holdsCells(), held) << "z " << z;
        EXPECT_EQ(fast.size() > 0, held) << "z " << z;
        EXPECT_TRUE(samePolygons(fast, SupportPolyGenerator(s, z).polygons)) << "z " << z;
    }
}

TEST(SupportSpansIndex, SpansOfAnotherGridFallBackToTheFullScan)
{
    SupportStorage a = makeGrid(10, 10);
    overhang(a, {IntPoint(2, 2)});
    SupportSpans stale(a);
    SupportStorage b = makeGrid(12, 12);
    overhang(b, {IntPoint(5, 5), IntPoint(6, 5)});
    EXPECT_FALSE(stale.builtFor(b));
    EXPECT_TRUE(samePolygons(SupportPolyGenerator(b, 1000, stale).polygons, SupportPolyGenerator(b, 1000).polygons));
}

} // namespace
