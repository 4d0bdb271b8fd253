#include "engine/PathOrderOptimizer.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/NearestSites.h"

namespace engine {

using ClipperLib::IntPoint;

namespace {
// Every best score starts at 2^64.
const float kNoScore = 18446744073709551616.0f;
constexpr int64_t kCellSize = 20000;
constexpr size_t kSmallBucket = 24;

// Distance to a line end plus a tiny penalty for lines not parallel to the
// previous one (at most about 100, below any real distance difference).
inline float lineEndScore(const IntPoint& end, const IntPoint& direction, const IntPoint& from,
                          const IntPoint& normal)
{
    return pointLengthSquaredF(end - from) + float(std::llabs(dotProduct(normal, direction))) * 0.0001;
}
} // namespace

PathOrderOptimizer::PathOrderOptimizer(IntPoint startPoint) : startPoint(startPoint), referencePoint(0, 0) {}

uint32_t PathOrderOptimizer::cellKey(const IntPoint& p)
{
    const int64_t cx = p.X / kCellSize;
    const int64_t cy = p.Y / kCellSize;
    return uint32_t(uint64_t(cx) ^ (uint64_t(cy) << 8));
}

int PathOrderOptimizer::nearestVertex(PolygonRef polygon, const IntPoint& from) const
{
    int best = -1;
    float bestScore = kNoScore;
    for (uint32_t k = 0; k < polygon.size(); ++k) {
        const float score = pointLengthSquaredF(polygon[k] - from);
        if (score < bestScore) {
            bestScore = score;
            best = int(k);
        }
    }
    return best;
}

int PathOrderOptimizer::bestCornerVertex(PolygonRef polygon, const IntPoint& from) const
{
    const uint32_t n = polygon.size();
    if (n == 0)
        return -1;
    const bool ccw = polygon.orientation();
    int best = -1;
    float bestScore = kNoScore;
    // The vector toward the previous vertex at k + 1 is the one from the next
    // vertex at k, so each edge is scaled once.
    IntPoint a = scaledToLength(polygon[n - 1] - polygon[0], 2000);
    for (uint32_t k = 0; k < n; ++k) {
        const IntPoint& p = polygon[k];
        const IntPoint b = scaledToLength(p - polygon[k + 1 == n ? 0 : k + 1], 2000);
        const IntPoint aHere = a;
        a = b;
        float corner = float(dotProduct(aHere, b) - dotProduct(perpendicularLeft(aHere), b));
        if (ccw)
            corner = -corner;
        const float score = pointLengthSquaredF(p - from) + corner;
        if (score < bestScore) {
            bestScore = score;
            best = int(k);
        }
    }
    return best;
}

int PathOrderOptimizer::bestWeightedVertex(PolygonRef polygon, const IntPoint& from, const IntPoint& prior) const
{
    const uint32_t n = polygon.size();
    const IntPoint u = from - prior;
    const double lu = std::sqrt(double(pointLengthSquared(u)));
    int best = -1;
    float bestScore = kNoScore;
    for (uint32_t k = 0; k < n; ++k) {
        const IntPoint w = polygon[k] - from;
        const IntPoint z = polygon[(k + 1) % n] - polygon[k];
        const double lw = std::sqrt(double(pointLengthSquared(w)));
        const double lz = std::sqrt(double(pointLengthSquared(z)));
        double a1 = std::acos(double(dotProduct(u, w)) / (lu * lw)) / M_PI;
        double a2 = std::acos(double(dotProduct(w, z)) / (lw * lz)) / M_PI;
        const double dist = 0.001 * lw / 210;
        if (lu == 0)
            a1 = 0;
        if (lw == 0)
            a1 = a2 = 0;
        const float score =
            float(seamWeights[0] * a1 + seamWeights[1] * a2 + seamWeights[2] * dist);
        if (score < bestScore) { // a NaN score never wins
            bestScore = score;
            best = int(k);
        }
    }
    // Every score not a number: enter at the nearest vertex rather than nowhere.
    if (best < 0)
        best = nearestVertex(polygon, from);
    return best;
}

void PathOrderOptimizer::optimize()
{
    const uint32_t count = uint32_t(polygons.size());
    const size_t base = startVertex.size();
    const size_t orderBase = visitOrder.size();
    startVertex.resize(base + count);
    int* const start = startVertex.data() + base;
    if (count == 1) {
        // Parts with one loop or line each are common and many; the walk
        // has one step, which needs no index.
        orderOne(start[0]);
        return;
    }

    // Pass 1: first guesses, and the cell map of line ends.
    std::unordered_map<uint32_t, std::vector<uint32_t>> cellLines;
    for (uint32_t i = 0; i < count; ++i) {
        const PolygonRef poly = polygons[i];
        start[i] = nearestVertex(poly, startPoint);
        if (poly.size() == 2) {
            for (int end = 0; end < 2; ++end) {
                std::vector<uint32_t>& lines = cellLines[cellKey(poly[end])];
                if (lines.empty() || lines.back() != i) // both ends in one bucket: listed once
                    lines.push_back(i);
            }
        }
    }

    // The scan of pass 2 in an index: site order 2i + end reproduces the scan's tie rule.
    std::vector<IntPoint> lineDirection(2 * size_t(count));
    std::vector<NearestSites::Site> all;
    for (uint32_t i = 0; i < count; ++i) {
        const PolygonRef poly = polygons[i];
        if (poly.size() == 2) {
            lineDirection[2 * i] = scaledToLength(poly[1] - poly[0], 1000);
            lineDirection[2 * i + 1] = scaledToLength(poly[0] - poly[1], 1000);
            all.push_back({poly[0], 2 * i});
            all.push_back({poly[1], 2 * i + 1});
        } else if (start[i] >= 0) {
            all.push_back({poly[uint32_t(start[i])], 2 * i});
        }
    }
    std::vector<uint32_t> allSlot(2 * size_t(count), NearestSites::kNone);
    for (uint32_t slot = 0; slot < all.size(); ++slot)
        allSlot[all[slot].order] = slot;
    // Every loop is found by a whole-set search, so that set gets its tree at once.
    const uint32_t allScans = all.size() <= kSmallBucket ? NearestSites::kAlwaysScan : 0;
    NearestSites allSites(std::move(all), allScans);

    // One index per cell key; each line sits in at most two of them.
    std::vector<NearestSites> buckets;
    std::unordered_map<uint32_t, uint32_t> bucketOfKey;
    struct Membership {
        uint32_t bucket[2] = {NearestSites::kNone, NearestSites::kNone};
        uint32_t slot[2] = {0, 0};
    };
    std::vector<Membership> membership(count);
    buckets.reserve(cellLines.size());
    for (const auto& [key, lines] : cellLines) {
        std::vector<NearestSites::Site> sites;
        sites.reserve(2 * lines.size());
        const uint32_t b = uint32_t(buckets.size());
        for (uint32_t i : lines) {
            Membership& m = membership[i];
            const int k = m.bucket[0] == NearestSites::kNone ? 0 : 1;
            m.bucket[k] = b;
            m.slot[k] = uint32_t(sites.size());
            sites.push_back({polygons[i][0], 2 * i});
            sites.push_back({polygons[i][1], 2 * i + 1});
        }
        bucketOfKey.emplace(key, b);
        // A cell is searched about once per line in it: small ones are cheaper scanned.
        const uint32_t scans = sites.size() <= kSmallBucket ? NearestSites::kAlwaysScan : 0;
        buckets.emplace_back(std::move(sites), scans);
    }

    // Pass 2: greedy order.
    IntPoint p0 = startPoint;
    IntPoint normal(0, 0);
    auto scoreOf = [&](const NearestSites& sites, uint32_t slot) {
        const uint32_t order = sites.site(slot).order;
        const uint32_t i = order / 2;
        if (polygons[i].size() == 2)
            return lineEndScore(sites.site(slot).point, lineDirection[order], p0, normal);
        return pointLengthSquaredF(sites.site(slot).point - p0);
    };
    for (uint32_t step = 0; step < count; ++step) {
        uint32_t order = NearestSites::kNone;
        const auto bucket = bucketOfKey.find(cellKey(p0));
        if (bucket != bucketOfKey.end()) {
            const NearestSites& sites = buckets[bucket->second];
            const uint32_t slot =
                sites.nearest(p0, [&](uint32_t s) { return scoreOf(sites, s); }, kNoScore);
            if (slot != NearestSites::kNone)
                order = sites.site(slot).order;
        }
        if (order == NearestSites::kNone) {
            const uint32_t slot =
                allSites.nearest(p0, [&](uint32_t s) { return scoreOf(allSites, s); }, kNoScore);
            if (slot == NearestSites::kNone)
                break; // only polygons without points are left
            order = allSites.site(slot).order;
        }
        const uint32_t best = order / 2;
        const PolygonRef poly = polygons[best];
        if (poly.size() == 2) {
            const uint32_t s = order % 2;
            const uint32_t e = (s + 1) % 2;
            start[best] = int(s);
            p0 = poly[e];
            normal = perpendicularLeft(scaledToLength(poly[e] - poly[s], 1000));
            allSites.remove(allSlot[2 * best]);
            allSites.remove(allSlot[2 * best + 1]);
            const Membership& m = membership[best];
            for (int k = 0; k < 2; ++k) {
                if (m.bucket[k] != NearestSites::kNone) {
                    buckets[m.bucket[k]].remove(m.slot[k]);
                    buckets[m.bucket[k]].remove(m.slot[k] + 1);
                }
            }
        } else {
            p0 = poly[uint32_t(start[best])];
            normal = IntPoint(0, 0);
            allSites.remove(allSlot[2 * best]);
        }
        visitOrder.push_back(int(best));
    }

    // Pass 3: loop seams.
    p0 = startPoint;
    for (size_t v = orderBase; v < visitOrder.size(); ++v) {
        const uint32_t i = uint32_t(visitOrder[v]);
        const PolygonRef poly = polygons[i];
        if (poly.size() > 2) {
            start[i] = bestCornerVertex(poly, p0);
            p0 = poly[uint32_t(start[i])];
        } else {
            p0 = poly[(uint32_t(start[i]) + 1) % poly.size()];
        }
    }
}

void PathOrderOptimizer::orderOne(int& start)
{
    const PolygonRef poly = polygons[0];
    start = nearestVertex(poly, startPoint);
    if (poly.size() == 2) {
        // The nearer end, scored as the walk scores it, the first on a tie;
        // a score that is no number, or out of range, never wins.
        const IntPoint none(0, 0);
        const float first = lineEndScore(poly[0], scaledToLength(poly[1] - poly[0], 1000), startPoint, none);
        const float second = lineEndScore(poly[1], scaledToLength(poly[0] - poly[1], 1000), startPoint, none);
        float best = kNoScore;
        int end = -1;
        if (first < best) {
            best = first;
            end = 0;
        }
        if (second < best)
            end = 1;
        if (end < 0)
            return;
        start = end;
        visitOrder.push_back(0);
        return;
    }
    // A loop is entered where the first guess found it, then at its seam.
    if (start < 0)
        return;
    visitOrder.push_back(0);
    if (poly.size() > 2)
        start = bestCornerVertex(poly, startPoint);
}

void PathOrderOptimizer::optimizeWithovermoving(int overmoveDistance)
{
    const uint32_t count = uint32_t(polygons.size());
    const size_t base = startVertex.size();
    const size_t orderBase = visitOrder.size();
    startVertex.resize(base + count);
    int* const start = startVertex.data() + base;
    std::vector<uint8_t> picked(count, 0);

    for (uint32_t i = 0; i < count; ++i) {
        const PolygonRef poly = polygons[i];
        start[i] = anyWeight() ? bestWeightedVertex(poly, startPoint, referencePoint)
                               : nearestVertex(poly, startPoint);
    }

    // The over-move distance along each loop decides where the next search starts.
    IntPoint p0 = startPoint;
    IntPoint scratch;
    for (uint32_t step = 0; step < count; ++step) {
        int best = -1;
        float bestScore = kNoScore;
        for (uint32_t i = 0; i < count; ++i) {
            if (picked[i] || polygons[i].size() == 0 || start[i] < 0)
                continue;
            const float score = float(pointLength(polygons[i][uint32_t(start[i])] - p0));
            if (score < bestScore) {
                bestScore = score;
                best = int(i);
            }
        }
        if (best < 0)
            break;
        p0 = getOvermovingPoint(polygons[best], start[best], overmoveDistance, scratch);
        picked[best] = 1;
        visitOrder.push_back(best);
    }

    p0 = startPoint;
    IntPoint prior = referencePoint;
    for (size_t v = orderBase; v < visitOrder.size(); ++v) {
        const uint32_t i = uint32_t(visitOrder[v]);
        const PolygonRef poly = polygons[i];
        if (poly.size() > 2)
            start[i] = anyWeight() ? bestWeightedVertex(poly, p0, prior) : bestCornerVertex(poly, p0);
        if (start[i] >= 0)
            p0 = getOvermovingPoint(poly, start[i], overmoveDistance, prior);
    }
}

IntPoint PathOrderOptimizer::getOvermovingPoint(PolygonRef polygon, int startIndex, int distance,
                                                IntPoint& previousVertex) const
{
    const uint32_t n = polygon.size();
    if (n == 0)
        return startPoint;
    const uint32_t s = uint32_t(startIndex) % n;
    // A negative distance is taken as none.
    if (distance <= 0) {
        previousVertex = polygon[(s + n - 1) % n];
        return polygon[s];
    }
    float acc = 0;
    uint32_t stalled = 0;
    for (uint32_t k = 0;; ++k) {
        const IntPoint& a = polygon[(s + k) % n];
        const IntPoint& b = polygon[(s + k + 1) % n];
        const float seg = float(pointLength(b - a));
        if (acc + seg >= float(distance)) {
            previousVertex = a;
            const float t = (distance - acc) / seg;
            return IntPoint(ClipperLib::cInt((1 - t) * a.X + t * b.X), ClipperLib::cInt((1 - t) * a.Y + t * b.Y));
        }
        const float next = acc + seg;
        // A whole loop without progress (all points coincide, or the sum no
        // longer grows in single precision) would never reach the distance.
        if (next == acc) {
            if (++stalled >= n) {
                previousVertex = a;
                return b;
            }
        } else {
            stalled = 0;
        }
        acc = next;
    }
}

} // namespace engine
