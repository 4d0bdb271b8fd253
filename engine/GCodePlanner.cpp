/*
 * Collects the moves of one layer as runs of points, with nothing written here. Each added travel
 * or extrusion goes to the newest run if its configuration matches, otherwise to a new one, and
 * moves lastPosition, from which the next travel, detour or path order starts. Loops are built
 * from these two moves. Travels noted while combing is deferred get their detours in
 * resolveCombing, which has to come before forceMinimalLayerTime, as that measures the points of
 * the finished runs.
 */
#include "engine/GCodePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/PathOrderOptimizer.h"

namespace engine {

using ClipperLib::IntPoint;

namespace {
// Single-precision point on the edge a-b at fraction t, truncated.
IntPoint pointOnEdge(const IntPoint& a, const IntPoint& b, float t)
{
    return IntPoint(ClipperLib::cInt((1 - t) * a.X + t * b.X), ClipperLib::cInt((1 - t) * a.Y + t * b.Y));
}
} // namespace

GCodePlanner::GCodePlanner(GCodeExport& gcode, int travelSpeed, int retractionMinimalDistance)
    : GCodePlanner(gcode.getPositionXY(), gcode.getExtruderNr(), travelSpeed, retractionMinimalDistance)
{
    this->gcode = &gcode;
}

// The travel configuration has line width 0, which is how forceMinimalLayerTime tells travel time
// from extrusion time.
GCodePlanner::GCodePlanner(IntPoint start, int extruder, int travelSpeed, int retractionMinimalDistance)
    : previousPosition(start),
      lastPosition(start),
      gcode(nullptr),
      startPosition(start),
      travelConfig(travelSpeed, 0, "travel"),
      currentExtruder(extruder),
      retractionMinimalDistance(retractionMinimalDistance)
{
}

GCodePlanner::~GCodePlanner() = default;

// Configurations are compared by address, so two with equal values still make separate runs. The
// returned pointer is good only until another run is opened, since the vector may then move its
// elements.
GCodePath* GCodePlanner::getLatestPathWithConfig(GCodePathConfig* config)
{
    if (!paths.empty() && paths.back().config == config && !paths.back().done)
        return &paths.back();
    paths.emplace_back();
    GCodePath& path = paths.back();
    path.config = config;
    path.extruder = currentExtruder;
    return &path;
}

void GCodePlanner::forceNewPathStart()
{
    if (!paths.empty())
        paths.back().done = true;
}

bool GCodePlanner::setExtruder(int e)
{
    if (e == currentExtruder)
        return false;
    currentExtruder = e;
    return true;
}

void GCodePlanner::setCombBoundary(const Polygons* boundary)
{
    // Only the last deferred travel needs checking: travels are noted with the comb current at the
    // time, so if any uses this one, the last does. The comb must then outlive its replacement,
    // because the travel holds a bare pointer to it.
    if (comb && !deferred.empty() && deferred.back().comb == comb.get())
        heldCombs.push_back(std::move(comb));
    comb.reset();
    if (boundary)
        comb = std::make_unique<Comb>(*boundary);
    else if (deferred.empty())
        heldBoundaries.clear(); // no comb refers to them any more
}

void GCodePlanner::setCombBoundaryCopy(const Polygons& boundary)
{
    // Held by pointer so that the copy's address, which the comb refers to, stays the same when
    // this list grows.
    heldBoundaries.push_back(std::make_unique<Polygons>(boundary));
    setCombBoundary(heldBoundaries.back().get());
}

bool GCodePlanner::longEnoughToRetract(const IntPoint& p) const
{
    return !isShorterThan(lastPosition - p, retractionMinimalDistance);
}

// Plans one travel, choosing between detour and retraction. With a comb, a travel that finds a
// route is not retracted unless combAndRetract or a forced retraction asks for it. The retract
// flag belongs to the whole run and is never cleared here, so one travel that sets it does so for
// every travel joined to that run.
void GCodePlanner::addTravel(IntPoint p)
{
    GCodePath* path = getLatestPathWithConfig(&travelConfig);
    std::vector<IntPoint>& route = combRoute;
    route.clear();
    const auto defer = [&](bool retractWithoutRoute) {
        // The run is stored by index because later runs may move the vector. The place is taken
        // before p is appended, so the detour ends up just ahead of p.
        deferred.push_back({size_t(path - paths.data()), path->points.size(), lastPosition, p, comb.get(),
                            retractWithoutRoute});
    };
    if (combAndRetract && comb && deferCombing) {
        defer(false);
        path->retract = true;
    } else if (comb && deferCombing && !forceRetraction) {
        defer(true);
    } else if (combAndRetract && comb) {
        if (comb->calc(lastPosition, p, route))
            path->points.insert(path->points.end(), route.begin(), route.end());
        path->retract = true;
    } else if (forceRetraction) {
        if (longEnoughToRetract(p))
            path->retract = true;
        // The request is used up even when the travel was too short to retract.
        forceRetraction = false;
    } else if (comb) {
        if (comb->calc(lastPosition, p, route))
            path->points.insert(path->points.end(), route.begin(), route.end());
        else if (longEnoughToRetract(p))
            path->retract = true;
    } else if (alwaysRetract) {
        if (longEnoughToRetract(p))
            path->retract = true;
    }
    path->points.push_back(p);
    previousPosition = lastPosition;
    lastPosition = p;
}

void GCodePlanner::resolveCombing()
{
    // In the order they were planned; each detour moves the later places of its path along.
    std::vector<IntPoint>& route = combRoute;
    // Points inserted for one travel push back the later places in the same run. With travels
    // noted at places 0 and 1 and a detour of 3 points for the first, the second detour goes in at
    // 1 + 3 = 4. One counter is enough, as travels are only ever added to the newest run, so those
    // of one run are adjacent.
    size_t shiftedPath = SIZE_MAX, shift = 0;
    for (const DeferredTravel& t : deferred) {
        GCodePath& path = paths[t.path];
        if (t.path != shiftedPath) {
            shiftedPath = t.path;
            shift = 0;
        }
        route.clear();
        if (t.comb->calc(t.from, t.to, route)) {
            path.points.insert(path.points.begin() + std::ptrdiff_t(t.at + shift), route.begin(), route.end());
            shift += route.size();
        } else if (t.retractWithoutRoute && !isShorterThan(t.from - t.to, retractionMinimalDistance)) {
            path.retract = true;
        }
    }
    // A planned layer is held until written: it keeps none of this.
    std::vector<DeferredTravel>().swap(deferred);
    // Boundary copies are kept, since the current comb may still refer to one.
    heldCombs.clear();
}

void GCodePlanner::addExtrusionMove(IntPoint p, GCodePathConfig* config)
{
    getLatestPathWithConfig(config)->points.push_back(p);
    previousPosition = lastPosition;
    lastPosition = p;
}

void GCodePlanner::moveInsideCombBoundary(int distance)
{
    if (!comb || comb->inside(lastPosition))
        return;
    IntPoint q = lastPosition;
    if (!comb->moveInside(&q, distance))
        return;
    // Starts from the point the first call found. Its result is ignored because the inside test
    // below decides whether the travel is made.
    comb->moveInside(&q, distance);
    if (comb->inside(q)) {
        addTravel(q);
        // Closes the run, so that the next travel gets its own retract flag.
        forceNewPathStart();
    }
}

void GCodePlanner::addPolygon(PolygonRef polygon, int startIndex, GCodePathConfig* config)
{
    const uint32_t n = polygon.size();
    if (n == 0)
        return;
    // With 4 points and start 2, the travel goes to point 2 and the extrusion through 3, 0 and 1
    // back to 2.
    const uint32_t s = uint32_t(startIndex) % n;
    addTravel(polygon[s]);
    // The moves below open a new path after the travel anyway; room for all of them at once.
    if (n > 1) {
        std::vector<IntPoint>& points = getLatestPathWithConfig(config)->points;
        if (points.empty())
            points.reserve(n);
    }
    for (uint32_t i = 1; i < n; ++i)
        addExtrusionMove(polygon[(s + i) % n], config);
    // Two points are a line and stay open; a single point gives just the travel.
    if (n > 2)
        addExtrusionMove(polygon[s], config);
}

void GCodePlanner::addPolygonsByOptimizer(Polygons& polygons, GCodePathConfig* config)
{
    PathOrderOptimizer order(lastPosition);
    for (uint32_t i = 0; i < polygons.size(); ++i)
        order.addPolygon(polygons[i]);
    order.optimize();
    for (int i : order.visitOrder)
        addPolygon(polygons[uint32_t(i)], order.startVertex[size_t(i)], config);
}

// Prints the loop with config up to preretractLength before its end and the rest with
// preretractConfig. For a square with 10000 edges and a length of 3000, the target is 37000: three
// edges use 30000, and the fourth is split at 7000 / 10000 = 0.7.
void GCodePlanner::addPolygonWithPreretraction(PolygonRef polygon, int startIndex, GCodePathConfig* config,
                                               GCodePathConfig* preretractConfig, int preretractLength)
{
    const uint32_t n = polygon.size();
    const float length = float(polygon.length());
    // A zero or negative length, or a loop no longer than it, has nothing to split.
    if (n == 0 || preretractLength <= 0 || length <= float(preretractLength)) {
        addPolygon(polygon, startIndex, config);
        return;
    }
    const uint32_t s = uint32_t(startIndex) % n;
    addTravel(polygon[s]);
    const float target = length - preretractLength;
    float acc = 0;
    uint32_t k = 0;
    for (;; ++k) {
        const IntPoint& a = polygon[(s + k) % n];
        const IntPoint& b = polygon[(s + k + 1) % n];
        const float seg = float(pointLength(b - a));
        // The last edge at the latest: rounding of the float sum must not carry the walk around again.
        if (acc + seg >= target || k + 1 == n) {
            float t = seg > 0 ? (target - acc) / seg : 0.0f;
            t = std::min(std::max(t, 0.0f), 1.0f);
            addExtrusionMove(pointOnEdge(a, b, t), config);
            break;
        }
        addExtrusionMove(b, config);
        acc += seg;
    }
    // Begins with the end of the split edge and finishes on the start point, closing the loop.
    for (uint32_t j = k; j < n; ++j)
        addExtrusionMove(polygon[(s + j + 1) % n], preretractConfig);
}

// Retraces the loop from its start vertex without a travel, so the head must already be there. A
// distance longer than the loop goes round again. With 10000 edges and 12000 to cover, the first
// edge is run whole and the second up to 0.2.
void GCodePlanner::addPolygonWithOverMove(PolygonRef polygon, int startIndex, GCodePathConfig* overmoveConfig,
                                          int overmoveLength)
{
    const uint32_t n = polygon.size();
    // A loop of zero length never reaches any distance.
    if (overmoveLength <= 0 || n == 0 || polygon.length() == 0)
        return;
    const uint32_t s = uint32_t(startIndex) % n;
    double acc = 0;
    for (uint32_t k = 0;; ++k) {
        const IntPoint& a = polygon[(s + k) % n];
        const IntPoint& b = polygon[(s + k + 1) % n];
        const double seg = double(pointLength(b - a));
        // An edge of zero length always takes this branch, as acc is still below the distance, so
        // the division below never meets a zero seg.
        if (acc + seg < overmoveLength) {
            addExtrusionMove(b, overmoveConfig);
            acc += seg;
            continue;
        }
        addExtrusionMove(pointOnEdge(a, b, float((overmoveLength - acc) / seg)), overmoveConfig);
        return;
    }
}

void GCodePlanner::addPolygonWithPreretractionAndOvermoving(PolygonRef polygon, int startIndex,
                                                            GCodePathConfig* config,
                                                            GCodePathConfig* preretractConfig,
                                                            GCodePathConfig* overmoveConfig, int preretractLength,
                                                            int overmoveLength)
{
    addPolygonWithPreretraction(polygon, startIndex, config, preretractConfig, preretractLength);
    addPolygonWithOverMove(polygon, startIndex, overmoveConfig, overmoveLength);
}

void GCodePlanner::addPolygonsByOptimizerWithPreretractionAndOvermoving(
    Polygons& polygons, GCodePathConfig* config, GCodePathConfig* preretractConfig, GCodePathConfig* overmoveConfig,
    int preretractLength, int overmoveLength)
{
    PathOrderOptimizer order(lastPosition);
    std::copy(seamWeights, seamWeights + 3, order.seamWeights);
    order.referencePoint = previousPosition;
    for (uint32_t i = 0; i < polygons.size(); ++i)
        order.addPolygon(polygons[i]);
    order.optimizeWithovermoving(overmoveLength);
    for (int i : order.visitOrder)
        addPolygonWithPreretractionAndOvermoving(polygons[uint32_t(i)], order.startVertex[size_t(i)], config,
                                                 preretractConfig, overmoveConfig, preretractLength, overmoveLength);
}

// Slows extrusion to reach minTime; travel speed is left alone. With 4 s of extrusion, 1 s of
// travel and a minimum of 9 s, the factor is 4 / 8 = 0.5. If the speed is 50 and minimalFeedrate
// 30, it rises to 0.6, and the missing 9 - 6.67 - 1 = 1.33 s become the delay.
void GCodePlanner::forceMinimalLayerTime(double minTime, int minimalFeedrate)
{
    // The writer never moves slower than 1 mm/s, so neither does this estimate;
    // a speed of 0 would otherwise make the times infinite.
    auto effectiveSpeed = [](const GCodePathConfig* config) { return double(std::max(config->speed, 1)); };
    // The writer has not moved since the planner was made.
    IntPoint p = startPosition;
    double extrudeTime = 0.0, travelTime = 0.0;
    for (const GCodePath& path : paths) {
        for (const IntPoint& q : path.points) {
            const double t = pointLengthMM(q - p) / effectiveSpeed(path.config);
            if (path.config->lineWidth != 0)
                extrudeTime += t;
            else
                travelTime += t;
            p = q;
        }
    }
    // A layer without extrusion leaves here, with no delay set; its factor would be 0 and divide
    // the time below.
    if (!(extrudeTime + travelTime < minTime && extrudeTime > 0))
        return;
    double m = minTime - travelTime;
    if (m < 1)
        m = 1;
    double factor = extrudeTime / m;
    // The factor is only ever raised in this loop, so a configuration already checked still meets
    // the minimum after a slower one lifts it.
    for (const GCodePath& path : paths) {
        if (path.config->lineWidth == 0)
            continue;
        const double speed = effectiveSpeed(path.config);
        // Truncated as a double: a huge speed times the factor must not overflow an int.
        if (std::trunc(speed * factor) < minimalFeedrate)
            factor = minimalFeedrate / speed;
    }
    // Only a slower factor replaces the current one. Otherwise, as when a configured speed is
    // already under the minimum and the factor exceeds 1, the remaining time is worked out with
    // the factor in force.
    if (100 * factor < extrudeSpeedFactor)
        setExtrudeSpeedFactor(int(100 * factor));
    else
        factor = extrudeSpeedFactor / 100.0;
    const double remaining = minTime - extrudeTime / factor - travelTime;
    if (remaining > 0.1)
        smallLayerDelay = remaining;
}

} // namespace engine
