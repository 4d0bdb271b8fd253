/*
 * Checks the visit order and entry vertices that PathOrderOptimizer works out for a set of
 * polygons, and the answers of the NearestSites index. Most ordering tests send a set through
 * run() and compare both result lists, element by element, with reference(), which reaches the
 * same order by plain scans; others compare with results written out by hand. Ties count too, so a
 * change to the optimizer's scoring, float rounding or tie rule needs the same change in
 * reference(). The overmoving tests call the optimizer directly, as reference() does not model
 * that walk. Coordinates are whole numbers, 1000 to the millimetre.
 */
#include "engine/PathOrderOptimizer.h"
#include "engine/NearestSites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "LayerShapes.h"

namespace {

using ClipperLib::IntPoint;
using engine::PathOrderOptimizer;
using engine::Polygons;
using namespace layershapes;

// The two lists are indexed differently: startVertex has one entry per polygon, -1 where no vertex
// was chosen, while visitOrder holds polygon indices in the order of the visit and leaves out
// polygons that are not visited.
struct Order {
    std::vector<int> startVertex;
    std::vector<int> visitOrder;
};

Order run(const Polygons& polygons, IntPoint start)
{
    PathOrderOptimizer optimizer(start);
    // Added in set order, so index i in both results means polygons[i].
    for (uint32_t i = 0; i < polygons.size(); ++i)
        optimizer.addPolygon(polygons[i]);
    optimizer.optimize();
    return {optimizer.startVertex, optimizer.visitOrder};
}

// The ordering written plainly: full scans in order with a strict less-than.
Order reference(const Polygons& polys, IntPoint start)
{
    // This is 2^64, the score to beat. A vertex or line end that scores this much or more is never
    // chosen, which leaves -1 as the start vertex of a polygon too far away.
    const float none = 18446744073709551616.0f;
    const uint32_t n = polys.size();
    Order out;
    out.startVertex.assign(n, -1);
    std::vector<bool> picked(n, false);
    std::map<uint32_t, std::vector<uint32_t>> cells;
    // Cells are 20 mm wide, but the division truncates towards zero, so X from -19999 to 19999
    // falls in cell 0. Distinct cells can share a key: (256, 0) and (0, 1) both give 256. The
    // optimizer's grouping must match in both respects, since the cell decides which lines are
    // looked at first.
    auto key = [](const IntPoint& p) { return uint32_t(uint64_t(p.X / 20000) ^ (uint64_t(p.Y / 20000) << 8)); };
    for (uint32_t i = 0; i < n; ++i) {
        const engine::PolygonRef P = polys[i];
        float best = none;
        for (uint32_t k = 0; k < P.size(); ++k) {
            const float s = pointLengthSquaredF(P[k] - start);
            if (s < best) {
                best = s;
                out.startVertex[i] = int(k);
            }
        }
        // Only lines go into the cells. One with both ends in the same cell is listed twice, which
        // is harmless: scoring it again gives equal scores, and the strict less-than ignores them.
        if (P.size() == 2) {
            cells[key(P[0])].push_back(i);
            cells[key(P[1])].push_back(i);
        }
    }
    // p0 is where the last visited polygon was left, m the perpendicular of the last line. With m
    // zero, as here and after a loop or point, direction has no say.
    IntPoint p0 = start, m(0, 0);
    for (uint32_t step = 0; step < n; ++step) {
        int best = -1;
        float bestScore = none;
        auto scoreLine = [&](uint32_t i) {
            const engine::PolygonRef P = polys[i];
            // Squared distance plus a small charge for turning. Both vectors are scaled to 1000,
            // so a line at right angles to the last one adds 1000 * 1000 * 0.0001 = 100, as much
            // as 10 units of distance, and a parallel one adds nothing. The factor is a double, so
            // the sum is rounded to float only once; other types could turn ties around.
            float s = pointLengthSquaredF(P[0] - p0) +
                      float(std::llabs(dotProduct(m, scaledToLength(P[1] - P[0], 1000)))) * 0.0001;
            if (s < bestScore) {
                bestScore = s;
                best = int(i);
                // Written as soon as this end leads, so a line that is beaten later in the scan
                // keeps a provisional vertex. That does no harm: a line is picked only through
                // this function, which then writes the vertex again.
                out.startVertex[i] = 0;
            }
            s = pointLengthSquaredF(P[1] - p0) +
                float(std::llabs(dotProduct(m, scaledToLength(P[0] - P[1], 1000)))) * 0.0001;
            if (s < bestScore) {
                bestScore = s;
                best = int(i);
                out.startVertex[i] = 1;
            }
        };
        const auto cell = cells.find(key(p0));
        if (cell != cells.end())
            for (uint32_t i : cell->second)
                if (!picked[i])
                    scoreLine(i);
        // Reached when the cell offers no unpicked line that scores below the limit. Only here do
        // loops and single points compete, so a line in the current cell goes before a nearer
        // loop.
        if (best < 0) {
            for (uint32_t i = 0; i < n; ++i) {
                if (picked[i] || polys[i].size() == 0)
                    continue;
                if (polys[i].size() == 2) {
                    scoreLine(i);
                } else {
                    // Loops and points are measured at the vertex nearest the overall start, not
                    // the one nearest p0; their final seam is chosen only after the whole order
                    // stands.
                    const float s = pointLengthSquaredF(polys[i][uint32_t(out.startVertex[i])] - p0);
                    if (s < bestScore) {
                        bestScore = s;
                        best = int(i);
                    }
                }
            }
        }
        // Ends the search when all that remains is empty or too far to score; such polygons never
        // enter visitOrder.
        if (best < 0)
            break;
        const engine::PolygonRef P = polys[uint32_t(best)];
        if (P.size() == 2) {
            // A line is left at its other end: entered at 1, it is left at (1 + 1) % 2 = 0.
            const uint32_t s = uint32_t(out.startVertex[best]), e = (s + 1) % 2;
            p0 = P[e];
            m = perpendicularLeft(scaledToLength(P[e] - P[s], 1000));
        } else {
            p0 = P[uint32_t(out.startVertex[best])];
            m = IntPoint(0, 0);
        }
        picked[best] = true;
        out.visitOrder.push_back(best);
    }
    // Second pass: the order is settled, so walk it again from the start and choose each loop's
    // seam from the point where the polygon before it was left. Lines and points keep their
    // vertex.
    p0 = start;
    for (int i : out.visitOrder) {
        const engine::PolygonRef P = polys[uint32_t(i)];
        const uint32_t size = P.size();
        if (size > 2) {
            const bool ccw = P.orientation();
            float bestScore = none;
            for (uint32_t k = 0; k < size; ++k) {
                const IntPoint a = scaledToLength(P[(k + size - 1) % size] - P[k], 2000);
                const IntPoint b = scaledToLength(P[k] - P[(k + 1) % size], 2000);
                // For a counter-clockwise loop, after the sign change below, a straight-through
                // vertex and a right-angled concave corner get -4e6, a right-angled convex one
                // +4e6. In the ConcaveSeam example the concave corner scores 3.28e6 - 4e6 =
                // -0.72e6 and beats the convex one near the start with 0.08e6 + 4e6 = 4.08e6.
                float s = float(dotProduct(a, b) - dotProduct(perpendicularLeft(a), b));
                if (ccw)
                    s = -s;
                const float score = pointLengthSquaredF(P[k] - p0) + s;
                if (score < bestScore) {
                    bestScore = score;
                    out.startVertex[i] = int(k);
                }
            }
            p0 = P[uint32_t(out.startVertex[i])];
        } else {
            // The modulo serves both sizes: a line is left at its other end, a single point at
            // itself, as (0 + 1) % 1 is 0. Empty polygons are not in visitOrder, so size is not
            // zero here.
            p0 = P[(uint32_t(out.startVertex[i]) + 1) % size];
        }
    }
    return out;
}

TEST(PathOrderOptimizer, EmptySetGivesEmptyResults)
{
    const Order o = run(Polygons(), IntPoint(0, 0));
    EXPECT_TRUE(o.startVertex.empty());
    EXPECT_TRUE(o.visitOrder.empty());
}

// One row of the table below. startVertex is given per polygon in the order added, not in the
// order visited, with -1 for an empty polygon.
struct Example {
    const char* name;
    IntPoint start;
    std::vector<std::vector<IntPoint>> polygons;
    std::vector<int> visitOrder;
    std::vector<int> startVertex;
};

class OrderExample : public ::testing::TestWithParam<Example> {};

TEST_P(OrderExample, MatchesTheSpecifiedOrder)
{
    const Example& ex = GetParam();
    Polygons set;
    for (const auto& poly : ex.polygons) {
        // An empty list still appends a polygon, so the indices of those after it stay as written
        // in the row.
        engine::PolygonRef ref = set.appendPolygon();
        for (const IntPoint& p : poly)
            ref.appendPoint(p);
    }
    const Order o = run(set, ex.start);
    EXPECT_EQ(o.visitOrder, ex.visitOrder);
    EXPECT_EQ(o.startVertex, ex.startVertex);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, OrderExample,
    ::testing::Values(
        Example{"TwoLines",
                {0, 0},
                {{{1000, 0}, {9000, 0}}, {{9000, 1000}, {1000, 1000}}},
                {0, 1},
                {0, 0}},
        // After the first line the next comes from the same cell, though a loop is nearer.
        Example{"CellBeforeDistance",
                {0, 0},
                {{{100, 0}, {19000, 0}},
                 {{5000, 15000}, {6000, 15000}},
                 {{21000, 0}, {25000, 0}, {25000, 4000}, {21000, 4000}}},
                {0, 1, 2},
                {0, 1, 3}},
        // An empty polygon is skipped; the line's ends lie in the start point's cell.
        Example{"EmptyPointAndLine", {0, 0}, {{}, {{5, 5}}, {{100, 0}, {200, 0}}}, {2, 1}, {-1, 0, 0}},
        // Equal distances: the line added first wins, whichever it is ...
        Example{"TieToFirstAdded",
                {0, 0},
                {{{3000, 4000}, {3000, 9000}}, {{-4000, -3000}, {-4000, -9000}}},
                {0, 1},
                {0, 0}},
        Example{"TieToFirstAddedSwapped",
                {0, 0},
                {{{-4000, -3000}, {-4000, -9000}}, {{3000, 4000}, {3000, 9000}}},
                {0, 1},
                {0, 0}},
        // ... and end 0 wins within a line.
        Example{"TieToEndZero", {0, 0}, {{{5000, 0}, {-5000, 0}}}, {0}, {0}},
        Example{"NearerEndOne", {0, 0}, {{{5000, 0}, {-4000, 0}}}, {0}, {1}},
        // The concave corner 1.8 mm away beats the convex one 0.28 mm away.
        Example{"ConcaveSeam",
                {2800, 1200},
                {{{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}},
                {0},
                {3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines in dense cells, loops, single points, empty polygons, duplicates and
// exact ties on a 1 mm lattice, compared with the plain scans.
TEST(PathOrderOptimizer, IndexedOrderEqualsPlainScans)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        // Coordinates run from -20 to 60 mm, or for every third seed from -50 to 150 mm, so the
        // same number of polygons fills the 20 mm cells densely or thinly. Negative values reach
        // the cells around zero.
        const int64_t span = seed % 3 == 0 ? 150 : 60; // mm
        std::uniform_int_distribution<int64_t> coord(-span / 3, span);
        // Of the 20 kinds 13 are lines, the only polygons kept in cells. A count of 0 is possible
        // and gives an empty set.
        std::uniform_int_distribution<int> kind(0, 19), count(0, 400);
        Polygons set;
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
            const int what = kind(rng);
            const IntPoint a(coord(rng) * 1000, coord(rng) * 1000);
            if (what < 13) {
                // The second end is 0, 1 or 2 mm higher at an X of its own, so many lines are
                // parallel or nearly so, and now and then one has no length.
                addPolygon(set, {a, IntPoint(coord(rng) * 1000, a.Y + (what % 3) * 1000)});
            } else if (what < 16) {
                const int64_t s = 2000 + (what - 13) * 1500;
                if (what == 15)
                    addRect(set, a.X, a.Y, a.X + s, a.Y + s, true);
                else
                    addCircle(set, a.X, a.Y, double(s), 5 + what);
            } else if (what == 16) {
                addPolygon(set, {a});
            } else if (what == 17) {
                set.appendPolygon();
            } else if (set.size() > 0) {
                set.add(set[uint32_t(k) % set.size()]); // an exact duplicate
            }
        }
        const IntPoint start(coord(rng) * 1000, coord(rng) * 1000);
        const Order got = run(set, start);
        const Order want = reference(set, start);
        ASSERT_EQ(got.visitOrder, want.visitOrder) << "seed " << seed;
        ASSERT_EQ(got.startVertex, want.startVertex) << "seed " << seed;

        // Every polygon with points exactly once; none without.
        std::vector<int> seen(set.size(), 0);
        // Checked apart from reference(), which would hide a polygon lost or visited twice if both
        // sides made the same mistake.
        for (int i : got.visitOrder)
            ++seen[size_t(i)];
        for (uint32_t i = 0; i < set.size(); ++i)
            ASSERT_EQ(seen[i], set[i].size() > 0 ? 1 : 0) << "seed " << seed << " polygon " << i;
    }
}

// A set of one polygon takes a path of its own; it must order as the plain scans do.
TEST(PathOrderOptimizer, SinglePolygonOrdersAsPlainScans)
{
    // From any start used here both ends of the far line are about 2^32 away in X and in Y, so the
    // squared distance is near 2^65, above the 2^64 limit. The expected result is an empty
    // visitOrder and a start vertex of -1.
    const int64_t far = int64_t(1) << 32; // squared distances past the float range
    std::mt19937 rng(7);
    std::uniform_int_distribution<int64_t> coord(-50000, 150000);
    for (int round = 0; round < 400; ++round) {
        const IntPoint a(coord(rng), coord(rng));
        const IntPoint b(coord(rng), coord(rng));
        // Loops are met from close by, where the seam's corner score tells.
        const bool near = round % 8 == 3 || round % 8 == 4;
        const IntPoint start =
            near ? IntPoint(a.X + (round * 37) % 6000, a.Y + (round * 53) % 4000) : IntPoint(coord(rng), coord(rng));
        Polygons set;
        // With 400 rounds each of the eight kinds comes up 50 times, at different places.
        switch (round % 8) {
        case 0: addPolygon(set, {a, b}); break;
        case 1: addPolygon(set, {a, a}); break;                                        // no length
        // Both ends are 500 from the start and score 250000 each, so end 0 has to win.
        case 2: addPolygon(set, {IntPoint(start.X - 500, start.Y), IntPoint(start.X + 500, start.Y)}); break; // a tie
        case 3: addCircle(set, a.X, a.Y, 3000.0 + double(round), 6 + round % 5); break;
        case 4: // corners of every kind, either way round
            // round % 16 is 4 or 12 here, so the two windings take turns and the corner score is
            // tested with both signs.
            if (round % 16 < 8)
                addPolygon(set, {a, IntPoint(a.X + 6000, a.Y), IntPoint(a.X + 6000, a.Y + 500), IntPoint(a.X + 3000, a.Y + 4000)});
            else
                addPolygon(set, {IntPoint(a.X + 3000, a.Y + 4000), IntPoint(a.X + 6000, a.Y + 500), IntPoint(a.X + 6000, a.Y), a});
            break;
        case 5: addPolygon(set, {a}); break;
        case 6: set.appendPolygon(); break;
        default: addPolygon(set, {IntPoint(far, far), IntPoint(-far, far)}); break;   // too far to score
        }
        const Order got = run(set, start);
        const Order want = reference(set, start);
        ASSERT_EQ(got.visitOrder, want.visitOrder) << "round " << round;
        ASSERT_EQ(got.startVertex, want.startVertex) << "round " << round;
    }
}

// make is a plain function pointer, so a row that needs arguments wraps its call in a lambda
// without captures.
struct ShapeLayer {
    const char* name;
    Polygons (*make)();
};

Polygons wallsAndInfill()
{
    // Loops first, then lines, in one set: the search has to change between the cells and the full
    // scan.
    Polygons set = squareWithHole();
    set.add(infillLines(squareWithHole(), 800, 400));
    return set;
}

class OrderOnLayer : public ::testing::TestWithParam<ShapeLayer> {};

// Every polygon with points is visited once, entered at the vertex the plain
// scans choose, from several start points.
TEST_P(OrderOnLayer, VisitsEveryPolygonOnceAtItsSeam)
{
    const Polygons set = GetParam().make();
    for (const IntPoint& start : {IntPoint(0, 0), IntPoint(20000, 20000), IntPoint(-7000, 33000)}) {
        const Order got = run(set, start);
        const Order want = reference(set, start);
        ASSERT_EQ(got.visitOrder, want.visitOrder) << start.X << "," << start.Y;
        ASSERT_EQ(got.startVertex, want.startVertex) << start.X << "," << start.Y;
        std::vector<int> seen(set.size(), 0);
        for (int i : got.visitOrder)
            ++seen[size_t(i)];
        for (uint32_t i = 0; i < set.size(); ++i) {
            // Expects 1 for each index, so a layer added to the table must not contain an empty
            // polygon.
            ASSERT_EQ(seen[i], 1) << "polygon " << i;
            // A start vertex of -1 becomes the largest uint32_t and fails here too.
            ASSERT_LT(uint32_t(got.startVertex[i]), set[i].size()) << "polygon " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, OrderOnLayer,
    ::testing::Values(ShapeLayer{"SquareWithHole", squareWithHole}, ShapeLayer{"Islands", islands},
                      ShapeLayer{"RoundPlate", [] { return roundPlate(); }},
                      ShapeLayer{"Lines", [] { return infillLines(squareWithHole(), 500, 400); }},
                      ShapeLayer{"IslandLines", [] { return infillLines(islands(), 700, 400); }},
                      ShapeLayer{"WallsAndInfill", wallsAndInfill}),
    [](const auto& info) { return std::string(info.param.name); });

// The corner score: straight-through vertices of a counter-clockwise loop are
// preferred seams, concave corners in either orientation.
TEST(PathOrderOptimizer, SeamPrefersConcaveCornersAndStraightSides)
{
    Polygons square;
    addPolygon(square, {{0, 0}, {5000, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
    // Seen from the centre all vertices but the middle one are farther; it scores -4e6.
    EXPECT_EQ(run(square, IntPoint(5000, 5000)).startVertex, std::vector<int>({1}));
    // Reversed (flag false) every vertex scores +4e6, so distance decides: (0, 0) is nearest.
    square[0].reverse();
    // Reversing the five vertices moves (0, 0) from index 0 to index 4. It scores 2e6 + 4e6 = 6e6,
    // while the straight-through vertex (5000, 0), now index 3, gets 17e6 + 4e6 = 21e6.
    EXPECT_EQ(run(square, IntPoint(1000, 1000)).startVertex, std::vector<int>({4}));
}

TEST(PathOrderOptimizer, OvermovingPointWalksAlongTheLoop)
{
    Polygons square;
    addRect(square, 0, 0, 10000, 10000);
    PathOrderOptimizer optimizer(IntPoint(0, 0));
    struct Case {
        int distance;
        IntPoint point, previous;
    };
    // The walk starts at vertex 0 of a loop 40000 long. 15000 covers the first side and half the
    // second; 45000 goes once round and 5000 further; 0 and -7 both stay at the start, with the
    // loop's last vertex as the previous point.
    for (const Case& c : {Case{0, {0, 0}, {0, 10000}}, Case{15000, {10000, 5000}, {10000, 0}},
                          Case{45000, {5000, 0}, {0, 0}}, Case{-7, {0, 0}, {0, 10000}}}) {
        // A value that is no corner of the square, so a call that leaves it unwritten is noticed.
        IntPoint previous(-1, -1);
        EXPECT_EQ(optimizer.getOvermovingPoint(square[0], 0, c.distance, previous), c.point) << c.distance;
        EXPECT_EQ(previous, c.previous) << c.distance;
    }

    // A loop whose points all coincide has no length to walk; the walk must still end.
    Polygons dot;
    addPolygon(dot, {{500, 500}, {500, 500}, {500, 500}});
    IntPoint previous;
    EXPECT_EQ(optimizer.getOvermovingPoint(dot[0], 1, 2000, previous), IntPoint(500, 500));
    EXPECT_EQ(previous, IntPoint(500, 500));
}

TEST(PathOrderOptimizer, OvermovingOrderVisitsEveryPolygonOnce)
{
    Polygons set;
    addRect(set, 0, 0, 10000, 10000);
    addRect(set, 30000, 0, 40000, 10000);
    set.appendPolygon();
    // Without length but not empty, so it still has to be visited, unlike the empty polygon at
    // index 2.
    addPolygon(set, {{500, 500}, {500, 500}, {500, 500}});
    addPolygon(set, {{12000, 0}, {12000, 9000}});
    for (int weights : {0, 1}) {
        PathOrderOptimizer optimizer(IntPoint(0, 0));
        optimizer.seamWeights[0] = optimizer.seamWeights[1] = optimizer.seamWeights[2] = weights * 10;
        for (uint32_t i = 0; i < set.size(); ++i)
            optimizer.addPolygon(set[i]);
        optimizer.optimizeWithovermoving(3000);
        std::vector<int> order = optimizer.visitOrder;
        // Sorted because only completeness is checked: each polygon with points once, index 2
        // absent. The order itself is left open.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, std::vector<int>({0, 1, 3, 4})) << weights;
        EXPECT_EQ(optimizer.startVertex[2], -1);
        for (int i : optimizer.visitOrder)
            EXPECT_LT(uint32_t(optimizer.startVertex[size_t(i)]), set[uint32_t(i)].size());
    }
}

// The site index answers like a scan in order with a strict less-than while
// sites are removed, both before its tree exists and after a query built it:
// lattice points and a fixed extra per site make exact ties.
TEST(NearestSites, AnswersLikeAScanInOrder)
{
    using engine::NearestSites;
    // seed % 4 selects when the tree is built: remainders 1, 2 and 3 pass 0, 3 and 6 to the index,
    // and 0 passes kAlwaysScan.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> count(0, 300), coord(-20, 20), extra(0, 2);
        const int n = count(rng);
        // A shuffled order keeps a site's rank apart from its slot, so an index that broke ties by
        // slot would be caught.
        std::vector<uint32_t> order(size_t(n), 0);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<NearestSites::Site> sites;
        std::vector<float> bonus;
        for (int k = 0; k < n; ++k) {
            sites.push_back({IntPoint(coord(rng) * 1000, coord(rng) * 1000), order[size_t(k)]});
            // The extra is worth 0, 1 or 2 square millimetres, which makes sites at different
            // distances tie: one 1 mm away with 1e6 extra scores 2e6, as does one at (1, 1) mm
            // with none.
            bonus.push_back(float(extra(rng) * 1000000));
        }
        // Built at the first query, after a few scans, or never.
        NearestSites index(sites, seed % 4 == 0 ? NearestSites::kAlwaysScan : seed % 4 * 3 - 3);
        std::vector<bool> alive(size_t(n), true);
        // At most one site is removed per step. The five extra steps also query an index that had
        // no sites from the start, when n is 0.
        for (int step = 0; step < n + 5; ++step) {
            const IntPoint q(coord(rng) * 1000 + 500 * (step % 2), coord(rng) * 1000);
            // The index and the scan below call the same function, so equal scores are equal to
            // the last bit.
            auto score = [&](uint32_t slot) { return pointLengthSquaredF(sites[slot].point - q) + bonus[slot]; };
            // Every seventh step has a limit that can bite, about 7 mm, so the answer may be none
            // although sites are left.
            const float limit = step % 7 == 3 ? 50e6f : 18446744073709551616.0f;
            uint32_t want = NearestSites::kNone;
            float best = limit;
            for (uint32_t slot = 0; slot < uint32_t(n); ++slot) {
                if (!alive[slot])
                    continue;
                const float v = score(slot);
                // Ties go to the lower order, but only against a site already found. The kNone
                // test keeps a score equal to the limit out, such as a site at (5, 5) mm with no
                // extra under the 50e6 limit, and avoids indexing sites with kNone.
                if (v < best || (v == best && want != NearestSites::kNone && sites[slot].order < sites[want].order)) {
                    best = v;
                    want = slot;
                }
            }
            ASSERT_EQ(index.nearest(q, score, limit), want) << "seed " << seed << " step " << step;
            // Every third step leaves the winner in place, so sites remain to the end and queries
            // also run with no removal just before them.
            if (want != NearestSites::kNone && step % 3 != 2) {
                index.remove(want);
                alive[want] = false;
            }
            ASSERT_EQ(index.live(), uint32_t(std::count(alive.begin(), alive.end(), true)));
        }
    }
}

} // namespace
