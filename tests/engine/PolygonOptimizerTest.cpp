// Outline clean-up: which points go, which stay, and the same result as the
// plain erase-in-place scan on random outlines.
#include "engine/PolygonOptimizer.h"

#include <gtest/gtest.h>
#include <random>

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Polygons;

namespace {

// The scan written the slow, obvious way: erase each dropped point in place.
void referenceOptimize(Path& pts)
{
    if (pts.empty())
        return;
    IntPoint prev = pts.back();
    size_t i = 0;
    while (i < pts.size()) {
        const IntPoint cur = pts[i];
        if (isShorterThan(prev - cur, 10)) {
            pts.erase(pts.begin() + i);
            continue;
        }
        if (isShorterThan(prev - cur, 500)) {
            const IntPoint next = (i + 1 < pts.size()) ? pts[i + 1] : pts[0];
            const IntPoint a = scaledToLength(cur - prev, 10000000);
            const IntPoint b = scaledToLength(cur - next, 10000000);
            if (dotProduct(a, b) < -99999999999999LL) {
                pts.erase(pts.begin() + i);
                continue;
            }
        }
        prev = cur;
        ++i;
    }
}

struct Case {
    const char* name;
    Path in;
    Path out;
};
class OptimizePolygon : public ::testing::TestWithParam<Case> {};

TEST_P(OptimizePolygon, DropsNearAndStraightRunPoints)
{
    Polygons set;
    set.paths().push_back(GetParam().in);
    engine::optimizePolygon(set[0]);
    EXPECT_EQ(set.paths()[0], GetParam().out) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptimizePolygon,
    ::testing::Values(
        Case{"point on a straight run", {{0, 0}, {100, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
             {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        Case{"near corner stays", {{0, 0}, {400, 0}, {400, 1000}, {0, 1000}},
             {{0, 0}, {400, 0}, {400, 1000}, {0, 1000}}},
        Case{"spike tip stays", {{0, 0}, {300, 0}, {0, 1}, {-1000, 1000}},
             {{0, 0}, {300, 0}, {0, 1}, {-1000, 1000}}},
        Case{"5 um neighbour", {{0, 0}, {5, 0}, {1000, 0}, {1000, 1000}}, {{0, 0}, {1000, 0}, {1000, 1000}}},
        Case{"exactly 10 um along an axis", {{0, 0}, {0, 10}, {1000, 0}, {1000, 1000}},
             {{0, 0}, {1000, 0}, {1000, 1000}}},
        // (8, 8) passes the box but not the squared test; the turn keeps it
        Case{"8,8 away at a corner", {{0, 0}, {8, 8}, {1000, 8}, {1000, 1000}},
             {{0, 0}, {8, 8}, {1000, 8}, {1000, 1000}}},
        // (8, 8) on the diagonal run: the straight-run rule removes it
        Case{"8,8 away on a diagonal", {{0, 0}, {8, 8}, {400, 400}, {400, 1000}},
             {{0, 0}, {400, 400}, {400, 1000}}},
        Case{"first point compared with the last", {{3, 0}, {1000, 0}, {1000, 1000}, {0, 0}},
             {{1000, 0}, {1000, 1000}, {0, 0}}},
        Case{"tiny triangle vanishes", {{0, 0}, {5, 0}, {0, 5}}, {}},
        Case{"single point compared with itself", {{7, 7}}, {}},
        Case{"empty stays empty", {}, {}},
        // removed points are not reconsidered: (200,0) is judged against
        // (0,0) and the next point (300,0), not against (1000,0)
        Case{"run of points", {{0, 0}, {200, 0}, {300, 0}, {1000, 0}, {1000, 1000}},
             {{0, 0}, {1000, 0}, {1000, 1000}}},
        // 600 um apart: too far for the straight-run rule
        Case{"far collinear point stays", {{0, 0}, {600, 0}, {1200, 0}, {1200, 1200}},
             {{0, 0}, {600, 0}, {1200, 0}, {1200, 1200}}}));

TEST(OptimizePolygons, DropsPolygonsBelowThreePointsKeepingOrder)
{
    Polygons set;
    set.paths().push_back({{0, 0}, {1000, 0}, {0, 1000}});            // stays with 3
    set.paths().push_back({{0, 0}, {5, 0}, {2000, 0}});               // left with 2
    set.paths().push_back({{0, 0}, {5, 0}, {0, 5}});                  // left with none
    set.paths().push_back({{0, 0}, {100, 0}, {2000, 0}, {0, 2000}});  // loses one, keeps 3
    set.paths().push_back({});                                         // empty
    set.paths().push_back({{5000, 0}, {6000, 0}, {6000, 1000}});      // stays
    engine::optimizePolygons(set);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set.paths()[0], (Path{{0, 0}, {1000, 0}, {0, 1000}}));
    EXPECT_EQ(set.paths()[1], (Path{{0, 0}, {2000, 0}, {0, 2000}}));
    EXPECT_EQ(set.paths()[2], (Path{{5000, 0}, {6000, 0}, {6000, 1000}}));

    Polygons none;
    engine::optimizePolygons(none);
    EXPECT_EQ(none.size(), 0u);
}

// Outlines with dense, noisy and collinear stretches, closed by a jump back.
TEST(OptimizePolygon, SameResultAsEraseInPlace)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> step(-40, 400);
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int round = 0; round < 300; ++round) {
        Path pts;
        IntPoint p(0, 0);
        const int count = 1 + round % 60;
        for (int k = 0; k < count; ++k) {
            switch (kind(rng)) {
            case 0: p = p + IntPoint(step(rng), 0); break;               // along X
            case 1: p = p + IntPoint(step(rng), step(rng)); break;       // oblique
            case 2: p = p + IntPoint(jitter(rng), jitter(rng)); break;   // near duplicate
            default: p = p + IntPoint(0, step(rng)); break;              // along Y
            }
            pts.push_back(p);
        }
        Path expected = pts;
        referenceOptimize(expected);
        Polygons set;
        set.paths().push_back(pts);
        engine::optimizePolygon(set[0]);
        ASSERT_EQ(set.paths()[0], expected) << "round " << round;
    }
}

} // namespace
