#include "engine/Comb.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LayerShapes.h"

namespace {

using ClipperLib::IntPoint;
using engine::Comb;
using engine::Polygons;
using namespace layershapes;

TEST(Comb, ShortTravelIsNeverCombed)
{
    // The straight line crosses the hole, but (1000, 1000) is within 1.5 mm.
    Polygons boundary;
    addRect(boundary, -5000, -5000, 5000, 5000);
    addRect(boundary, 400, 400, 600, 600, true);
    Comb comb(boundary);
    std::vector<IntPoint> points;
    EXPECT_TRUE(comb.calc(IntPoint(0, 0), IntPoint(1000, 1000), points));
    EXPECT_TRUE(points.empty());
}

TEST(Comb, FreeLineInsideNeedsNoPoints)
{
    Polygons boundary;
    addRect(boundary, 0, 0, 40000, 40000);
    Comb comb(boundary);
    std::vector<IntPoint> points;
    EXPECT_TRUE(comb.calc(IntPoint(1000, 1000), IntPoint(39000, 30000), points));
    EXPECT_TRUE(points.empty());
}

TEST(Comb, DetourAroundHoleUsesOnlyTheCornersNeeded)
{
    const Polygons boundary = squareWithHole();
    Comb comb(boundary);
    std::vector<IntPoint> points;
    const IntPoint start(5000, 17000), end(35000, 17000);
    ASSERT_TRUE(comb.calc(start, end, points));
    // Two hole corners, each moved 200 um diagonally away from the hole.
    ASSERT_EQ(points.size(), 2u);
    const std::vector<IntPoint> corners = {{15000, 15000}, {25000, 15000}, {15000, 25000}, {25000, 25000}};
    for (const IntPoint& p : points) {
        bool nearCorner = false;
        for (const IntPoint& c : corners)
            nearCorner |= (std::llabs(p.X - c.X) == 141 && std::llabs(p.Y - c.Y) == 141);
        EXPECT_TRUE(nearCorner) << p.X << "," << p.Y;
        EXPECT_FALSE(boundary.inside(p, true) == false);
    }
    // Both on the same side of the hole.
    EXPECT_EQ(points[0].Y, points[1].Y);
    IntPoint from = start;
    for (const IntPoint& p : points) {
        EXPECT_FALSE(crossesBoundary(boundary, from, p));
        from = p;
    }
    EXPECT_FALSE(crossesBoundary(boundary, from, end));
}

TEST(Comb, OutsideStartIsMovedInOrRefused)
{
    Polygons boundary;
    addRect(boundary, 0, 0, 40000, 40000);
    Comb comb(boundary);

    std::vector<IntPoint> points;
    ASSERT_TRUE(comb.calc(IntPoint(20000, -1000), IntPoint(20000, 30000), points));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), IntPoint(20000, 100)); // onto the bottom edge, 100 to its left (inside)

    points.clear();
    EXPECT_FALSE(comb.calc(IntPoint(20000, -3000), IntPoint(20000, 30000), points));
    points.clear();
    EXPECT_FALSE(comb.calc(IntPoint(20000, 30000), IntPoint(-3000, 20000), points));
}

TEST(Comb, MoveInsideAndInsideAtTheEdges)
{
    Polygons boundary;
    addRect(boundary, 0, 0, 40000, 40000);
    Comb comb(boundary);
    EXPECT_FALSE(comb.inside(IntPoint(0, 20000)));     // on an edge
    EXPECT_FALSE(comb.inside(IntPoint(40000, 40000))); // on a corner
    EXPECT_TRUE(comb.inside(IntPoint(1, 20000)));

    // A 15 um edge: the foot point sits at l - 10 = 5 from its start.
    Polygons tiny;
    addPolygon(tiny, {{0, 0}, {15, 0}, {15, 5000}});
    Comb tinyComb(tiny);
    IntPoint p(7, -100);
    ASSERT_TRUE(tinyComb.moveInside(&p, 0));
    EXPECT_EQ(p, IntPoint(5, 0));

    IntPoint far(20000, -2500);
    EXPECT_FALSE(comb.moveInside(&far, 100));
    EXPECT_EQ(far, IntPoint(20000, -2500));
}

TEST(Comb, CoincidingMovedEndsNeedNoRotation)
{
    // Both ends lie below the same spot of the bottom edge and move onto one point.
    Polygons boundary;
    addRect(boundary, 0, 0, 40000, 40000);
    Comb comb(boundary);
    std::vector<IntPoint> points;
    EXPECT_TRUE(comb.calc(IntPoint(20000, -100), IntPoint(20000, -1900), points));
    EXPECT_EQ(points, std::vector<IntPoint>({IntPoint(20000, 100)}));
}

struct LayerCase {
    const char* name;
    Polygons (*make)();
};

class CombOnLayer : public ::testing::TestWithParam<LayerCase> {};

// Every combed travel between inside points stays inside, or is refused (and
// then retracted by the planner, see the planner's tests).
TEST_P(CombOnLayer, RoutesCrossNoEdgeOrAreRefused)
{
    const Polygons boundary = GetParam().make();
    const std::vector<IntPoint> pts = randomInsidePoints(boundary, 120, 7);
    Comb comb(boundary);
    int routed = 0, refused = 0;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const IntPoint start = pts[k], end = pts[k + 1];
        if (isShorterThan(end - start, 1500))
            continue;
        std::vector<IntPoint> route;
        if (comb.calc(start, end, route)) {
            ++routed;
            IntPoint from = start;
            route.push_back(end);
            for (const IntPoint& p : route) {
                ASSERT_FALSE(crossesBoundary(boundary, from, p))
                    << "travel " << k << " leg to " << p.X << "," << p.Y;
                from = p;
            }
        } else {
            ++refused;
        }
    }
    EXPECT_GT(routed, 0);
    RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(Layers, CombOnLayer,
                         ::testing::Values(LayerCase{"SquareWithHole", squareWithHole}, LayerCase{"Islands", islands},
                                           LayerCase{"Teeth", combTeeth},
                                           LayerCase{"RoundPlate", [] { return roundPlate(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The edge grid only narrows the candidates: every answer equals the full scan's.
TEST(Comb, IndexedAndPlainScansAgree)
{
    for (const Polygons& boundary : {roundPlate(60), combTeeth(), islands()}) {
        Comb indexed(boundary, Comb::Index::Always);
        Comb plain(boundary, Comb::Index::Never);
        const BoundingBox box(boundary);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int64_t> x(box.min.X - 3000, box.max.X + 3000),
            y(box.min.Y - 3000, box.max.Y + 3000);
        for (int k = 0; k < 400; ++k) {
            const IntPoint a(x(rng), y(rng)), b(x(rng), y(rng));
            std::vector<IntPoint> r1, r2;
            const bool ok1 = indexed.calc(a, b, r1), ok2 = plain.calc(a, b, r2);
            ASSERT_EQ(ok1, ok2) << k;
            if (ok1) {
                ASSERT_EQ(r1, r2) << k;
            }
            ASSERT_EQ(indexed.inside(a), plain.inside(a)) << k;
            ASSERT_EQ(indexed.inside(a), boundary.inside(a, false)) << k;
            IntPoint m1 = a, m2 = a;
            ASSERT_EQ(indexed.moveInside(&m1, 100), plain.moveInside(&m2, 100)) << k;
            ASSERT_EQ(m1, m2) << k;
        }
        // Many more inside tests, then points exactly on vertices and edges and next to them.
        for (int k = 0; k < 5000; ++k) {
            const IntPoint a(x(rng), y(rng));
            ASSERT_EQ(indexed.inside(a), boundary.inside(a, false)) << a.X << "," << a.Y;
        }
        for (uint32_t n = 0; n < boundary.size(); ++n) {
            const engine::PolygonRef poly = boundary[n];
            for (uint32_t i = 0; i < poly.size(); ++i) {
                const IntPoint mid = (poly[i] + poly[(i + 1) % poly.size()]) / 2;
                for (const IntPoint& q : {poly[i], mid, poly[i] + IntPoint(1, 0), poly[i] - IntPoint(0, 1),
                                          mid + IntPoint(1, 1), mid - IntPoint(1, 1)})
                    ASSERT_EQ(indexed.inside(q), boundary.inside(q, false)) << q.X << "," << q.Y;
            }
        }
    }
}

// Coarse lattice shapes put vertices and edges on the grid's cell centres and
// row lines; the inside test must still match the crossing count exactly.
TEST(Comb, IndexedInsideOnLatticeShapes)
{
    std::mt19937 rng(21);
    std::uniform_int_distribution<int64_t> coord(0, 16);
    for (int round = 0; round < 60; ++round) {
        Polygons set;
        const int count = 1 + round % 5;
        for (int k = 0; k < count; ++k) {
            const IntPoint a(coord(rng) * 500, coord(rng) * 500), b(coord(rng) * 500, coord(rng) * 500),
                c(coord(rng) * 500, coord(rng) * 500);
            if (k % 2 == 0)
                addRect(set, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 500,
                        std::max(a.Y, b.Y) + 500, k % 4 == 2);
            else
                addPolygon(set, {a, b, c});
        }
        Comb comb(set, Comb::Index::Always);
        for (int64_t x = -250; x <= 8750; x += 125)
            for (int64_t y = -250; y <= 8750; y += 125)
                ASSERT_EQ(comb.inside(IntPoint(x, y)), set.inside(IntPoint(x, y), false))
                    << "round " << round << " at " << x << "," << y;
    }
}

// A comb built once per part serves every travel of the part, and may serve
// the part again when a layer is planned twice: no answer may depend on the
// travels asked before it.
TEST(Comb, ReusedCombAnswersLikeAFreshOne)
{
    for (const Polygons& boundary : {roundPlate(60), combTeeth(), islands(), squareWithHole()}) {
        for (Comb::Index index : {Comb::Index::Always, Comb::Index::Never}) {
            Comb reused(boundary, index);
            const BoundingBox box(boundary);
            std::mt19937 rng(5);
            std::uniform_int_distribution<int64_t> x(box.min.X - 3000, box.max.X + 3000),
                y(box.min.Y - 3000, box.max.Y + 3000);
            const std::vector<IntPoint> inside = randomInsidePoints(boundary, 60, 3);
            for (int k = 0; k < 300; ++k) {
                // Mostly travels between inside points, which detour; some from anywhere.
                const bool free = k % 3 == 0;
                const IntPoint a = free ? IntPoint(x(rng), y(rng)) : inside[size_t(k) % inside.size()];
                const IntPoint b = free ? IntPoint(x(rng), y(rng)) : inside[size_t(k * 7 + 1) % inside.size()];
                Comb fresh(boundary, index);
                std::vector<IntPoint> r1, r2;
                const bool ok1 = reused.calc(a, b, r1), ok2 = fresh.calc(a, b, r2);
                ASSERT_EQ(ok1, ok2) << k;
                if (ok1) {
                    ASSERT_EQ(r1, r2) << k;
                }
                IntPoint m1 = a, m2 = a;
                ASSERT_EQ(reused.moveInside(&m1, 100), fresh.moveInside(&m2, 100)) << k;
                ASSERT_EQ(m1, m2) << k;
                ASSERT_EQ(reused.inside(b), fresh.inside(b)) << k;
            }
        }
    }
}

} // namespace
