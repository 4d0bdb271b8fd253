/*
 * Checks that a travel is kept inside a layer's outline: the comb answers true with the points to
 * visit on the way, true with none when the straight line will do, or false when the travel is
 * refused. Fixed shapes with known coordinates come first, then seeded random travels over whole
 * layers whose legs must cross no edge. The remaining tests compare two ways to one answer: edge
 * grid against full scan, a reused comb against a fresh one, and the comb against a plain
 * reference written here. The reference keeps the frame of its last collision test as shared
 * state, so the order of its calls matters.
 */
#include "engine/Comb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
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
    // The travel is about 1414 long, under the 1500 limit, so the hole from 400 to 600 on its
    // diagonal is not even looked at.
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
    // At Y 17000 the straight line runs through the hole, which spans 15000 to 25000 both ways, so
    // a detour is forced.
    const IntPoint start(5000, 17000), end(35000, 17000);
    ASSERT_TRUE(comb.calc(start, end, points));
    // Two hole corners, each moved 200 um diagonally away from the hole.
    ASSERT_EQ(points.size(), 2u);
    const std::vector<IntPoint> corners = {{15000, 15000}, {25000, 15000}, {15000, 25000}, {25000, 25000}};
    for (const IntPoint& p : points) {
        bool nearCorner = false;
        // A diagonal shift of 200 is 200 / sqrt(2) = 141.4 on each axis, cut to 141 in whole
        // units. The sign is left open, so the inside check below is what rules out a shift into
        // the hole.
        for (const IntPoint& c : corners)
            nearCorner |= (std::llabs(p.X - c.X) == 141 && std::llabs(p.Y - c.Y) == 141);
        EXPECT_TRUE(nearCorner) << p.X << "," << p.Y;
        // The double negative passes when inside() returns true.
        EXPECT_FALSE(boundary.inside(p, true) == false);
    }
    // Both on the same side of the hole.
    EXPECT_EQ(points[0].Y, points[1].Y);
    // Walks the route leg by leg. The end is not among the points when it was inside from the
    // start, so the last leg is checked after the loop.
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
    // The start lies 1000 below the edge, within the reach of 2000 for moving an end inside; the
    // 3000 used further down is beyond it, for the start and for the end alike.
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
    // Projecting (7, -100) on the bottom edge gives 7. The clamp to at least 10 raises it to 10,
    // then the clamp to at most l - 10 lowers it to 5, so the upper clamp has to come last.
    addPolygon(tiny, {{0, 0}, {15, 0}, {15, 5000}});
    Comb tinyComb(tiny);
    IntPoint p(7, -100);
    ASSERT_TRUE(tinyComb.moveInside(&p, 0));
    EXPECT_EQ(p, IntPoint(5, 0));

    // 2500 is out of reach, and a failed move must leave the point as it was.
    IntPoint far(20000, -2500);
    EXPECT_FALSE(comb.moveInside(&far, 100));
    EXPECT_EQ(far, IntPoint(20000, -2500));
}

// One travel and the exact points expected for it. The ends lie 1800 or 2000 apart, over the 1500
// limit, as a shorter travel would return before either end is moved.
struct CoincidingCase {
    const char* name;
    IntPoint start, end;
    std::vector<IntPoint> points;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const CoincidingCase& c, std::ostream* os) { *os << c.name; }

class CoincidingMovedEnds : public ::testing::TestWithParam<CoincidingCase> {};

// Ends that stand on one point once moved inside: the travel goes to that
// point once and needs no route.
TEST_P(CoincidingMovedEnds, GoToThePointOnce)
{
    Polygons boundary;
    addRect(boundary, 0, 0, 40000, 40000);
    Comb comb(boundary);
    std::vector<IntPoint> points;
    EXPECT_TRUE(comb.calc(GetParam().start, GetParam().end, points));
    EXPECT_EQ(points, GetParam().points);
}

// Points below the bottom edge at x = 20000 move onto (20000, 100).
INSTANTIATE_TEST_SUITE_P(
    Travels, CoincidingMovedEnds,
    ::testing::Values(CoincidingCase {"BothBelowOneSpot", {20000, -100}, {20000, -1900}, {{20000, 100}}},
                      CoincidingCase {"EndMovedOntoTheStart", {20000, 100}, {20000, -1900}, {{20000, 100}}},
                      CoincidingCase {"StartMovedOntoTheEnd", {20000, -1900}, {20000, 100}, {{20000, 100}}}),
    [](const ::testing::TestParamInfo<CoincidingCase>& info) { return std::string(info.param.name); });

struct LayerCase {
    const char* name;
    // A plain function pointer, so each shape is built when its test runs and not while the tests
    // are being registered.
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
    // Pairs neighbouring points into travels. Writing k + 1 on the left keeps the bound right for
    // an empty list, where size() - 1 would wrap around.
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const IntPoint start = pts[k], end = pts[k + 1];
        // Short travels are accepted without a look at the edges, so they may cross one and would
        // fail the leg check.
        if (isShorterThan(end - start, 1500))
            continue;
        std::vector<IntPoint> route;
        if (comb.calc(start, end, route)) {
            ++routed;
            IntPoint from = start;
            // Both ends are inside, so calc leaves the end off its points; it is added to have the
            // last leg checked as well.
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
    // Without this a comb that refused everything would pass.
    EXPECT_GT(routed, 0);
    // Goes to the test report only; the number of refusals decides nothing.
    RecordProperty("refused", refused);
}

// The round plate needs a lambda because a function pointer cannot carry a default argument.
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
        // The margin of 3000 exceeds the reach of 2000, so the points include some that can be
        // moved inside and some that must be refused.
        std::uniform_int_distribution<int64_t> x(box.min.X - 3000, box.max.X + 3000),
            y(box.min.Y - 3000, box.max.Y + 3000);
        for (int k = 0; k < 400; ++k) {
            const IntPoint a(x(rng), y(rng)), b(x(rng), y(rng));
            std::vector<IntPoint> r1, r2;
            const bool ok1 = indexed.calc(a, b, r1), ok2 = plain.calc(a, b, r2);
            ASSERT_EQ(ok1, ok2) << k;
            // After a refusal the points hold no route, so only the answers are compared.
            if (ok1) {
                ASSERT_EQ(r1, r2) << k;
            }
            ASSERT_EQ(indexed.inside(a), plain.inside(a)) << k;
            ASSERT_EQ(indexed.inside(a), boundary.inside(a, false)) << k;
            // moveInside writes through its pointer, so each comb gets its own copy. The copies
            // are compared after failures too.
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
                // Whole-number halving can put the midpoint of a slanted edge just off that edge,
                // so the result is compared with the polygons' own test rather than expected to be
                // false.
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
    // Corners fall on multiples of 500 from 0 to 8000, and rectangles reach 500 further, to 8500.
    std::uniform_int_distribution<int64_t> coord(0, 16);
    for (int round = 0; round < 60; ++round) {
        Polygons set;
        const int count = 1 + round % 5;
        for (int k = 0; k < count; ++k) {
            const IntPoint a(coord(rng) * 500, coord(rng) * 500), b(coord(rng) * 500, coord(rng) * 500),
                c(coord(rng) * 500, coord(rng) * 500);
            // Rectangles alternate with triangles, and the third shape is a hole. The extra 500
            // keeps a rectangle from collapsing when its two corners coincide; triangles may still
            // be flat.
            if (k % 2 == 0)
                addRect(set, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 500,
                        std::max(a.Y, b.Y) + 500, k % 4 == 2);
            else
                addPolygon(set, {a, b, c});
        }
        Comb comb(set, Comb::Index::Always);
        // The step of 125 is a quarter of the lattice, so samples land on the vertices as well as
        // between them, with 250 to spare around the shapes.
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
            // Lives through all 300 rounds below, while its counterpart is rebuilt in each.
            Comb reused(boundary, index);
            const BoundingBox box(boundary);
            std::mt19937 rng(5);
            std::uniform_int_distribution<int64_t> x(box.min.X - 3000, box.max.X + 3000),
                y(box.min.Y - 3000, box.max.Y + 3000);
            // Must not be empty, since the picks below take an index modulo its size.
            const std::vector<IntPoint> inside = randomInsidePoints(boundary, 60, 3);
            for (int k = 0; k < 300; ++k) {
                // Mostly travels between inside points, which detour; some from anywhere.
                const bool free = k % 3 == 0;
                const IntPoint a = free ? IntPoint(x(rng), y(rng)) : inside[size_t(k) % inside.size()];
                // The stride of 7 varies the pairs: k = 1 goes from point 1 to point 8. With 60
                // points the two indices differ by 6k + 1, which is no multiple of 60, so both
                // ends never use the same entry.
                const IntPoint b = free ? IntPoint(x(rng), y(rng)) : inside[size_t(k * 7 + 1) % inside.size()];
                Comb fresh(boundary, index);
                std::vector<IntPoint> r1, r2;
                const bool ok1 = reused.calc(a, b, r1), ok2 = fresh.calc(a, b, r2);
                ASSERT_EQ(ok1, ok2) << k;
                if (ok1) {
                    ASSERT_EQ(r1, r2) << k;
                }
                // These questions also fall between the travels, so state they left behind in the
                // reused comb would show in a later round.
                IntPoint m1 = a, m2 = a;
                ASSERT_EQ(reused.moveInside(&m1, 100), fresh.moveInside(&m2, 100)) << k;
                ASSERT_EQ(m1, m2) << k;
                ASSERT_EQ(reused.inside(b), fresh.inside(b)) << k;
            }
        }
    }
}

// Combing written plainly: every question scans all edges in boundary order
// with strict comparisons, the first edge or polygon winning a tie.
class PlainComb {
public:
    // Keeps a reference, so the boundary must outlive this object and keep its number of polygons,
    // as the four lists are sized once. The reference is declared before them and is therefore set
    // before its size is read.
    explicit PlainComb(const Polygons& boundary)
        : b(boundary), minX(b.size()), maxX(b.size()), minI(b.size()), maxI(b.size())
    {
    }

    // Finds the nearest foot point over all edges and steps `distance` to the left of that edge,
    // which is inward for an outline running counter-clockwise. Returns false and leaves *p alone
    // when no edge is near enough.
    bool moveInside(IntPoint* p, int32_t distance) const
    {
        // The square of 2000. The comparison is strict, so a foot point exactly 2000 away is not
        // accepted.
        int64_t best = 4000000;
        IntPoint candidate = *p;
        for (uint32_t k = 0; k < b.size(); ++k) {
            const engine::PolygonRef poly = b[k];
            if (poly.size() == 0)
                continue;
            // Starting at the last vertex makes the closing edge the first one examined, which
            // decides ties.
            IntPoint a = poly[poly.size() - 1];
            for (uint32_t i = 0; i < poly.size(); ++i) {
                const IntPoint q1 = poly[i];
                const IntPoint d = q1 - a;
                const int64_t l = pointLength(d);
                // An edge without length has no direction and would divide by zero.
                if (l != 0) {
                    // The distance of the foot point along the edge, kept 10 away from both
                    // corners.
                    int64_t t = dotProduct(d, *p - a) / l;
                    if (t < 10)
                        t = 10;
                    if (t > l - 10)
                        t = l - 10;
                    // Multiplies before dividing; t / l on its own would be cut to zero in whole
                    // numbers.
                    const IntPoint q = a + (d * int32_t(t)) / int32_t(l);
                    if (pointLengthSquared(q - *p) < best) {
                        best = pointLengthSquared(q - *p);
                        candidate = q + perpendicularLeft(scaledToLength(d, distance));
                    }
                }
                a = q1;
            }
        }
        if (best >= 4000000)
            return false;
        *p = candidate;
        return true;
    }

    // No answer when both ends stand on one point once moved inside: there
    // is no direction to scan along (CoincidingMovedEnds states those).
    std::optional<bool> calc(IntPoint start, IntPoint end, std::vector<IntPoint>& out)
    {
        // Comes before the inside tests, so a short travel is accepted even with its ends outside.
        if (isShorterThan(end - start, 1500))
            return true;
        bool addEnd = false;
        if (!b.inside(start, false)) {
            if (!moveInside(&start, 100))
                return false;
            // Stays in `out` even if the end is refused next, so the points mean something only
            // when the answer is true.
            out.push_back(start);
        }
        if (!b.inside(end, false)) {
            if (!moveInside(&end, 100))
                return false;
            // The moved end has to come after the corners, so it is only noted here.
            addEnd = true;
        }
        if (start == end)
            return std::nullopt;
        // The collision test stands first so that it always runs: it sets the rotated frame that
        // minmax() and the route below rely on.
        if (!collision(start, end) && !addEnd && out.empty())
            return true;
        minmax();
        std::vector<IntPoint> w;
        int64_t x = rs.X;
        // Takes polygons in the order the line meets them. After one is rounded, x jumps to its
        // last crossing, so a polygon first met before that is passed over: after crossings 100 to
        // 900, one starting at 500 is skipped. x grows each time, which ends the loop.
        for (;;) {
            uint32_t n = 0xFFFFFFFFu;
            int64_t least = kNone;
            for (uint32_t k = 0; k < b.size(); ++k)
                if (minX[k] > x && minX[k] < least) {
                    least = minX[k];
                    n = k;
                }
            if (n == 0xFFFFFFFFu)
                break;
            const uint32_t s = b[n].size();
            // A point on the travel line itself, 200 before the first crossing, turned back into
            // layer coordinates.
            w.push_back(rot.rotateBack(IntPoint(minX[n] - 200, rs.Y)));
            // Counts the corners in each direction round the polygon; adding s keeps the unsigned
            // difference from wrapping. With s = 4, minI = 0 and maxI = 2 both counts are 2, and
            // the tie goes backward.
            const uint32_t f = (minI[n] - maxI[n] + s) % s, r = (maxI[n] - minI[n] + s) % s;
            if (f > r) {
                // An index names the vertex where the crossed edge ends. Going forward, the walk
                // starts at that vertex and stops before maxI, whose vertex lies beyond the exit.
                for (uint32_t i = minI[n]; i != maxI[n]; i = (i + 1) % s)
                    w.push_back(offsetPoint(n, i));
            } else {
                // Going backward, the walk begins at the start of the entry edge, so both indices
                // step back by one. In the example they become 3 and 1, and corners 3 and 2 are
                // visited. If one edge holds both crossings, no corner is added.
                minI[n] = (minI[n] + s - 1) % s;
                maxI[n] = (maxI[n] + s - 1) % s;
                for (uint32_t i = minI[n]; i != maxI[n]; i = (i + s - 1) % s)
                    w.push_back(offsetPoint(n, i));
            }
            w.push_back(rot.rotateBack(IntPoint(maxX[n] + 200, rs.Y)));
            x = maxX[n];
        }
        w.push_back(end);
        // From here on the collision tests replace the rotated frame, so every rotateBack() has to
        // be done by now.
        IntPoint anchor = start;
        for (size_t i = 1; i < w.size(); ++i) {
            // Keeps a corner only where the straight line from the anchor is blocked; the
            // candidate before it becomes the new anchor. If that one cannot be reached either,
            // the travel is refused.
            if (collision(anchor, w[i])) {
                if (collision(anchor, w[i - 1]))
                    return false;
                anchor = w[i - 1];
                out.push_back(anchor);
            }
        }
        if (addEnd)
            out.push_back(end);
        return true;
    }

private:
    // Marks a polygon without crossings. The search for the next polygon uses strict comparisons,
    // so such a polygon is not chosen.
    static constexpr int64_t kNone = std::numeric_limits<int64_t>::max();

    // Calls f with the polygon, the end vertex of the edge and the crossing's X, for edges that
    // cross the line Y = rs.Y in the frame of the last collision().
    template <class F>
    void crossings(F f) const
    {
        for (uint32_t n = 0; n < b.size(); ++n) {
            const engine::PolygonRef poly = b[n];
            if (poly.size() == 0)
                continue;
            IntPoint q0 = rot.rotate(poly[poly.size() - 1]);
            for (uint32_t i = 0; i < poly.size(); ++i) {
                const IntPoint q1 = rot.rotate(poly[i]);
                // Both ends must lie strictly on opposite sides, so the division below cannot be
                // by zero and an edge that merely touches the line does not count. From (0, -10)
                // to (100, 30) with the line at 0, X is 0 + 100 * 10 / 40 = 25.
                if ((q0.Y > rs.Y && rs.Y > q1.Y) || (q1.Y > rs.Y && rs.Y > q0.Y))
                    f(n, i, q0.X + (q1.X - q0.X) * (rs.Y - q0.Y) / (q1.Y - q0.Y));
                q0 = q1;
            }
        }
    }
    // Turns the plane so that the travel runs along increasing X, then looks for a crossing
    // strictly between its ends. Leaves rot, rs and re set for minmax() and the route.
    bool collision(const IntPoint& s, const IntPoint& e)
    {
        // Equal points give no direction to rotate by; the frame of the previous call then stays
        // in place.
        if (s == e)
            return false;
        rot = RotationMatrix2D(e - s);
        rs = rot.rotate(s);
        re = rot.rotate(e);
        bool hit = false;
        crossings([&](uint32_t, uint32_t, int64_t x) { hit |= rs.X < x && x < re.X; });
        return hit;
    }
    // Records the first and last crossing of each polygon along the travel. Needs the frame from a
    // collision() on the same start and end.
    void minmax()
    {
        std::fill(minX.begin(), minX.end(), kNone);
        std::fill(maxX.begin(), maxX.end(), std::numeric_limits<int64_t>::min());
        crossings([&](uint32_t n, uint32_t i, int64_t x) {
            // Crossings exactly at an end are kept here, unlike in collision().
            if (x < rs.X || x > re.X)
                return;
            if (x < minX[n]) {
                minX[n] = x;
                minI[n] = i;
            }
            // Not an else branch: a polygon's first crossing is both its least and its greatest so
            // far.
            if (x > maxX[n]) {
                maxX[n] = x;
                maxI[n] = i;
            }
        });
    }
    // Moves a corner 200 along the sum of its two edges' left normals. Both are scaled to 1000
    // first, so a long edge does not outweigh a short one: (-1000, 0) and (0, -1000) add up to a
    // diagonal, giving about (-141, -141).
    IntPoint offsetPoint(uint32_t n, uint32_t i) const
    {
        const engine::PolygonRef poly = b[n];
        const uint32_t s = poly.size();
        const IntPoint& cur = poly[i];
        const IntPoint a = perpendicularLeft(scaledToLength(cur - poly[(i + s - 1) % s], 1000));
        const IntPoint c = perpendicularLeft(scaledToLength(poly[(i + 1) % s] - cur, 1000));
        return cur + scaledToLength(a + c, 200);
    }

    const Polygons& b;
    std::vector<int64_t> minX, maxX;
    std::vector<uint32_t> minI, maxI;
    // The frame of the last collision(): its rotation and the two rotated ends.
    RotationMatrix2D rot;
    IntPoint rs, re;
};

// Holes on a 500 um lattice, some overlapping, and self-crossing bow ties
// whose two crossing edges meet a travel along a lattice line at one X.
Polygons latticeShapes(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> coord(1, 22);
    Polygons set;
    addRect(set, 0, 0, 13000, 13000);
    const int count = 3 + int(seed % 6);
    for (int k = 0; k < count; ++k) {
        // Positions reach 11000 and sizes 4000, so shapes can stick out past the 13000 square.
        // Half of s is a multiple of 500, which keeps the middle of a bow tie on the lattice.
        const int64_t x = coord(rng) * 500, y = coord(rng) * 500, s = 1000 * (1 + coord(rng) % 4);
        if (k % 3 == 0)
            addPolygon(set, {IntPoint(x, y), IntPoint(x + s, y + s), IntPoint(x + s, y), IntPoint(x, y + s)});
        else if (k % 3 == 1)
            addRect(set, x, y, x + s, y + s, true);
        else
            addCircle(set, x + s / 2, y + s / 2, double(s / 2), 4 + k, true);
    }
    return set;
}

// Travels and foot points on a lattice that the shapes share make exact
// ties in crossings and distances; the fast paths must break them as the
// plain scans do.
TEST(Comb, AnswersEqualThePlainRule)
{
    struct Case {
        const char* name;
        Polygons boundary;
        int64_t step; // lattice of the travel ends, 0 for free coordinates
    };
    std::vector<Case> cases = {{"RoundPlate", roundPlate(60), 0}, {"Teeth", combTeeth(), 0},
                               {"Islands", islands(), 0},       {"SquareWithHole", squareWithHole(), 500}};
    // Every third seed uses free coordinates, so lattice shapes also meet travels off the lattice.
    for (unsigned seed = 1; seed <= 12; ++seed)
        cases.push_back({"Lattice", latticeShapes(seed), seed % 3 ? 500 : 0});
    for (const Case& c : cases) {
        const BoundingBox box(c.boundary);
        std::mt19937 rng(17);
        std::uniform_int_distribution<int64_t> x(box.min.X - 2500, box.max.X + 2500),
            y(box.min.Y - 2500, box.max.Y + 2500);
        int along = 0; // on lattices, many travels run along a row or column
        IntPoint last;
        // On a lattice, every second point takes its Y or X, in turn, from the point before it. As
        // picks are made in pairs, a is free and b lies level with it or straight above or below.
        auto pick = [&] {
            IntPoint p(x(rng), y(rng));
            if (c.step > 0) {
                p = IntPoint(p.X / c.step * c.step, p.Y / c.step * c.step);
                if (along % 2 == 1)
                    p = along % 4 == 1 ? IntPoint(p.X, last.Y) : IntPoint(last.X, p.Y);
                ++along;
            }
            last = p;
            return p;
        };
        PlainComb plain(c.boundary);
        for (Comb::Index index : {Comb::Index::Always, Comb::Index::Never}) {
            Comb comb(c.boundary, index);
            for (int k = 0; k < 600; ++k) {
                // The declarations run from left to right, so a is picked before b, as the pairing
                // in pick() requires.
                const IntPoint a = pick(), b = pick();
                std::vector<IntPoint> got, want;
                const bool ok = comb.calc(a, b, got);
                const std::optional<bool> plainOk = plain.calc(a, b, want);
                // Without an answer from the plain rule there is nothing to compare for this
                // travel, but its start still goes through the moveInside check.
                if (plainOk) {
                    ASSERT_EQ(ok, *plainOk) << c.name << " travel " << k;
                    if (ok) {
                        ASSERT_EQ(got, want) << c.name << " travel " << k;
                    }
                }
                IntPoint m1 = a, m2 = a;
                ASSERT_EQ(comb.moveInside(&m1, 100), plain.moveInside(&m2, 100)) << c.name << " point " << k;
                ASSERT_EQ(m1, m2) << c.name << " point " << k;
            }
        }
    }
}

} // namespace
