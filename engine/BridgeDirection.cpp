/*
 * Derives a bridge's angle from the parts of the previous layer that its outline overlaps: the
 * line between the centroids of the two largest overlaps gives the direction, and -1 stands for
 * none.
 */
#include "engine/BridgeDirection.h"

#include <cmath>
#include <utility>

#include "engine/PartBoxIndex.h"
#include "engine/SliceLayer.h"

namespace engine {

namespace {

int angleOfIslands(const Polygons& islands)
{
    // Holes count too: three islands with a hole each make six polygons and give -1.
    if (islands.size() > 5 || islands.size() < 1)
        return -1;

    // The two largest outer islands; strict comparisons keep the earlier of
    // equal areas.
    double area1 = 0, area2 = 0;
    int first = -1, second = -1;
    for (uint32_t n = 0; n < islands.size(); ++n) {
        if (!islands[n].orientation())
            continue;
        const double a = std::fabs(islands[n].area());
        if (a > area1) {
            // The old largest moves down to second: areas 5, 9, 7 end as 9 and 7.
            if (area1 > area2) {
                area2 = area1;
                second = first;
            }
            area1 = a;
            first = int(n);
        } else if (a > area2) {
            area2 = a;
            second = int(n);
        }
    }
    if (first < 0 || second < 0)
        return -1;

    const ClipperLib::IntPoint c1 = islands[uint32_t(first)].centroid();
    const ClipperLib::IntPoint c2 = islands[uint32_t(second)].centroid();
    return pointAngle(c2 - c1);
}

} // namespace

int bridgeAngle(Polygons outline, const SliceLayer* prevLayer, const PartBoxIndex& below)
{
    if (!prevLayer)
        return -1;
    std::vector<int> near;
    below.overlapping(BoundingBox(outline), near);
    Polygons islands;
    // The index yields positions in parts, so it must have been built from this same prevLayer.
    for (int k : near)
        islands.add(outline.intersection(prevLayer->parts[size_t(k)].outline));
    return angleOfIslands(islands);
}

int bridgeAngle(Polygons outline, const SliceLayer* prevLayer)
{
    // Tested here as well, since building the index dereferences the pointer.
    if (!prevLayer)
        return -1;
    return bridgeAngle(std::move(outline), prevLayer, PartBoxIndex(*prevLayer));
}

} // namespace engine
