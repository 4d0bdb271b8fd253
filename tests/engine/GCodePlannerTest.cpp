/*
 * Checks how a planner turns travel and extrusion calls into runs of points, each tied to a
 * configuration object, with marks for retraction and for being closed. Most tests build a planner
 * on a fresh GCodeExport, give it moves in order and read the runs back through getPaths. State
 * set before a move, such as the comb boundary, a forced retraction or the seam weights, decides
 * how that move is planned, so the order of calls is part of what is tested. Coordinates count
 * 1000 units to the millimetre, and the constructor's last two numbers are travel speed in mm/s
 * and minimal retraction distance in units.
 */
#include "engine/GCodePlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LayerShapes.h"
#include "engine/ConfigSettings.h"

namespace {

using ClipperLib::IntPoint;
using engine::GCodeExport;
using engine::GCodePathConfig;
using engine::GCodePlanner;
using engine::Polygons;
using namespace layershapes;

using Points = std::vector<IntPoint>;

TEST(GCodePlanner, RunsGroupByConfigurationObject)
{
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    // Both objects hold equal values on purpose. Runs are told apart by the address of the
    // configuration, so a move with sameData must open a run of its own although nothing in the
    // data differs.
    GCodePathConfig fill(50, 400, "FILL"), sameData(50, 400, "FILL");
    planner.addTravel(IntPoint(1000, 0));
    planner.addTravel(IntPoint(2000, 0));
    planner.addExtrusionMove(IntPoint(3000, 0), &fill);
    planner.addExtrusionMove(IntPoint(4000, 0), &fill);
    // Closes the current run, so the move to 5000 starts a third run even though it uses the same
    // fill object. With the travel run before and the sameData run after, that makes four.
    planner.forceNewPathStart();
    planner.addExtrusionMove(IntPoint(5000, 0), &fill);
    planner.addExtrusionMove(IntPoint(6000, 0), &sameData);
    const auto& paths = planner.getPaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].points, Points({{1000, 0}, {2000, 0}}));
    EXPECT_EQ(paths[1].points, Points({{3000, 0}, {4000, 0}}));
    EXPECT_TRUE(paths[1].done);
    EXPECT_EQ(paths[2].config, &fill);
    EXPECT_EQ(paths[3].config, &sameData);
    EXPECT_EQ(planner.lastPosition, IntPoint(6000, 0));
    EXPECT_EQ(planner.previousPosition, IntPoint(5000, 0));
}

// The travel cases in their order: comb-and-retract, forced, combed, always, none.
struct TravelCase {
    const char* name;
    // Planner state set before the tested travel: whether the 100 mm square is the comb boundary,
    // whether combed travels retract too, whether forceRetract was called, and whether long
    // travels retract without being forced.
    bool boundary, combAndRetract, force, always;
    IntPoint target;
    bool retract;
    bool forceLeftSet; // a later long travel without comb-and-retract still retracts
};

class TravelRules : public ::testing::TestWithParam<TravelCase> {};

TEST_P(TravelRules, RetractAsSpecified)
{
    const TravelCase& c = GetParam();
    Polygons square;
    addRect(square, -50000, -50000, 50000, 50000);
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    GCodePathConfig wall(30, 400, "WALL-OUTER");
    if (c.boundary)
        planner.setCombBoundary(&square);
    // Boundary, flags and the forced retraction must be in place before addTravel, since the
    // retraction mark is read from the run straight afterwards.
    planner.combAndRetract = c.combAndRetract;
    planner.setAlwaysRetract(c.always);
    if (c.force)
        planner.forceRetract();
    planner.addTravel(c.target);
    EXPECT_EQ(planner.getPaths().back().retract, c.retract);

    // What is left of forceRetraction shows on the next long travel.
    planner.combAndRetract = false;
    planner.setCombBoundary(&square);
    // The extrusion ends the travel run under test, so the next travel gets its own run and its
    // own mark. It also puts the head at the origin: the 20 mm travel from there lies inside the
    // square and can be combed, so only a forced retraction still pending can make it retract.
    planner.addExtrusionMove(IntPoint(0, 0), &wall);
    planner.addTravel(IntPoint(20000, 0));
    EXPECT_EQ(planner.getPaths().back().retract, c.forceLeftSet);
}

// Retraction under setAlwaysRetract needs more than the minimal distance: 1500 units exactly gives
// none, 5000 does. Combing and retracting ignores the distance, so even 100 units retract, but it
// has no effect without a boundary. It also leaves a forced retraction pending, while a plain
// short travel uses the force up without retracting. The first member becomes part of the test
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TravelRules,
    ::testing::Values(TravelCase{"Plain", false, false, false, false, {5000, 0}, false, false},
                      TravelCase{"AlwaysLong", false, false, false, true, {5000, 0}, true, false},
                      TravelCase{"AlwaysShort", false, false, false, true, {1000, 0}, false, false},
                      TravelCase{"AlwaysExactlyMinimal", false, false, false, true, {1500, 0}, false, false},
                      TravelCase{"CombedBeatsAlways", true, false, false, true, {30000, 20000}, false, false},
                      TravelCase{"CombAndRetractTiny", true, true, false, false, {100, 0}, true, false},
                      TravelCase{"CombAndRetractKeepsForce", true, true, true, false, {100, 0}, true, true},
                      TravelCase{"ForceShortClears", false, false, true, false, {1000, 0}, false, false},
                      TravelCase{"ForceLong", true, false, true, false, {5000, 0}, true, false},
                      TravelCase{"UncombableRetracts", true, false, false, false, {80000, 0}, true, false},
                      TravelCase{"CombAndRetractWithoutBoundary", false, true, false, false, {5000, 0}, false,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GCodePlanner, CombedTravelCarriesTheDetour)
{
    const Polygons boundary = squareWithHole();
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    // This travel is planned before the boundary is set, so it adds its target only. The next one
    // joins the same run, which is why the run begins with this point and ends with four points in
    // total.
    planner.addTravel(IntPoint(5000, 17000));
    planner.setCombBoundary(&boundary);
    planner.addTravel(IntPoint(35000, 17000));
    const auto& travel = planner.getPaths().back();
    EXPECT_FALSE(travel.retract);
    ASSERT_EQ(travel.points.size(), 4u); // start, two hole corners, target
    EXPECT_EQ(travel.points.back(), IntPoint(35000, 17000));
}

// On every synthetic layer: a travel that combing cannot route retracts; one it routes does not.
TEST(GCodePlanner, TravelsAreCombedOrRetracted)
{
    // The shapes live in the list the loop runs over, so the pointer handed to setCombBoundary
    // stays valid for the whole pass.
    for (const Polygons& boundary : {squareWithHole(), islands(), combTeeth(), roundPlate()}) {
        const std::vector<IntPoint> pts = randomInsidePoints(boundary, 60, 3);
        engine::Comb comb(boundary);
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            // The rule tested here concerns travels of at least the minimal distance, so closer
            // pairs are left out.
            if (isShorterThan(pts[k + 1] - pts[k], 1500))
                continue;
            std::vector<IntPoint> route;
            // The comb is asked directly for the expected answer. Its route holds only the points
            // in between, so the run should have the start, the route and the target: a route of
            // two corners gives four points, and a failed one leaves two.
            const bool combed = comb.calc(pts[k], pts[k + 1], route);
            GCodeExport gcode;
            GCodePlanner planner(gcode, 150, 1500);
            planner.addTravel(pts[k]);
            planner.setCombBoundary(&boundary);
            planner.addTravel(pts[k + 1]);
            EXPECT_EQ(planner.getPaths().back().retract, !combed) << k;
            EXPECT_EQ(planner.getPaths().back().points.size(), combed ? route.size() + 2 : 2u) << k;
        }
    }
}

// Infill planned over a comb boundary: every travel of 1.5 mm or more either
// stays inside the boundary or is marked for retraction.
TEST(GCodePlanner, InfillTravelsStayInsideOrRetract)
{
    for (const Polygons& boundary : {squareWithHole(), islands(), combTeeth()}) {
        Polygons lines = infillLines(boundary, 900, 300);
        GCodeExport gcode;
        GCodePlanner planner(gcode, 150, 1500);
        GCodePathConfig fill(50, 400, "FILL");
        planner.setCombBoundary(&boundary);
        planner.addTravel(IntPoint(1000, 1000));
        planner.addPolygonsByOptimizer(lines, &fill);
        int combed = 0, retracted = 0;
        // The first run only supplies the starting position; its own legs are not checked.
        IntPoint from = planner.getPaths()[0].points.back();
        for (size_t k = 1; k < planner.getPaths().size(); ++k) {
            const engine::GCodePath& path = planner.getPaths()[k];
            // Travel runs are recognised by the address of the planner's own travel configuration.
            // The distance is the straight line from the end of the run before to the end of this
            // one, so a detour does not make a short travel count as long.
            if (path.config == &planner.getTravelConfig() && !isShorterThan(path.points.back() - from, 1500)) {
                if (path.retract) {
                    ++retracted;
                } else {
                    ++combed;
                    // A combed run is checked leg by leg, starting at the end of the run before.
                    // Testing only the straight line from start to target would reject valid
                    // detours around a hole.
                    IntPoint legStart = from;
                    for (const IntPoint& p : path.points) {
                        ASSERT_FALSE(crossesBoundary(boundary, legStart, p)) << "run " << k;
                        legStart = p;
                    }
                }
            }
            from = path.points.back();
        }
        // Without a single combed travel the crossing check above would pass with nothing tested.
        EXPECT_GT(combed, 0);
        RecordProperty("retracted", retracted);
    }
}

// A loop is entered by a travel to the chosen vertex and extruded around until it is back there:
// the square from index 2 gives (0,1000), (0,0), (1000,0) and again (1000,1000). Two points make a
// line with no way back, so index 1 travels to (3000,5000) and extrudes once. The runs add up to
// two, two, one and none.
TEST(GCodePlanner, AddPolygonEntersAtTheStartVertex)
{
    Polygons set;
    addRect(set, 0, 0, 1000, 1000);
    addPolygon(set, {{0, 5000}, {3000, 5000}});
    addPolygon(set, {{7000, 7000}});
    set.appendPolygon();
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    GCodePathConfig wall(30, 400, "WALL-OUTER");
    planner.addPolygon(set[0], 2, &wall);
    planner.addPolygon(set[1], 1, &wall);
    planner.addPolygon(set[2], 0, &wall);
    planner.addPolygon(set[3], -1, &wall); // no points: nothing at all
    const auto& paths = planner.getPaths();
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0].points, Points({{1000, 1000}}));
    EXPECT_EQ(paths[1].points, Points({{0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}}));
    EXPECT_EQ(paths[2].points, Points({{3000, 5000}}));
    EXPECT_EQ(paths[3].points, Points({{0, 5000}}));
    EXPECT_EQ(paths[4].points, Points({{7000, 7000}})); // a travel only
    EXPECT_EQ(paths[4].config, &planner.getTravelConfig());
}

TEST(GCodePlanner, AddPolygonsByOptimizerFollowsTheOptimizer)
{
    Polygons lines;
    addPolygon(lines, {{9000, 1000}, {1000, 1000}});
    addPolygon(lines, {{1000, 0}, {9000, 0}});
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    GCodePathConfig fill(50, 400, "FILL");
    // Seen from the origin, the second line begins 1000 units away and the first line's nearer end
    // about 1414, so the second goes first. It ends at (9000,0), 1000 units from the first line's
    // start, which is then drawn in its stored direction.
    planner.addPolygonsByOptimizer(lines, &fill);
    const auto& paths = planner.getPaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].points, Points({{1000, 0}}));
    EXPECT_EQ(paths[1].points, Points({{9000, 0}}));
    EXPECT_EQ(paths[2].points, Points({{9000, 1000}}));
    EXPECT_EQ(paths[3].points, Points({{1000, 1000}}));
}

TEST(GCodePlanner, ExtrudeSpeedFactorNeverBelowOne)
{
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    // Zero and negative percentages are raised to 1, so a speed scaled by the factor is not
    // stopped or reversed by it.
    for (int v : {0, -5}) {
        planner.setExtrudeSpeedFactor(v);
        EXPECT_EQ(planner.getExtrudeSpeedFactor(), 1);
    }
    planner.setExtrudeSpeedFactor(70);
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), 70);
    // The result tells whether the extruder changed: a new planner is already on 0, so asking for
    // 0 gives false and asking for 1 gives true.
    EXPECT_FALSE(planner.setExtruder(0));
    EXPECT_TRUE(planner.setExtruder(1));
    EXPECT_EQ(planner.getExtruder(), 1);
}

TEST(GCodePlanner, MoveInsideCombBoundary)
{
    Polygons square;
    addRect(square, 0, 0, 40000, 40000);
    GCodeExport gcode;
    GCodePlanner planner(gcode, 150, 1500);
    GCodePathConfig wall(30, 400, "WALL-OUTER");
    planner.setCombBoundary(&square);
    planner.addExtrusionMove(IntPoint(20000, 20000), &wall);
    // A position already inside adds no move, so the extrusion remains the only run.
    planner.moveInsideCombBoundary(800);
    EXPECT_EQ(planner.getPaths().size(), 1u); // already inside

    planner.addExtrusionMove(IntPoint(20000, 0), &wall); // on the edge counts as outside
    planner.moveInsideCombBoundary(800);
    ASSERT_EQ(planner.getPaths().size(), 2u);
    EXPECT_EQ(planner.getPaths().back().points.back(), IntPoint(20000, 800)); // the second step finds the same edge
    // The run is closed after the move inwards, so a following travel starts a new run instead of
    // being joined to this one.
    EXPECT_TRUE(planner.getPaths().back().done);
}

// Minimal layer time: one run of extrusion and one of travel, timed by length.
struct SlowDownCase {
    const char* name;
    // Durations at full speed, in seconds, from which the test works out the path lengths. The
    // expected factor is a percentage of the extrusion speed and the expected delay is in seconds.
    double extrudeSeconds, travelSeconds;
    int extrudeSpeed;
    double minTime;
    int minimalFeedrate;
    int expectFactor;
    double expectDelay;
};

class MinimalLayerTime : public ::testing::TestWithParam<SlowDownCase> {};

TEST_P(MinimalLayerTime, SlowsDownAndKeepsTheRestAsDelay)
{
    const SlowDownCase& c = GetParam();
    GCodeExport gcode;
    GCodePlanner planner(gcode, 50, 1500);
    GCodePathConfig fill(c.extrudeSpeed, 400, "FILL");
    // Travel goes along one axis and extrusion along the other, so each length equals its seconds
    // times its speed in mm/s times 1000. One second of travel at 50 mm/s is 50000 units. A speed
    // of 0 is replaced by 1 for the extrusion, or its length would be zero.
    planner.addTravel(IntPoint(int64_t(c.travelSeconds * 50 * 1000), 0));
    planner.addExtrusionMove(
        IntPoint(int64_t(c.travelSeconds * 50 * 1000), int64_t(c.extrudeSeconds * std::max(c.extrudeSpeed, 1) * 1000)),
        &fill);
    planner.forceMinimalLayerTime(c.minTime, c.minimalFeedrate);
    EXPECT_EQ(planner.getExtrudeSpeedFactor(), c.expectFactor);
    EXPECT_NEAR(planner.getSmallLayerDelay(), c.expectDelay, 1e-6);
    EXPECT_TRUE(std::isfinite(planner.getSmallLayerDelay()));
}

// HalfSpeed leaves 5 - 1 = 4 s for 2 s of extrusion, hence 50 percent. FeedrateFloor would drop to
// 7.5 mm/s, so it stops at 10 of 15, stored as 66; extrusion then takes 3 s and 1 s is left as
// delay, worked out from the unrounded ratio. TravelDominated expects 20 rather than 66, which
// matches 0.2 s stretched over a full second instead of the 0.3 s left. In ZeroSpeed the floor
// lies above the extrusion speed, and the factor stays at 100 instead of rising past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinimalLayerTime,
    ::testing::Values(SlowDownCase{"HalfSpeed", 2, 1, 50, 5, 10, 50, 0.0},
                      SlowDownCase{"FeedrateFloor", 2, 1, 15, 5, 10, 66, 1.0},
                      SlowDownCase{"TravelDominated", 0.2, 1.2, 50, 1.5, 0, 20, 0.0},
                      SlowDownCase{"FastEnough", 4, 2, 50, 5, 10, 100, 0.0},
                      // A speed that truncated to 0 is timed at the writer's 1 mm/s floor.
                      SlowDownCase{"ZeroSpeed", 2, 1, 0, 5, 10, 100, 2.0},
                      SlowDownCase{"ZeroSpeedNoFloor", 2, 1, 0, 5, 0, 50, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GCodePlanner, LoopWalksEndOnDegenerateLoops)
{
    Polygons set;
    addPolygon(set, {{500, 500}, {500, 500}, {500, 500}, {500, 500}});
    addRect(set, 0, 0, 10000, 10000);
    GCodeExport gcode;
    GCodePathConfig wall(30, 400, "WALL-OUTER"), pre(30, 400, "PRERETRACT0"), over(30, 400, "OVERMOVE0");

    // Zero-length loop: a plain loop, then no over-move at all.
    GCodePlanner planner(gcode, 150, 1500);
    // Four equal points give a loop whose sides have no length, so a walk that only counts down
    // the distance covered would never finish. The five points expected are one for the travel and
    // four for the loop.
    planner.addPolygonWithPreretractionAndOvermoving(set[0], 1, &wall, &pre, &over, 300, 2000);
    size_t points = 0;
    for (const auto& path : planner.getPaths()) {
        EXPECT_NE(path.config, &over);
        points += path.points.size();
    }
    EXPECT_EQ(points, 5u);

    // Negative lengths are taken as none.
    GCodePlanner negative(gcode, 150, 1500);
    negative.addPolygonWithPreretractionAndOvermoving(set[1], 0, &wall, &pre, &over, -300, -2000);
    ASSERT_EQ(negative.getPaths().size(), 2u);
    EXPECT_EQ(negative.getPaths()[1].points.size(), 4u);

    // The real thing: the last 3 mm with the pre-retraction config, then 25 mm over-move around the corner.
    GCodePlanner loop(gcode, 150, 1500);
    // The loop is split 3000 units before its end, at (0,3000) on the last side, and the rest runs
    // to (0,0) with the pre configuration. The over-move then retraces the loop from its start:
    // 10000 and 10000 along two full sides, and the remaining 5000 ends at (5000,10000).
    loop.addPolygonWithPreretractionAndOvermoving(set[1], 0, &wall, &pre, &over, 3000, 25000);
    const auto& paths = loop.getPaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[1].points, Points({{10000, 0}, {10000, 10000}, {0, 10000}, {0, 3000}}));
    EXPECT_EQ(paths[2].points, Points({{0, 0}}));
    EXPECT_EQ(paths[3].points, Points({{10000, 0}, {10000, 10000}, {5000, 10000}}));
}

// The processor copies the settings' seam weights into the planner; the
// over-move ordering then picks seams by them instead of by the corner score.
TEST(GCodePlanner, OvermovingSeamFollowsTheSettingsSeamWeights)
{
    Polygons shape;
    addPolygon(shape, {{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}});
    struct Case {
        int32_t weights[3];
        IntPoint entry;
    };
    // From (2800,1200) the vertex (3000,1000) is about 283 units away and the inward corner
    // (1000,1000) about 1811. With zero weights the corner wins despite the distance; a third
    // weight of 1 moves the entry to the near vertex.
    for (const Case& c : {Case{{0, 0, 0}, {1000, 1000}}, Case{{0, 0, 1}, {3000, 1000}}}) {
        ConfigSettings settings;
        std::copy(c.weights, c.weights + 3, settings.seamWeights);
        GCodeExport gcode;
        GCodePathConfig wall(30, 400, "WALL-OUTER"), pre(30, 400, "PRERETRACT0"), over(30, 400, "OVERMOVE0");
        GCodePlanner planner(gcode, 150, 1500);
        std::copy(settings.seamWeights, settings.seamWeights + 3, planner.seamWeights);
        // This position is what the seam choice measures from. The travel to the entry joins the
        // same run, so the entry is read as the last point of run 0.
        planner.addTravel(IntPoint(2800, 1200));
        planner.addPolygonsByOptimizerWithPreretractionAndOvermoving(shape, &wall, &pre, &over, 1000, 500);
        const auto& paths = planner.getPaths();
        ASSERT_EQ(paths.size(), 4u);
        EXPECT_EQ(paths[0].points.back(), c.entry) << c.weights[2];
        EXPECT_EQ(paths[2].points.back(), c.entry); // the loop closes at its entry
        EXPECT_EQ(paths[3].config, &over);
    }
}

} // namespace

// A layer's travels found later, on deferring, give the same runs as found
// at once: detours where they were, the same retractions, and the order of
// the layer, which never waits for a detour, unchanged. The boundary of the
// copied kind is gone before the detours are found.
TEST(GCodePlanner, DeferredDetoursMatchImmediateOnes)
{
    // Shared by both plans, so extrusion runs can be compared by configuration address.
    GCodePathConfig fill(50, 400, "FILL"), wall(30, 400, "WALL-OUTER");
    for (const Polygons& boundary : {squareWithHole(), islands(), combTeeth(), roundPlate()}) {
        const std::vector<IntPoint> pts = randomInsidePoints(boundary, 12, 5);
        Polygons lines = infillLines(boundary, 900, 300);
        Polygons loops = boundary;
        auto plan = [&](bool deferred) {
            // Travel runs point at the configuration inside their own planner. On the heap the
            // planner keeps its address when it is returned, so those pointers can still be
            // compared later.
            auto planner = std::make_unique<GCodePlanner>(IntPoint(0, 0), 0, 150, 1500);
            GCodePlanner& p = *planner;
            p.setDeferredCombing(deferred);
            p.setCombBoundary(&boundary);
            p.addTravel(pts[0]);
            p.addTravel(pts[1]); // two travels in one run
            p.addPolygonsByOptimizer(lines, &fill);
            p.combAndRetract = true;
            p.addPolygonsByOptimizer(loops, &wall);
            p.combAndRetract = false;
            p.forceRetract();
            p.addTravel(pts[2]);
            {
                const Polygons gone = boundary;
                p.setCombBoundaryCopy(gone);
            }
            // From here to moveInsideCombBoundary the copied boundary is in force, although its
            // source has already been destroyed.
            p.addTravel(pts[3]);
            p.addExtrusionMove(pts[4], &fill);
            p.addTravel(pts[5]);
            p.addTravel(pts[6]);
            p.moveInsideCombBoundary(800);
            p.setCombBoundary(&boundary);
            p.addTravel(pts[7]);
            // Travels still waiting for their detours must be routed by the boundary that was in
            // force when they were added, not by this null or by a later one.
            p.setCombBoundary(nullptr);
            p.setAlwaysRetract(true);
            p.addTravel(pts[8]);
            const IntPoint ordered = p.lastPosition;
            p.resolveCombing();
            EXPECT_EQ(ordered, p.lastPosition);
            // Detours lengthen the travel time, so layer time can only be judged once they have
            // been found. Done earlier, the deferred plan could end up with another speed factor
            // and delay.
            p.forceMinimalLayerTime(200, 10);
            return planner;
        };
        const auto now = plan(false);
        const auto later = plan(true);
        const auto& a = now->getPaths();
        const auto& b = later->getPaths();
        ASSERT_EQ(a.size(), b.size());
        size_t detours = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(k);
            // Each planner has its own travel configuration, so the addresses differ between the
            // two plans. What must agree is whether a run is travel; only extrusion runs are
            // compared by address.
            EXPECT_EQ(a[k].config == &now->getTravelConfig(), b[k].config == &later->getTravelConfig());
            if (a[k].config != &now->getTravelConfig()) {
                EXPECT_EQ(a[k].config, b[k].config);
            }
            EXPECT_EQ(a[k].retract, b[k].retract);
            EXPECT_EQ(a[k].done, b[k].done);
            EXPECT_EQ(a[k].points, b[k].points);
            if (a[k].config == &now->getTravelConfig())
                detours += a[k].points.size();
        }
        EXPECT_GT(detours, 9u); // some travels were routed around something
        EXPECT_EQ(now->getExtrudeSpeedFactor(), later->getExtrudeSpeedFactor());
        EXPECT_EQ(now->getSmallLayerDelay(), later->getSmallLayerDelay());
    }
}
