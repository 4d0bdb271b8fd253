// Area fills: exact line positions on small shapes, line direction over a
// table of angles, the grid/lines choice, concentric rings, the two line
// variants and the guard against a spacing of zero or less.
#include <gtest/gtest.h>

#include "Rects.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "slicer/Infill.h"

using ClipperLib::IntPoint;
using engine::Polygons;
using rects::rect;

namespace {

Polygons square10mm() { return rect(0, 0, 10000, 10000); }

// A line with its ends swapped compares unequal, so expectations built from this type also fix
// which end the fill emits first.
struct Line {
    int64_t x0, y0, x1, y1;
    bool operator==(const Line& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints coordinates
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")";
}

// Flattens a fill result into comparable lines. A polygon without exactly two points is reported
// as a non-fatal failure and skipped, so the returned vector can be shorter than the set and its
// indexes may then no longer match.
std::vector<Line> lines(const Polygons& set)
{
    std::vector<Line> out;
    for (uint32_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].size(), 2u) << "fill line " << i << " is not a two-point polygon";
        if (set[i].size() == 2)
            out.push_back({set[i][0].X, set[i][0].Y, set[i][1].X, set[i][1].Y});
    }
    return out;
}

// Builds expected lines running from y0 to y1, in the order of xs. Vector equality depends on
// order, so callers must list the positions in the order the fill emits them.
std::vector<Line> vertical(int64_t y0, int64_t y1, std::vector<int64_t> xs)
{
    std::vector<Line> out;
    for (int64_t x : xs)
        out.push_back({x, y0, x, y1});
    return out;
}

TEST(LineInfill, TenMillimetreSquareGivesFiveLinesAtOddMillimetres)
{
    Polygons result;
    engine::generateLineInfill(square10mm(), result, 400, 2000, 0, 0);
    // Lines sit half a spacing in and then one spacing apart: 1000, 3000 and so on up to 9000.
    EXPECT_EQ(lines(result), vertical(0, 10000, {1000, 3000, 5000, 7000, 9000}));
}

TEST(LineInfill, OverlapGrowsTheAreaBeforeScanning)
{
    Polygons result;
    engine::generateLineInfill(square10mm(), result, 400, 2000, 15, 0);
    // The overlap is a percentage of the line width: 15% of 400 is 60, so each line grows by 60 at
    // both ends. The X positions stay put, which shows that they do not follow the edge of the
    // grown area.
    EXPECT_EQ(lines(result), vertical(-60, 10060, {1000, 3000, 5000, 7000, 9000}));
}

TEST(LineInfill, ResultsAreAppendedAndNothingEarlierChanges)
{
    // The four-point rectangle stands for earlier content. It also rules out lines() here, which
    // expects two points in each polygon.
    Polygons result = rect(-5, -5, -1, -1);
    engine::generateLineInfill(square10mm(), result, 400, 2000, 0, 0);
    engine::generateLineInfill(square10mm(), result, 400, 2000, 0, 0);
    // One rectangle plus two runs of five lines. Entries 1 to 5 come from the first run and 6 to
    // 10 from the second, so 1 pairs with 6 and 5 with 10.
    ASSERT_EQ(result.size(), 11u);
    EXPECT_EQ(result[0].size(), 4u);
    EXPECT_EQ(result[0][0], IntPoint(-5, -5));
    EXPECT_EQ(result[1][0], result[6][0]);
    EXPECT_EQ(result[5][1], result[10][1]);
}

TEST(LineInfill, HolesAreLeftOpenByTheEvenOddScan)
{
    Polygons area = square10mm();
    Polygons hole = rect(4000, 4000, 6000, 6000);
    hole[0].reverse();
    area.add(hole[0]);
    Polygons result;
    engine::generateLineInfill(area, result, 400, 2000, 0, 0);
    std::vector<Line> expected = vertical(0, 10000, {1000, 3000});
    // Only the scan line at 5000 meets the hole, which spans 4000 to 6000. Its crossings at 0,
    // 4000, 6000 and 10000 pair up into two pieces, emitted in rising Y between the lines at 3000
    // and 7000.
    expected.push_back({5000, 0, 5000, 4000});
    expected.push_back({5000, 6000, 5000, 10000});
    for (const Line& l : vertical(0, 10000, {7000, 9000}))
        expected.push_back(l);
    EXPECT_EQ(lines(result), expected);
}

// Rectangle (1000,0)-(5000,10000): the scan line at x = 1000 runs along the
// left side, which the raft base variant cuts away first.
TEST(LineInfill, VerticalOffsetVariantKeepsLinesOffYParallelSides)
{
    Polygons plain, trimmed;
    engine::generateLineInfill(rect(1000, 0, 5000, 10000), plain, 400, 2000, 0, 0);
    engine::generateLineInfill_vertical_offset(rect(1000, 0, 5000, 10000), trimmed, 400, 2000, 0, 0, 400);
    // A side lying exactly on a scan line counts on the left but not on the right: there is a line
    // at 1000 and none at 5000.
    EXPECT_EQ(lines(plain), vertical(0, 10000, {1000, 3000}));
    EXPECT_EQ(lines(trimmed), vertical(0, 10000, {3000}));

    // Without Y-parallel sides both agree.
    Polygons diamond;
    engine::PolygonRef d = diamond.appendPolygon();
    for (IntPoint p : {IntPoint(5000, 0), IntPoint(10000, 5000), IntPoint(5000, 10000), IntPoint(0, 5000)})
        d.appendPoint(p);
    Polygons a, b;
    engine::generateLineInfill(diamond, a, 400, 2000, 0, 0);
    engine::generateLineInfill_vertical_offset(diamond, b, 400, 2000, 0, 0, 400);
    EXPECT_FALSE(lines(a).empty());
    EXPECT_EQ(lines(a), lines(b));
}

// One outline, the distance it is shrunk by before lines are chosen, and the exact lines expected.
struct OffsetCase {
    const char* name;
    Polygons outline;
    int shift;
    std::vector<Line> expected;
};

class LineInfillOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(LineInfillOffset, LinesComeFromTheShrunkAreaAndReachTheFullBoundary)
{
    const OffsetCase& c = GetParam();
    Polygons result;
    engine::generateLineInfill_offset(c.outline, result, 400, 2000, 0, 0, c.shift);
    EXPECT_EQ(lines(result), c.expected);
}

// The square's lines still span 0 to 10000, not 100 to 9900, although the area was shrunk by 100.
// The strip is 200 wide: a shift of 50 leaves 2950 to 3050, which still holds the scan line at
// 3000, while 150 from each side leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LineInfillOffset,
    ::testing::Values(OffsetCase{"square", square10mm(), 100, vertical(0, 10000, {1000, 3000, 5000, 7000, 9000})},
                      OffsetCase{"stripKept", rect(2900, 0, 3100, 10000), 50, vertical(0, 10000, {3000})},
                      OffsetCase{"stripVanishes", rect(2900, 0, 3100, 10000), 150, {}}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

// Triangle whose tip is crossed by the scan line at x = 9000 over 44 um.
TEST(LineInfill, PiecesShorterThanAFifthOfTheWidthAreDropped)
{
    Polygons triangle;
    engine::PolygonRef t = triangle.appendPolygon();
    for (IntPoint p : {IntPoint(0, -5000), IntPoint(9040, 0), IntPoint(0, 5000)})
        t.appendPoint(p);
    Polygons wide, narrow;
    engine::generateLineInfill(triangle, wide, 400, 2000, 0, 0);  // drops below 80
    engine::generateLineInfill(triangle, narrow, 100, 2000, 0, 0); // drops below 20
    // Lines at 1000, 3000, 5000 and 7000 are long enough for both widths. At 9000 the half height
    // is 5000 * 40 / 9040, about 22, so the piece of about 44 is below 80 but above 20.
    ASSERT_EQ(wide.size(), 4u);
    ASSERT_EQ(narrow.size(), 5u);
    EXPECT_EQ(narrow[4][0].X, 9000);
    EXPECT_LT(narrow[4][1].Y - narrow[4][0].Y, 80);
}

class LineInfillAngle : public ::testing::TestWithParam<double> {};

// Square centred on the origin so every angle covers it the same way.
TEST_P(LineInfillAngle, LinesRunAlongSinCosAndFillTheSquareAtTheSpacing)
{
    const double a = GetParam();
    Polygons result;
    engine::generateLineInfill(rect(-5000, -5000, 5000, 5000), result, 400, 1000, 0, a);
    const double r = a / 180.0 * M_PI;
    // Angle 0 runs along Y and 90 along X, hence sine for X and cosine for Y.
    const double dx = std::sin(r), dy = std::cos(r);
    double total = 0;
    ASSERT_GE(result.size(), 8u);
    for (const Line& l : lines(result)) {
        const double vx = double(l.x1 - l.x0), vy = double(l.y1 - l.y0);
        const double len = std::hypot(vx, vy);
        total += len;
        // Parallel to (sin a, cos a), within the truncation of both ends.
        EXPECT_LT(std::fabs(vx * dy - vy * dx), 3.0) << l;
        for (int64_t c : {l.x0, l.y0, l.x1, l.y1})
            EXPECT_LE(std::llabs(c), 5002) << l;
    }
    // Area / spacing, less the corners a line set leaves at any angle.
    EXPECT_NEAR(total, 100000.0, 8000.0);
}

// 0 and 180, 90 and 270, and 135 and -45 are pairs of opposite directions, so both senses of a
// line are covered.
INSTANTIATE_TEST_SUITE_P(Angles, LineInfillAngle, ::testing::Values(0.0, 30.0, 45.0, 90.0, 135.0, 180.0, 270.0, -45.0));

TEST(LineInfill, NinetyDegreesLaysTheSquaresLinesAlongX)
{
    Polygons result;
    engine::generateLineInfill(square10mm(), result, 400, 2000, 0, 90);
    ASSERT_EQ(result.size(), 5u);
    for (const Line& l : lines(result)) {
        // Rotating and truncating may move an end by a unit, so the checks allow a small slack
        // instead of exact coordinates.
        EXPECT_LE(std::llabs(l.y1 - l.y0), 1) << l;
        EXPECT_GT(std::llabs(l.x1 - l.x0), 9990) << l;
    }
}

// Counts lines whose ends differ by at most 1 in X, which tolerates rounding after a rotation.
int countAlongY(const Polygons& set)
{
    int n = 0;
    for (const Line& l : lines(set))
        n += (std::llabs(l.x1 - l.x0) <= 1) ? 1 : 0;
    return n;
}

TEST(GridInfill, TwoCrossedSetsAtDoubleSpacing)
{
    Polygons result;
    engine::generateGridInfill(square10mm(), result, 400, 2000, 0, 0);
    const std::vector<Line> got = lines(result);
    // At 90 degrees the top side falls on a scan line, as any side does that
    // lies on one from below.
    ASSERT_EQ(got.size(), 5u);
    // The spacing of 2000 is doubled for each direction, so lines fall at 2000 and 6000. The next
    // would be 10000, the right side, which yields no line.
    EXPECT_EQ(got[0], (Line{2000, 0, 2000, 10000}));
    EXPECT_EQ(got[1], (Line{6000, 0, 6000, 10000}));
    EXPECT_EQ(countAlongY(result), 2);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(got[i].y0, got[i].y1) << got[i];
        // The second set comes out from the top down: y is 10000, 6000, then 2000 for i of 2, 3
        // and 4.
        EXPECT_EQ(got[i].y0, 10000 - int64_t(i - 2) * 4000) << got[i];
    }
}

TEST(AutomaticInfill, GridAboveFourWidthsLinesAtOrBelow)
{
    Polygons grid, plainLines;
    // Four widths of 400 make 1600, so 1601 is the smallest spacing that selects the grid.
    engine::generateAutomaticInfill(square10mm(), grid, 400, 1601, 0, 0);
    engine::generateAutomaticInfill(square10mm(), plainLines, 400, 1600, 0, 0);
    Polygons expectGrid, expectLines;
    engine::generateGridInfill(square10mm(), expectGrid, 400, 1601, 0, 0);
    engine::generateLineInfill(square10mm(), expectLines, 400, 1600, 0, 0);
    EXPECT_EQ(lines(grid), lines(expectGrid));
    EXPECT_EQ(lines(plainLines), lines(expectLines));
    // Comparing with the direct calls alone would not show that the two patterns differ. The grid
    // must hold at least one line not along Y, and the plain fill none.
    EXPECT_LT(countAlongY(grid), int(grid.size()));
    EXPECT_EQ(countAlongY(plainLines), int(plainLines.size()));
}

TEST(ConcentricInfill, RingsOfTenSixAndTwoMillimetres)
{
    Polygons result;
    engine::generateConcentricInfill(square10mm(), result, 2000);
    ASSERT_EQ(result.size(), 3u);
    // The first ring is the outline itself and each later one lies 2000 further in. A fourth would
    // need to shrink the 2000 wide ring by 2000 per side, so the count stops at three.
    const int64_t expectedMin[] = {0, 2000, 4000};
    const int64_t expectedMax[] = {10000, 8000, 6000};
    for (uint32_t i = 0; i < 3; ++i) {
        Polygons one;
        one.add(result[i]);
        BoundingBox box(one);
        EXPECT_EQ(box.min, IntPoint(expectedMin[i], expectedMin[i])) << "ring " << i;
        EXPECT_EQ(box.max, IntPoint(expectedMax[i], expectedMax[i])) << "ring " << i;
        EXPECT_EQ(result[i].size(), 4u);
    }
}

// Wraps generators with different parameter lists behind one call, leaving only outline, result
// and spacing to vary.
struct Generator {
    const char* name;
    std::function<void(const Polygons&, Polygons&, int spacing)> run;
};

class NoUsableArea : public ::testing::TestWithParam<Generator> {};

// A line width that truncated to 0 um reaches the skin and raft fills as a
// spacing of 0; it must give nothing rather than divide by zero or loop.
TEST_P(NoUsableArea, SpacingOfZeroOrLessAndEmptyAreasGiveNothing)
{
    const Generator& g = GetParam();
    for (int spacing : {0, -1, -2000}) {
        Polygons result;
        g.run(square10mm(), result, spacing);
        EXPECT_EQ(result.size(), 0u) << "spacing " << spacing;
    }
    Polygons result;
    // The spacing is valid here, so the empty outline alone must account for the empty result.
    g.run(Polygons(), result, 2000);
    EXPECT_EQ(result.size(), 0u) << "empty outline";
}

// With a width of 400, the automatic entry falls on the lines side for spacings of zero or less
// and on the grid side for 2000.
INSTANTIATE_TEST_SUITE_P(
    Generators, NoUsableArea,
    ::testing::Values(
        Generator{"lines", [](const Polygons& o, Polygons& r, int s) { engine::generateLineInfill(o, r, 400, s, 0, 45); }},
        Generator{"grid", [](const Polygons& o, Polygons& r, int s) { engine::generateGridInfill(o, r, 400, s, 0, 45); }},
        Generator{"automatic",
                  [](const Polygons& o, Polygons& r, int s) { engine::generateAutomaticInfill(o, r, 400, s, 0, 45); }},
        Generator{"concentric", [](const Polygons& o, Polygons& r, int s) { engine::generateConcentricInfill(o, r, s); }},
        Generator{"verticalOffset",
                  [](const Polygons& o, Polygons& r, int s) {
                      engine::generateLineInfill_vertical_offset(o, r, 400, s, 0, 0, 400);
                  }},
        Generator{"offset",
                  [](const Polygons& o, Polygons& r, int s) { engine::generateLineInfill_offset(o, r, 400, s, 0, 0, 100); }}),
    [](const ::testing::TestParamInfo<Generator>& info) { return std::string(info.param.name); });

TEST(LineInfill, NegativeOverlapThatShrinksTheAreaAwayGivesNothing)
{
    Polygons result;
    // -50% of 400 moves each side in by 200, more than half of the 300 wide strip.
    engine::generateLineInfill(rect(0, 0, 300, 10000), result, 400, 2000, -50, 0);
    EXPECT_EQ(result.size(), 0u);
}

TEST(CompareInt64, OrdersBySignOfTheDifference)
{
    const int64_t a = 5, b = 7, big = int64_t(1) << 40;
    EXPECT_EQ(engine::compare_int64_t(&a, &b), -1);
    EXPECT_EQ(engine::compare_int64_t(&b, &a), 1);
    EXPECT_EQ(engine::compare_int64_t(&a, &a), 0);
    // The difference does not fit in 32 bits: 2^40 - 5 cut down to an int would be -5 and give the
    // wrong sign.
    EXPECT_EQ(engine::compare_int64_t(&big, &a), 1);
}

} // namespace
