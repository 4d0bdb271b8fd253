/*
 * Plans moves into a time estimator and compares the total seconds with worked figures, then
 * checks what reset, clear and setPosition keep or drop. Targets are absolute, so each planned
 * move is measured from the one before it and the estimator's position carries over between calls.
 * The last tests look at the speed profile of each buffered block and at the elapsed-time helper.
 */
#include "engine/TimeEstimate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Pos = TimeEstimateCalculator::Position;

struct Move {
    Pos target;
    double feedrate;
};

// Going straight on costs only cruising time, 4.0156 - 2.0156 = 2.0 s for the second 100 mm at 50
// mm/s, while the right angle adds 0.0084 s for slowing at the corner. A move that changes no axis
// leaves no block.
struct EstimateCase {
    const char* name;
    std::vector<Move> moves;
    double seconds;
    size_t blocks;
};

class WorkedEstimates : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(WorkedEstimates, MatchToATenthOfAMillisecond)
{
    TimeEstimateCalculator est;
    for (const Move& m : GetParam().moves)
        est.plan(m.target, m.feedrate);
    EXPECT_EQ(est.bufferedBlocks().size(), GetParam().blocks);
    const double first = est.calculate();
    EXPECT_NEAR(first, GetParam().seconds, 1e-4);
    // calculate keeps the buffer and is repeatable.
    EXPECT_EQ(est.bufferedBlocks().size(), GetParam().blocks);
    EXPECT_DOUBLE_EQ(est.calculate(), first);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkedEstimates, ::testing::Values(
    EstimateCase{"OneStraightMove", {{Pos(100, 0, 0, 0), 50}}, 2.0156, 1},
    EstimateCase{"TwoCollinearMoves", {{Pos(100, 0, 0, 0), 50}, {Pos(200, 0, 0, 0), 50}}, 4.0156, 2},
    EstimateCase{"RightAngle", {{Pos(100, 0, 0, 0), 50}, {Pos(100, 100, 0, 0), 50}}, 4.0240, 2},
    EstimateCase{"LoneRetraction", {{Pos(0, 0, 0, -4.5), 45}}, 0.1890, 1},
    EstimateCase{"LoneZMove", {{Pos(0, 0, 0.3, 0), 40}}, 0.1071, 1},
    EstimateCase{"NoAxisChange", {{Pos(0, 0, 0, 0), 50}}, 0.0, 0},
    EstimateCase{"Nothing", {}, 0.0, 0}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

TEST(TimeEstimateCalculator, ZeroFeedrateTakesAboutAThousandSeconds)
{
    TimeEstimateCalculator est;
    // 10 mm in about 1000 s means that a zero feedrate is planned at roughly 0.01 mm/s instead of
    // dividing by zero.
    est.plan(Pos(10, 0, 0, 0), 0);
    EXPECT_NEAR(est.calculate(), 1000.0, 1.0);
}

TEST(TimeEstimateCalculator, ResetKeepsPositionAndClearForgetsIt)
{
    TimeEstimateCalculator est;
    est.plan(Pos(100, 0, 0, 0), 50);
    est.reset();
    EXPECT_EQ(est.calculate(), 0.0);
    est.plan(Pos(100, 0, 0, 0), 50); // the last target again: no block
    EXPECT_TRUE(est.bufferedBlocks().empty());
    est.plan(Pos(200, 0, 0, 0), 50); // measured from the last target, starts at the safe speed
    EXPECT_NEAR(est.calculate(), 2.0156, 1e-4);

    est.clear();
    EXPECT_TRUE(est.bufferedBlocks().empty());
    EXPECT_EQ(est.currentPosition()[0], 0.0);
    est.plan(Pos(100, 0, 0, 0), 50);
    EXPECT_NEAR(est.calculate(), 2.0156, 1e-4);

    est.setPosition(Pos(0, 0, 0, 0));
    // Since calculate keeps the buffer, the block planned above would be counted again without
    // this reset.
    est.reset();
    est.plan(Pos(100, 0, 0, 0), 50);
    EXPECT_NEAR(est.calculate(), 2.0156, 1e-4);
}

TEST(TimeEstimateCalculator, LongRunOfMovesStaysFiniteAndAdditive)
{
    // A zig-zag of short moves: the planner passes must keep every profile sane.
    TimeEstimateCalculator est;
    double e = 0;
    for (int i = 1; i <= 200; ++i) {
        e += 0.05;
        est.plan(Pos((i % 2) ? 1.0 : 0.0, i * 0.1, 0.2, e), 60);
    }
    const double t = est.calculate();
    EXPECT_TRUE(std::isfinite(t));
    // The steps after the first are sqrt(1 + 0.01), about 1.005 mm, so the bound is 201 mm at 60
    // mm/s, or 3.35 s.
    EXPECT_GT(t, 200 * 1.005 / 60.0); // never faster than cruising the whole path
    for (const auto& b : est.bufferedBlocks()) {
        EXPECT_GE(b.accel_distance, 0.0);
        EXPECT_LE(b.decel_point, b.distance + 1e-9);
        EXPECT_LE(b.accel_distance, b.decel_point + 1e-12);
    }
}

TEST(TimeKeeper, RestartMeasuresNonNegativeIntervals)
{
    TimeKeeper k;
    // volatile makes the compiler keep the loop, so some work is done before the first restart.
    volatile double sink = 0;
    for (int i = 0; i < 100000; ++i)
        sink = sink + i;
    EXPECT_GE(k.restart(), 0.0);
    EXPECT_GE(k.restart(), 0.0);
}

} // namespace
