// The orientation evaluation on a headless host, and the ranking of its costs.
#include "harness/analysis/AnalysisFixtures.h"
#include "analysis/OrientationRanking.h"
#include "analysis/zoltPrintOptimum.h"
#include "viewer/VboVolume.h"

#include <gtest/gtest.h>

using analysisfixtures::FakeHost;

namespace {

// Runs the orientation evaluation against a fake host instead of a real window and checks what it
// reports, what it costs and what it leaves behind. A test puts a model on the host, calls
// optimize() with the host passed as both of its first two arguments, then reads the host's
// counters and the cost vectors. Snapshots taken before and after show whether the model got its
// pose and flags back. The ranking tests need no host: they follow plain cost vectors through
// normalisation, weighting, evaluation index and rank.
struct Snapshot {
    qglviewer::Vec position;
    qglviewer::Quaternion orientation;
    // Folds the moved, turned and scaled flags into one value, so a snapshot tells that some
    // transform is pending but not which.
    bool flags;
    bool modified;
};

Snapshot snap(zoltVolume& m)
{
    return {m.vbo->getFrame().position(), m.vbo->getFrame().orientation(),
            m.vbo->isTranslated() || m.vbo->isRotated() || m.vbo->isScaled(), m.modified};
}

void expectSame(const Snapshot& a, const Snapshot& b)
{
    EXPECT_NEAR((a.position - b.position).norm(), 0.0, 1e-9);
    // Components are compared one by one, so a quaternion with all signs flipped would fail
    // although it describes the same rotation.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a.orientation[i], b.orientation[i], 1e-12);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.modified, b.modified);
}

fixtures::Mesh tee()
{
    return fixtures::tShape(0, 8000, 12000, 20000, 10000, 14000, 0, 10000);
}

TEST(Evaluation, RefusesWithoutWindowOrSelection)
{
    FakeHost host;
    host.add(tee());
    // The host holds one model, so index 0 is the only valid one: -1 means nothing selected and 1
    // is just past the end. A refusal has to come before progress begins or anything is
    // transferred, hence the two zero counts.
    zoltPrintOptimum optimum;
    EXPECT_FALSE(optimum.optimize(nullptr, nullptr, 0, 45));
    EXPECT_FALSE(optimum.optimize(&host, &host, -1, 45));
    EXPECT_FALSE(optimum.optimize(&host, &host, 1, 45));
    EXPECT_EQ(host.sink.begins, 0);
    EXPECT_EQ(host.transfers, 0);
}

TEST(Evaluation, SixOfSevenAndTheModelEndsAsItWas)
{
    FakeHost host;
    zoltVolume& model = host.add(tee());
    const Snapshot before = snap(model);
    zoltPrintOptimum optimum;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(optimum.optimize(&host, &host, 0, 45));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PRINT OPTIMUM DURATION: "), std::string::npos);
    // Seven steps for six pictures: progress runs from 0 to 6 without gaps or repeats, while
    // thumbnails are made for the six candidates only.
    EXPECT_EQ(host.sink.maximum, 7);
    EXPECT_EQ(host.sink.label, QString("Optimized Print Direction Calculating.."));
    EXPECT_EQ(host.sink.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(host.thumbnails, 6);
    expectSame(snap(model), before);
    EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-5);
    // The T's bar overhangs upright, not upside down.
    EXPECT_GT(optimum.cost_overhangLength[0], 0.0);
    // Exact zero is meant here: with the bar lying on the plate there is no overhang at all, not
    // merely a small one.
    EXPECT_EQ(optimum.cost_overhangLength[1], 0.0);
    EXPECT_GT(optimum.cost_supportFilamentLength[0], optimum.cost_supportFilamentLength[1]);
}

TEST(Evaluation, AngleZeroIsEvaluatedAsOne)
{
    FakeHost host;
    host.add(tee());
    zoltPrintOptimum zero, one;
    ASSERT_TRUE(zero.optimize(&host, &host, 0, 0.0));
    ASSERT_TRUE(one.optimize(&host, &host, 0, 1.0));
    // Whole cost vectors are compared exactly, which works because both runs must go through the
    // same arithmetic once 0 has been replaced by 1.
    EXPECT_EQ(zero.cost_supportFilamentLength, one.cost_supportFilamentLength);
    EXPECT_EQ(zero.cost_overhangLength, one.cost_overhangLength);
}

TEST(Evaluation, CancelAtEveryPollLeavesTheModelAsBefore)
{
    for (int poll = 0; poll < 12; ++poll) {
        FakeHost host;
        zoltVolume& model = host.add(tee());
        // The model starts from a turned pose, so a restore that merely reset the rotation to
        // identity would be caught.
        host.rotateSelected(30, 0, 0, 1);
        host.dropSelectedOnPlatform();
        // Clearing comes after the turn and the drop and before the snapshot. The expected flags
        // are then false, and a flag left set by the cancelled run shows up as a difference.
        model.vbo->clearTransformFlags();
        const Snapshot before = snap(model);
        host.sink.cancelAtPoll = poll;
        zoltPrintOptimum optimum;
        EXPECT_FALSE(optimum.optimize(&host, &host, 0, 45)) << poll;
        expectSame(snap(model), before);
        EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-5);
        // Two polls fall to a candidate, so integer division gives the pictures finished before
        // the cancel: polls 0 and 1 leave none, poll 5 leaves two, poll 11 leaves five.
        EXPECT_EQ(host.thumbnails, poll / 2) << poll;
        EXPECT_EQ(host.sink.ends, 1);
    }
}

TEST(Evaluation, HandEditedSupportSurvivesAndTheNextSliceBuildsNoGrid)
{
    FakeHost host;
    host.add(tee());
    SupportStorage& grid = host.store.support;
    grid.generated = true;
    grid.gridWidth = 2;
    grid.gridHeight = 1;
    // The outer vector has gridWidth * gridHeight = 2 entries, the second without points. The
    // enabled lists mirror that shape entry for entry.
    grid.grid = {{SupportPoint{5000, -1.0, false}}, {}};
    grid.enabled = {{false}, {}}; // a cell the user switched off
    zoltPrintOptimum optimum;
    ASSERT_TRUE(optimum.optimize(&host, &host, 0, 45));
    EXPECT_EQ(grid.gridWidth, 2);
    ASSERT_EQ(grid.grid.size(), 2u);
    EXPECT_EQ(grid.grid[0][0].z, 5000);
    EXPECT_EQ(grid.enabled, (std::vector<std::vector<bool>>{{false}, {}}));
    // The flag is read after the store has refreshed its change state, so support touched by the
    // evaluation would have its chance to show.
    host.store.updateDataChange();
    EXPECT_FALSE(host.store.supportChanged);
}

TEST(Evaluation, FreeStandingFinCountsItsSectionInEveryLayer)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 300, 10000, 5000));
    zoltPrintOptimum optimum;
    // The stages are called one at a time instead of through optimize(), in the order they depend
    // on each other: host and model first, then orienting, slicing and measuring.
    optimum.setMainWindow(&host);
    optimum.setVolume(&model);
    optimum.orienting();
    optimum.slicing();
    size_t cut = 0;
    for (const SliceLayer& layer : model.layers)
        cut += layer.parts.empty() ? 0 : 1;
    // Guards against an empty result, where zero layers would match a thickness cost of zero. With
    // 11 cut layers the expected sum is 11 * 300 * 10000 = 33,000,000.
    ASSERT_GT(cut, 10u);
    EXPECT_NEAR(optimum.calcThickness(), double(cut) * 300.0 * 10000.0, 1.0);
}

TEST(Ranking, AllEqualRankFirstWithEmptyBars)
{
    const std::vector<double> costs(6, 3.0);
    const std::vector<double> n = ranking::calLinearNormalizationInverse(costs);
    // Equal costs have no spread, and the spread is the weight, so the terms vanish whatever the
    // normalised values are.
    const std::vector<double> t = ranking::weightedTerms(n);
    for (double v : t)
        EXPECT_EQ(v, 0.0);
    const std::vector<double> e = ranking::evaluationIndices(t, t, t);
    EXPECT_EQ(ranking::ranks(e), std::vector<int>(6, 1));
}

TEST(Ranking, FiveCheapAndOneDear)
{
    // The cheapest cost maps to 1.1 and the dearest to 0.1, so even the worst candidate keeps a
    // value above zero.
    const std::vector<double> n = ranking::calLinearNormalizationInverse({0, 0, 0, 0, 0, 10});
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(n[i], 1.1, 1e-12);
    EXPECT_NEAR(n[5], 0.1, 1e-12);
    // Population deviation, dividing by 6: the mean is 0.9333, the squares sum to 0.8333, and the
    // root of 0.8333 / 6 is 0.3727. Dividing by 5 would give 0.408.
    EXPECT_NEAR(ranking::getStandardDeviation(n), 0.3727, 5e-5);
}

TEST(Ranking, EqualScoresShareARankAndTheNextSkips)
{
    // Higher scores rank first. Two candidates share rank 1, so 0.3 is third, not second.
    EXPECT_EQ(ranking::ranks({0.5, 0.5, 0.3}), (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(ranking::getStandardDeviation({}), 0.0);
}

TEST(Ranking, OnlySupportDiffersAndCandidateTwoIsCheapest)
{
    const std::vector<double> flat(6, 1.0);
    const std::vector<double> support = {5, 5, 1, 5, 5, 5};
    const std::vector<double> ta = ranking::weightedTerms(ranking::calLinearNormalizationInverse(flat));
    const std::vector<double> tc = ranking::weightedTerms(ranking::calLinearNormalizationInverse(support));
    const std::vector<double> e = ranking::evaluationIndices(ta, ta, tc);
    const double sigma = ranking::getStandardDeviation(ranking::calLinearNormalizationInverse(support));
    // The two flat criteria contribute nothing, leaving a third of the support term: 1.1 * 0.3727
    // / 3 = 0.1367 for candidate 2, against 0.1 * 0.3727 / 3 = 0.0124 for the others.
    EXPECT_NEAR(e[2], 1.1 * sigma / 3, 1e-12);
    const std::vector<int> r = ranking::ranks(e);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(std::count(r.begin(), r.end(), 1), 1);
}

} // namespace
