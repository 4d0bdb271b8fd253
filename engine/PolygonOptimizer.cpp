#include "engine/PolygonOptimizer.h"

#include <utility>

using ClipperLib::IntPoint;

namespace engine {

namespace {
constexpr int32_t kMergeDistance = 10;
constexpr int32_t kStraightRunDistance = 500;
constexpr int32_t kScale = 10000000;
// Two opposite vectors of length 1e7 give -1e14; truncation may leave them a
// little short of exact, hence one above.
constexpr int64_t kOppositeLimit = -99999999999999LL;
} // namespace

void optimizePolygon(PolygonRef polygon)
{
    // One forward pass with a write index: surviving points move to the front,
    // which gives the same result as erasing each dropped point in place
    // without its quadratic cost on long outlines.
    ClipperLib::Path& pts = polygon.path();
    const size_t n = pts.size();
    if (n == 0)
        return;
    IntPoint prev = pts.back();
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
        const IntPoint cur = pts[r];
        const IntPoint diff = prev - cur;
        if (isShorterThan(diff, kMergeDistance))
            continue;
        if (isShorterThan(diff, kStraightRunDistance)) {
            // The next point of the polygon as it stands after the removals so
            // far: the following unread point, or its first point when cur is
            // the last one (cur itself when nothing was kept before it).
            const IntPoint next = (r + 1 < n) ? pts[r + 1] : (w > 0 ? pts[0] : cur);
            const IntPoint a = scaledToLength(cur - prev, kScale);
            const IntPoint b = scaledToLength(cur - next, kScale);
            if (dotProduct(a, b) < kOppositeLimit)
                continue;
        }
        pts[w++] = cur;
        prev = cur;
    }
    pts.resize(w);
}

void optimizePolygons(Polygons& polygons)
{
    ClipperLib::Paths& paths = polygons.paths();
    size_t w = 0;
    for (size_t r = 0; r < paths.size(); ++r) {
        optimizePolygon(PolygonRef(paths[r]));
        if (paths[r].size() < 3)
            continue;
        if (w != r)
            paths[w] = std::move(paths[r]);
        ++w;
    }
    paths.resize(w);
}

} // namespace engine
