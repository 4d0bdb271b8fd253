// Polygon sets: clipping and offsets through Clipper, crossing-count point
// tests, the split into parts and the point reduction.
#include "engine/Polygons.h"

#include <gtest/gtest.h>
#include <limits>

using ClipperLib::IntPoint;
using engine::NO_INDEX;
using engine::Polygons;
using engine::PolygonRef;

namespace {

// Fills a new polygon through the handle that appendPolygon returns, so the points land in the set
// itself. They keep the order given, which means the caller picks the orientation:
// counter-clockwise gives a positive area, clockwise a negative one.
void addPolygon(Polygons& set, std::initializer_list<IntPoint> points)
{
    PolygonRef poly = set.appendPolygon();
    for (const IntPoint& p : points)
        poly.appendPoint(p);
}

// Corners run counter-clockwise from (x0, y0), provided x0 < x1 and y0 < y1. Tests rely on this
// order: index 0 is the minimum corner, index 1 is (x1, y0), and the area comes out positive.
Polygons rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    Polygons set;
    addPolygon(set, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return set;
}

// A 1000 square with a 250..750 hole (clockwise) and optionally an island in the hole.
Polygons squareWithHole(bool island)
{
    Polygons set = rect(0, 0, 1000, 1000);
    // Listed up the left side first, so it runs opposite to the outline and has area -250000. The
    // hole is polygon 1 and the island, when added, polygon 2; the expected indices further down
    // depend on that.
    addPolygon(set, {{250, 250}, {250, 750}, {750, 750}, {750, 250}});
    if (island)
        addPolygon(set, {{400, 400}, {600, 400}, {600, 600}, {400, 600}});
    return set;
}

// Sums signed areas, so a hole counts as a deduction only if it runs opposite to its outline:
// 1000000 - 250000 = 750000 for a 1000 square with a 500 hole.
double totalArea(const Polygons& set)
{
    double a = 0;
    for (uint32_t i = 0; i < set.size(); ++i)
        a += set[i].area();
    return a;
}

// The two flags are the expected answers for the two values of the border argument. They differ
// only for points lying on an edge or vertex.
struct InsideCase {
    IntPoint p;
    bool borderFalse;
    bool borderTrue;
};
class SquareInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(SquareInside, CrossingCountWithBorderResult)
{
    Polygons set = rect(0, 0, 1000, 1000);
    EXPECT_EQ(set[0].inside(GetParam().p, false), GetParam().borderFalse);
    EXPECT_EQ(set[0].inside(GetParam().p, true), GetParam().borderTrue);
    // With one polygon in the set, the set-wide test has to agree with the single-polygon test, on
    // the border as well.
    EXPECT_EQ(set.inside(GetParam().p, false), GetParam().borderFalse);
    EXPECT_EQ(set.inside(GetParam().p, true), GetParam().borderTrue);
    // the reversed polygon is the same region
    set[0].reverse();
    EXPECT_EQ(set[0].inside(GetParam().p, true), GetParam().borderTrue);
}

// The last case looks along the bottom edge. From (-1, 0) the ray meets the lower ends of both
// vertical edges, which count once each, while the horizontal edge counts for nothing. Two
// crossings are even, so the point is outside and not on the border.
INSTANTIATE_TEST_SUITE_P(Table, SquareInside,
                         ::testing::Values(InsideCase{{500, 500}, true, true},    // centre
                                           InsideCase{{1000, 500}, false, true},  // right edge
                                           InsideCase{{0, 0}, false, true},       // vertex
                                           InsideCase{{500, 1000}, false, true},  // top edge
                                           InsideCase{{500, 0}, false, true},     // bottom edge
                                           InsideCase{{0, 500}, false, true},     // left edge
                                           InsideCase{{1500, 500}, false, false}, // right of it
                                           InsideCase{{-500, 500}, false, false}, // left of it
                                           InsideCase{{500, 1001}, false, false}, // above
                                           InsideCase{{-1, 0}, false, false}));   // on the bottom line, left

TEST(PolygonsInside, HolesAreOutsideAndEmptySetsContainNothing)
{
    const Polygons set = squareWithHole(false);
    EXPECT_FALSE(set.inside(IntPoint(500, 500)));
    EXPECT_TRUE(set.inside(IntPoint(100, 100)));
    EXPECT_TRUE(set.inside(IntPoint(250, 500), true)); // on the hole's edge
    // Three polygons enclose this point instead of two, so the odd count makes it inside again.
    EXPECT_TRUE(squareWithHole(true).inside(IntPoint(500, 500)));
    EXPECT_FALSE(Polygons().inside(IntPoint(0, 0), true));

    Polygons withEmpty = rect(0, 0, 10, 10);
    // A polygon without points must contain nothing, even with the border result set to true, and
    // must not disturb the answer for the rest of the set.
    withEmpty.appendPolygon();
    EXPECT_TRUE(withEmpty.inside(IntPoint(5, 5)));
    EXPECT_FALSE(withEmpty[1].inside(IntPoint(5, 5), true));
}

// The expected value is an index into the set built by squareWithHole: 0 outline, 1 hole, 2
// island. A point in the open area of the hole belongs to no filled region and gives NO_INDEX.
struct FindInsideCase {
    bool island;
    IntPoint p;
    bool borderResult;
    uint32_t expected;
};
class FindInside : public ::testing::TestWithParam<FindInsideCase> {};

TEST_P(FindInside, InnermostEnclosingPolygon)
{
    const FindInsideCase& k = GetParam();
    EXPECT_EQ(squareWithHole(k.island).findInside(k.p, k.borderResult), k.expected);
}

// With borderResult true, a point on a shared boundary is credited to the inner polygon. (750,
// 500) lies within the outline and on the hole's edge, so the answer is 1 and not 0.
INSTANTIATE_TEST_SUITE_P(Table, FindInside,
                         ::testing::Values(FindInsideCase{false, {100, 100}, false, 0u},
                                           FindInsideCase{false, {500, 500}, false, NO_INDEX}, // in the hole
                                           FindInsideCase{true, {500, 500}, false, 2u},        // on the island
                                           FindInsideCase{true, {300, 300}, false, NO_INDEX},  // hole, beside island
                                           FindInsideCase{true, {100, 500}, false, 0u},
                                           FindInsideCase{false, {2000, 500}, false, NO_INDEX},
                                           FindInsideCase{false, {750, 500}, true, 1u},  // on the hole's edge
                                           FindInsideCase{false, {1000, 500}, true, 0u}, // on the outline's edge
                                           FindInsideCase{true, {600, 500}, true, 2u}));  // on the island's edge

TEST(FindInside, EmptySetGivesNoIndex) { EXPECT_EQ(Polygons().findInside(IntPoint(0, 0)), NO_INDEX); }

TEST(PolygonMeasures, AreaOrientationCentroidLength)
{
    Polygons set = rect(0, 0, 1000, 1000);
    PolygonRef sq = set[0];
    EXPECT_DOUBLE_EQ(sq.area(), 1e6);
    EXPECT_TRUE(sq.orientation());
    EXPECT_EQ(sq.centroid(), IntPoint(500, 500));
    // The edge from the last point back to the first is part of the length: 4 * 1000.
    EXPECT_EQ(sq.length(), 4000);
    sq.reverse();
    EXPECT_DOUBLE_EQ(sq.area(), -1e6);
    EXPECT_FALSE(sq.orientation());
    EXPECT_EQ(sq.centroid(), IntPoint(500, 500));
    // Reversal flips the whole list and does not keep the first point in place, so the former last
    // corner now has index 0. Indices taken before a reverse no longer name the same points.
    EXPECT_EQ(sq[0], IntPoint(0, 1000));

    Polygons tri;
    addPolygon(tri, {{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(tri[0].length(), 4); // each diagonal truncates to 1

    Polygons offCentre = rect(-3000, 1000, -1000, 2001);
    EXPECT_EQ(offCentre[0].centroid(), IntPoint(-2000, 1500)); // 1500.5 truncates

    EXPECT_EQ(Polygons().appendPolygon().length(), 0);

    // no area: no division by zero, the mean of the points instead
    Polygons flat;
    addPolygon(flat, {{0, 0}, {1000, 0}, {2000, 0}});
    EXPECT_EQ(flat[0].centroid(), IntPoint(1000, 0));
    // Without points even the mean has nothing to divide by, so the result falls back to the
    // origin.
    EXPECT_EQ(flat.appendPolygon().centroid(), IntPoint(0, 0));
}

TEST(PolygonEdits, AddRemoveAndAppend)
{
    Polygons set = rect(0, 0, 10, 10);
    set.add(rect(20, 20, 30, 30));
    Polygons other = rect(40, 40, 50, 50);
    // The argument refers to a polygon inside the very set that is growing, so its points must
    // survive a move of the storage during the add.
    other.add(other[0]);
    EXPECT_EQ(other.size(), 2u);
    set.add(other);
    ASSERT_EQ(set.size(), 4u);
    // Later polygons move down to close the gap, so index 1 now names a square that starts at (40,
    // 40).
    set.remove(1);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[1][0], IntPoint(40, 40));
    set[1].remove(0);
    EXPECT_EQ(set[1].size(), 3u);
    EXPECT_EQ(set[1][0], IntPoint(50, 40));
    // Clearing drops the points but leaves the polygon's slot in the set, so the index of the next
    // polygon does not change.
    set[1].clear();
    EXPECT_EQ(set[1].size(), 0u);
    // the source of an add is copied, not shared
    other[0][0] = IntPoint(-1, -1);
    EXPECT_EQ(set[2][0], IntPoint(40, 40));
}

TEST(BoundingBoxes, EmptyComputedAndTouching)
{
    const int64_t lo = std::numeric_limits<int64_t>::min();
    const int64_t hi = std::numeric_limits<int64_t>::max();
    // A default box has both corners at the lowest value. That differs from a box computed over no
    // points, whose min is the highest value and max the lowest.
    const BoundingBox unset;
    EXPECT_EQ(unset.min, IntPoint(lo, lo));
    EXPECT_EQ(unset.max, IntPoint(lo, lo));

    const BoundingBox empty{Polygons()};
    EXPECT_EQ(empty.min, IntPoint(hi, hi));
    EXPECT_EQ(empty.max, IntPoint(lo, lo));

    Polygons set = rect(0, 0, 1000, 1000);
    addPolygon(set, {{-5, 2000}, {3, -7}, {0, 0}});
    const BoundingBox box(set);
    EXPECT_EQ(box.min, IntPoint(-5, -7));
    EXPECT_EQ(box.max, IntPoint(1000, 2000));
    // The inverted corners make this work without a special case: a min at the highest value lies
    // beyond the max of any ordinary box, so no overlap is found from either side.
    EXPECT_FALSE(empty.overlaps(box));
    EXPECT_FALSE(box.overlaps(empty));

    // Boxes are closed, so touching counts as overlap. The first shares the line x = 1000, the
    // second only the point (1000, 2000), and the third starts one unit further right.
    const BoundingBox edge(rect(1000, 0, 2000, 500));
    const BoundingBox corner(rect(1000, 2000, 1100, 2100));
    const BoundingBox apart(rect(1001, 0, 2000, 500));
    EXPECT_TRUE(box.overlaps(edge));
    EXPECT_TRUE(edge.overlaps(box));
    EXPECT_TRUE(box.overlaps(corner));
    EXPECT_FALSE(box.overlaps(apart));
    EXPECT_FALSE(apart.overlaps(box));
}

TEST(Clipping, UnionDifferenceIntersection)
{
    const Polygons a = rect(0, 0, 1000, 1000);
    const Polygons b = rect(500, 0, 1500, 1000);

    const Polygons u = a.unionWith(b);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_DOUBLE_EQ(totalArea(u), 1.5e6);
    EXPECT_EQ(a.size(), 1u); // unchanged

    const Polygons d = a.difference(b);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_DOUBLE_EQ(d[0].area(), 0.5e6);
    EXPECT_EQ(BoundingBox(d).max, IntPoint(500, 1000));

    const Polygons i = a.intersection(b);
    ASSERT_EQ(i.size(), 1u);
    EXPECT_DOUBLE_EQ(i[0].area(), 0.5e6);
    EXPECT_EQ(BoundingBox(i).min, IntPoint(500, 0));

    EXPECT_EQ(a.intersection(rect(2000, 0, 3000, 10)).size(), 0u);
    EXPECT_EQ(a.difference(Polygons()).size(), 1u);

    // even-odd: a set of two overlapping squares clipped keeps only the
    // singly covered area, union (non-zero) merges them
    Polygons twice = a;
    twice.add(b);
    // The squares share a 500 x 1000 strip. Even-odd drops it, leaving 500000 on each side; the
    // non-zero union counts it once, giving 1500 * 1000.
    EXPECT_DOUBLE_EQ(totalArea(twice.intersection(rect(-10, -10, 2000, 2000))), 1e6);
    EXPECT_DOUBLE_EQ(totalArea(twice.unionWith(Polygons())), 1.5e6);
    // the difference takes away a hole as a hole
    const Polygons ring = a.difference(rect(250, 250, 750, 750));
    EXPECT_EQ(ring.size(), 2u);
    EXPECT_DOUBLE_EQ(totalArea(ring), 0.75e6);
}

TEST(Offsets, ShrinkGrowAndVanish)
{
    const Polygons sq = rect(0, 0, 1000, 1000);
    const Polygons in = sq.offset(-100);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(BoundingBox(in).min, IntPoint(100, 100));
    EXPECT_EQ(BoundingBox(in).max, IntPoint(900, 900));
    EXPECT_DOUBLE_EQ(in[0].area(), 640000);
    // Each side moves in by 600, more than half of the 1000 width, so nothing is left and the
    // result has no polygons at all.
    EXPECT_EQ(sq.offset(-600).size(), 0u);

    // right angles keep sharp mitred corners
    const Polygons out = sq.offset(100);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 4u);
    EXPECT_EQ(BoundingBox(out).min, IntPoint(-100, -100));
    EXPECT_DOUBLE_EQ(out[0].area(), 1200.0 * 1200.0);

    // a hole widens when the set shrinks
    const Polygons ring = squareWithHole(false).offset(-50);
    ASSERT_EQ(ring.size(), 2u);
    // The outline goes from 1000 to 900 wide, while the hole's edges move from 250..750 to
    // 200..800, which is 600 wide.
    EXPECT_DOUBLE_EQ(totalArea(ring), 900.0 * 900.0 - 600.0 * 600.0);

    // an open two-point path grows into a 2*100 wide, square-ended bar
    Polygons line;
    addPolygon(line, {{0, 0}, {1000, 0}});
    const Polygons bar = line.offsetPolyLine(100);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(BoundingBox(bar).min, IntPoint(-100, -100));
    EXPECT_EQ(BoundingBox(bar).max, IntPoint(1100, 100));
    // Both ends are extended by 100 too, hence 1000 + 2 * 100 long. The absolute value keeps the
    // check independent of the direction in which the bar runs.
    EXPECT_DOUBLE_EQ(std::abs(bar[0].area()), 1200.0 * 200.0);
}

// Outline with a hole that holds an island: the two splits order them differently.
TEST(SplitIntoParts, IslandsInHolesComeFirst)
{
    Polygons set = squareWithHole(true);
    // Within a part, polygon 0 is the outline and the holes follow with negative area. The island
    // forms a part of its own, placed ahead of the part whose hole surrounds it.
    const std::vector<engine::PolygonsPart> parts = set.splitIntoParts(false);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].size(), 1u);
    EXPECT_DOUBLE_EQ(parts[0][0].area(), 40000);
    ASSERT_EQ(parts[1].size(), 2u);
    EXPECT_DOUBLE_EQ(parts[1][0].area(), 1e6);
    EXPECT_DOUBLE_EQ(parts[1][1].area(), -250000);
    EXPECT_EQ(set.size(), 3u); // unchanged
    EXPECT_EQ(set[2][0], IntPoint(400, 400));
}

TEST(SplitIntoParts, FillRuleFollowsUnionAll)
{
    // an inner loop running the same way as its outline: even-odd makes it a
    // hole, non-zero fills it
    Polygons set = rect(0, 0, 1000, 1000);
    set.add(rect(250, 250, 750, 750));
    const auto evenOdd = set.splitIntoParts(false);
    ASSERT_EQ(evenOdd.size(), 1u);
    EXPECT_EQ(evenOdd[0].size(), 2u);
    // Both loops run the same way, so the winding number is 2 in the inner square. That is
    // non-zero, hence filled, and the inner loop disappears.
    const auto nonZero = set.splitIntoParts(true);
    ASSERT_EQ(nonZero.size(), 1u);
    EXPECT_EQ(nonZero[0].size(), 1u);

    EXPECT_TRUE(Polygons().splitIntoParts(true).empty());
    Polygons two = rect(0, 0, 10, 10);
    two.add(rect(20, 0, 30, 10));
    EXPECT_EQ(two.splitIntoParts(false).size(), 2u);
}

TEST(SplitIntoPartsView, PartsBeforeTheirIslandsAndSetReordered)
{
    Polygons set = squareWithHole(true);
    // Unlike splitIntoParts, this rearranges the set and returns lists of indices into it. The
    // view refers to that same set, so the set has to outlive it, and reordering the polygons
    // afterwards would make the indices wrong.
    const engine::PartsView view = set.splitIntoPartsView(false);
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0], (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(view[1], (std::vector<uint32_t>{2}));
    ASSERT_EQ(set.size(), 3u);
    EXPECT_DOUBLE_EQ(set[0].area(), 1e6);
    EXPECT_DOUBLE_EQ(set[1].area(), -250000);
    EXPECT_DOUBLE_EQ(set[2].area(), 40000);
    EXPECT_EQ(&view.polygons, &set);

    uint32_t outline = 77;
    EXPECT_EQ(view.getPartContaining(1, &outline), 0u);
    EXPECT_EQ(outline, 0u);
    EXPECT_EQ(view.getPartContaining(2, &outline), 1u);
    EXPECT_EQ(outline, 2u);
    outline = 77;
    // When no part holds the polygon, the output argument is not written, so callers must check
    // the returned index before using it.
    EXPECT_EQ(view.getPartContaining(5, &outline), NO_INDEX);
    EXPECT_EQ(outline, 77u); // untouched
    EXPECT_EQ(view.getPartContaining(0), 0u);

    const engine::PolygonsPart part = view.assemblePartContaining(1, &outline);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(outline, 0u);
    EXPECT_DOUBLE_EQ(part[1].area(), -250000);
    EXPECT_EQ(view.assemblePart(1).size(), 1u);
    // NO_INDEX is accepted and yields an empty part, so the result of a failed search can be
    // passed straight on.
    EXPECT_EQ(view.assemblePart(NO_INDEX).size(), 0u);
    EXPECT_EQ(view.assemblePartContaining(9).size(), 0u);

    // empty parts are skipped by the search
    engine::PartsView handMade(set);
    handMade.push_back({});
    // The outline is whichever index comes first in the part, here 2, and not the lowest one.
    handMade.push_back({2, 1});
    EXPECT_EQ(handMade.getPartContaining(1, &outline), 1u);
    EXPECT_EQ(outline, 2u);
    EXPECT_EQ(handMade.assemblePart(1)[0][0], set[2][0]);
}

TEST(Rotate, EveryPointInPlace)
{
    Polygons set = rect(0, 0, 1000, 1000);
    set.add(rect(-10, -10, 10, 10));
    engine::rotatePolygons(set, RotationMatrix2D(90.0));
    EXPECT_EQ(set[0][1], IntPoint(0, 1000));
    EXPECT_EQ(set[0][2], IntPoint(-999, 1000)); // -999.99999... truncates toward zero
    EXPECT_EQ(set[1][0], IntPoint(10, -10));
}

// Point b is measured against the segment from a to c, and dist is squared. The flag tells where b
// projects: -1 before a, 0 within the segment including its ends, 1 beyond c.
struct SegmentCase {
    IntPoint a, b, c;
    int64_t dist;
    int16_t flag;
};
class SegmentDistance : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentDistance, DistanceAndProjectionSide)
{
    const SegmentCase& k = GetParam();
    // Starts at a value outside -1..1, so the case with a == c can show that the flag was left
    // alone.
    int16_t flag = 42;
    EXPECT_EQ(engine::squaredDistanceToSegment(k.a, k.b, k.c, &flag), k.dist);
    EXPECT_EQ(flag, k.flag);
    EXPECT_EQ(engine::squaredDistanceToSegment(k.a, k.b, k.c), k.dist);
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentDistance,
                         ::testing::Values(SegmentCase{{0, 0}, {5, 5}, {10, 0}, 25, 0},
                                           SegmentCase{{0, 0}, {-3, 4}, {10, 0}, 25, -1},
                                           SegmentCase{{0, 0}, {13, 4}, {10, 0}, 25, 1},
                                           SegmentCase{{0, 0}, {10, 7}, {10, 0}, 49, 0},  // at the far end
                                           SegmentCase{{3, 3}, {9, 9}, {3, 3}, 0, 42}));  // a == c: flag untouched

// Both limits are squared lengths: 100 stands for 10 units.
struct SimplifyCase {
    const char* name;
    std::vector<IntPoint> in;
    int32_t minSegmentSquared, allowedErrorSquared;
    std::vector<IntPoint> out;
};
class Simplify : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(Simplify, TwoPassReduction)
{
    const SimplifyCase& k = GetParam();
    Polygons set;
    PolygonRef poly = set.appendPolygon();
    for (const IntPoint& p : k.in)
        poly.appendPoint(p);
    poly.simplify(k.minSegmentSquared, k.allowedErrorSquared);
    EXPECT_EQ(set.paths()[0], k.out) << k.name;
}

// With a limit of 100, a midpoint 3 off the line (9) goes and one 20 off (400) stays. The ends of
// the list are treated as neighbours, so the first point can go as well. If fewer than three
// points remain, the polygon is emptied.
INSTANTIATE_TEST_SUITE_P(
    Table, Simplify,
    ::testing::Values(
        SimplifyCase{"corner neighbour", {{0, 0}, {5, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 100, 100,
                     {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        SimplifyCase{"plain square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 100, 100,
                     {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        SimplifyCase{"collinear midpoint", {{0, 0}, {500, 3}, {1000, 0}, {1000, 1000}, {0, 1000}}, 100, 100,
                     {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        SimplifyCase{"bump kept", {{0, 0}, {500, 20}, {1000, 0}, {1000, 1000}, {0, 1000}}, 100, 100,
                     {{0, 0}, {500, 20}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        SimplifyCase{"first point on the closing line", {{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
                     100, 100, {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
        SimplifyCase{"triangle losing a short segment", {{0, 0}, {5, 0}, {0, 1000}}, 100, 100, {}},
        SimplifyCase{"triangle losing a flat point", {{0, 0}, {500, 1}, {1000, 0}}, 1, 100, {}},
        // the tip's neighbours are the same point; the tip is farther than the
        // allowed error from both, so it stays
        SimplifyCase{"spike back to its start", {{0, 0}, {1000, 0}, {0, 0}, {0, 1000}}, 1, 100,
                     {{0, 0}, {1000, 0}, {0, 0}, {0, 1000}}},
        SimplifyCase{"two points", {{0, 0}, {1000, 0}}, 1, 1, {}},
        SimplifyCase{"all the same point", {{7, 7}, {7, 7}, {7, 7}, {7, 7}}, 1, 1, {}}));

// The ray runs from p toward positive X; 1 means crossed, -1 not crossed, 0 that p is on the edge.
// Counting only the lower end keeps a vertex on the ray from being counted twice: (10, -10)-(10,
// 0) gives -1 and (10, 0)-(10, 10) gives 1, one crossing in total.
TEST(EdgeRayCrossing, HalfOpenRule)
{
    const IntPoint p(0, 0);
    // upward edge whose lower end is on the ray counts, whose upper end is does not
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(10, 0), IntPoint(10, 10)), 1);
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(10, -10), IntPoint(10, 0)), -1);
    // the same for a downward edge
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(10, 10), IntPoint(10, 0)), 1);
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(10, 0), IntPoint(10, -10)), -1);
    // left of the point: never
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(-10, -10), IntPoint(-10, 10)), -1);
    // on the edge or on its end
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(-10, -10), IntPoint(10, 10)), 0);
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(5, -10), IntPoint(0, 0)), 0);
    // A horizontal edge through p has to be recognised in both directions, although it has no
    // lower end for the half-open rule to work with.
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(-5, 0), IntPoint(5, 0)), 0);
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(5, 0), IntPoint(-5, 0)), 0);
    // horizontal edge on the ray's line, wholly to the right
    EXPECT_EQ(engine::edgeRayCrossing(p, IntPoint(5, 0), IntPoint(10, 0)), -1);
}

} // namespace
