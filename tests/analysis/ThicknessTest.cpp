// Wall thickness of single outlines: the measured numbers, the faults of the
// ray test, and the indexed search against testing every edge in turn.
#include "analysis/ThicknessMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using ClipperLib::IntPoint;

namespace {

// Measures wall thickness on hand-made outlines, with coordinates in thousandths of a millimetre
// and results in millimetres. The outlines go to calcPartThickness(), which fills one list per
// polygon with one value per vertex, measured from the vertex through the material to the wall it
// meets. Fixed cases check known distances, direct calls to projectToSegment() check when a ray
// counts as meeting an edge, and a last test runs large generated outlines through the indexed and
// the plain search and demands identical results.
engine::Polygons outlineOf(std::vector<ClipperLib::Path> paths)
{
    engine::Polygons p;
    for (auto& path : paths)
        p.paths().push_back(path);
    return p;
}

struct ThicknessCase {
    const char* name;
    std::vector<ClipperLib::Path> outline;
    // Index into the outline's paths; in the ring cases 0 is the outer contour and 1 the hole.
    size_t polygon;
    size_t vertex;
    double mm;
};

class PartThickness : public ::testing::TestWithParam<ThicknessCase> {};

TEST_P(PartThickness, MeasuresThroughTheMaterial)
{
    const ThicknessCase& c = GetParam();
    std::vector<std::vector<double>> thick;
    std::vector<std::vector<QVector2D>> normals;
    thickness::calcPartThickness(outlineOf(c.outline), thick, normals);
    // Both indices are checked fatally before use, so a result with too few polygons or vertices
    // fails instead of being read past its end.
    ASSERT_LT(c.polygon, thick.size());
    ASSERT_LT(c.vertex, thick[c.polygon].size());
    EXPECT_NEAR(thick[c.polygon][c.vertex], c.mm, 5e-4) << c.name;
}

const ClipperLib::Path rect10x2 = {{0, 0}, {10000, 0}, {10000, 2000}, {0, 2000}};
const ClipperLib::Path ringOuter = {{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}};
// Listed clockwise while the outer contour runs counterclockwise; the opposite sense marks it as a
// hole and puts the material on its outer side.
const ClipperLib::Path ringHole = {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}};

// A corner is measured along its bisector, so a 2 mm strip gives 2 * 1.4142 = 2.8284 and the
// ring's 1 mm wall gives 1.4142, from either side. A vertex in the middle of a straight edge looks
// squarely across and gives 2.0. At the turn-back vertex (6000, 5000) the edge normals cancel,
// leaving no direction to measure in, and 100000 is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartThickness,
    ::testing::Values(
        ThicknessCase{"rectangle corner 0", {rect10x2}, 0, 0, 2.8284},
        ThicknessCase{"rectangle corner 2", {rect10x2}, 0, 2, 2.8284},
        ThicknessCase{"mid strip", {{{0, 0}, {5000, 0}, {10000, 0}, {10000, 2000}, {0, 2000}}}, 0, 1, 2.0},
        ThicknessCase{"turn back",
                      {{{0, 0}, {10000, 0}, {10000, 2000}, {6000, 2000}, {6000, 5000}, {6000, 2000}, {0, 2000}}},
                      0, 4, 100000.0},
        ThicknessCase{"ring outer corner", {ringOuter, ringHole}, 0, 0, 1.4142},
        ThicknessCase{"ring outer corner 2", {ringOuter, ringHole}, 0, 2, 1.4142},
        ThicknessCase{"ring hole corner", {ringOuter, ringHole}, 1, 0, 1.4142},
        ThicknessCase{"ring hole corner 2", {ringOuter, ringHole}, 1, 2, 1.4142}),
    [](const ::testing::TestParamInfo<ThicknessCase>& info) {
        // Test names may hold only letters, digits and underscores, so "mid strip" becomes
        // "mid_strip". The cast is needed because isalnum() is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(PartThickness, PartsAFractionApartAreNotMeasuredAcross)
{
    // Two 1 mm squares 0.1 mm apart, each its own part.
    const engine::Polygons a = outlineOf({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
    const engine::Polygons b = outlineOf({{{1100, 0}, {2100, 0}, {2100, 1000}, {1100, 1000}}});
    // Each square is passed alone. Its corners must give its own diagonal, 1.4142, and not the 0.1
    // mm gap to the neighbour.
    for (const engine::Polygons* part : {&a, &b}) {
        std::vector<std::vector<double>> thick;
        std::vector<std::vector<QVector2D>> normals;
        thickness::calcPartThickness(*part, thick, normals);
        for (double t : thick[0])
            EXPECT_NEAR(t, 1.4142, 5e-4);
    }
}

TEST(RayAgainstEdge, ParallelEdgeIsNoHit)
{
    // Starts at a value that is not expected back, so the check proves that the call wrote its
    // answer.
    int kind = -1;
    QVector2D hit;
    // The ray runs along x, the edge too: its normal is across the ray.
    thickness::projectToSegment(IntPoint(0, 0), QVector2D(1, 0), IntPoint(1000, 0), IntPoint(2000, 0),
                                QVector2D(0, 1), kind, hit);
    EXPECT_EQ(kind, 0);
}

TEST(RayAgainstEdge, OverflowingDistanceOrHitPointIsNoHit)
{
    int kind = -1;
    QVector2D hit;
    // A denormal denominator: the distance overflows to infinity.
    thickness::projectToSegment(IntPoint(0, 0), QVector2D(1, 0), IntPoint(1000, 5), IntPoint(1000, -5),
                                QVector2D(1e-40f, 1.0f), kind, hit);
    // The distance is about 5 / 1e-40 = 5e40, past the largest float of about 3.4e38.
    EXPECT_EQ(kind, 0);
    // A finite distance whose hit point lies beyond the integer range.
    thickness::projectToSegment(IntPoint(2100000000, 0), QVector2D(1, 0), IntPoint(2200000000LL, -5),
                                IntPoint(2200000000LL, 5), QVector2D(1, 0), kind, hit);
    // The distance is a harmless 100,000,000, but the hit would be at x = 2,200,000,000, above the
    // 32-bit limit of 2,147,483,647.
    EXPECT_EQ(kind, 0);
    // The same edge within range is met inside.
    thickness::projectToSegment(IntPoint(100000000, 0), QVector2D(1, 0), IntPoint(200000000, -5),
                                IntPoint(200000000, 5), QVector2D(1, 0), kind, hit);
    // Same distance as before, now ending at x = 200,000,000. The ray passes at y = 0, between the
    // edge's ends at -5 and 5, which is reported as kind 3.
    EXPECT_EQ(kind, 3);
}

// Noisy rings with holes, stars and combs: shapes whose rays meet many edges
// at close and equal distances.
std::vector<engine::Polygons> shapes()
{
    std::vector<engine::Polygons> out;
    // A fixed seed repeats the same outlines on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937 rng(42);
    const double pi = 3.14159265358979323846;
    for (int s = 0; s < 8; ++s) {
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        const int n = 200 + 300 * s;
        const double R = 5000.0 + 4000.0 * s;
        ClipperLib::Path outer, hole;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * pi * i / n;
            // Noise moves the radius by up to 5 percent, and odd shapes become twelve-pointed
            // stars between 0.7 and 1.3 R. The smallest radius, 0.95 * 0.7 = 0.665 R, stays clear
            // of the hole at 0.4 R.
            const double r = R * (1.0 + 0.05 * noise(rng)) * (s % 2 ? 1.0 + 0.3 * std::sin(12 * a) : 1.0);
            outer.emplace_back(ClipperLib::cInt(100000 + r * std::cos(a)), ClipperLib::cInt(-50000 + r * std::sin(a)));
        }
        // Counts down so that the hole runs against the outer contour.
        for (int i = n / 2 - 1; i >= 0; --i) {
            const double a = 2 * pi * i / (n / 2);
            hole.emplace_back(ClipperLib::cInt(100000 + 0.4 * R * std::cos(a)),
                              ClipperLib::cInt(-50000 + 0.4 * R * std::sin(a)));
        }
        out.push_back(outlineOf({outer, hole}));
    }
    // A comb: teeth exactly as wide as the gaps, so many rays tie.
    ClipperLib::Path comb = {{0, 0}, {40000, 0}};
    // Goes right to left to keep the outline counterclockwise. A step cuts the gap from 2000 * t
    // to 2000 * t + 1000: t = 18 cuts 36000 to 37000, leaving a tooth from 37000 to 38000.
    for (int t = 19; t >= 0; --t) {
        comb.emplace_back(t * 2000 + 1000, 10000);
        comb.emplace_back(t * 2000 + 1000, 2000);
        comb.emplace_back(t * 2000, 2000);
        comb.emplace_back(t * 2000, 10000);
    }
    // The last point, (0, 10000), would send the outline up the left side and straight back down.
    // Without it the path closes from (0, 2000) to (0, 0).
    comb.pop_back();
    out.push_back(outlineOf({comb}));
    return out;
}

TEST(PartThickness, IndexedSearchEqualsEveryEdgeInTurn)
{
    size_t vertices = 0;
    for (const engine::Polygons& outline : shapes()) {
        std::vector<std::vector<double>> plain, indexed;
        std::vector<std::vector<QVector2D>> n1, n2;
        thickness::calcPartThickness(outline, plain, n1, false);
        thickness::calcPartThickness(outline, indexed, n2, true);
        ASSERT_EQ(plain.size(), indexed.size());
        for (size_t q = 0; q < plain.size(); ++q) {
            ASSERT_EQ(plain[q].size(), indexed[q].size());
            // Compares bits, not values within a tolerance: the index may save work but must not
            // change a result, even where several edges are equally near.
            EXPECT_EQ(0, std::memcmp(plain[q].data(), indexed[q].data(), plain[q].size() * sizeof(double)));
            vertices += plain[q].size();
        }
    }
    // Shows that the comparison was not run on next to nothing; the shapes hold 15,081 vertices.
    EXPECT_GT(vertices, 10000u);
}

} // namespace
