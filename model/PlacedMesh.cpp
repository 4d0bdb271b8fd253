/*
 * Turns placed millimetre points into the integer micrometre mesh and rests it on z = 0. One
 * function fetches the points from the display instance into worldPoints, then passes on to the
 * other, which converts them, finds the lowest z and shifts by it.
 */
#include "model/PlacedMesh.h"

#include "model/VolumeDisplay.h"
#include "model/zoltVolume.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

int64_t meshFromWorldPoints(zoltVolume& model, int64_t count)
{
    const std::vector<FPoint3>& world = model.worldPoints;
    // A negative or oversized count is cut to what both arrays hold; vertices past it keep their
    // old point.
    count = std::clamp<int64_t>(count, 0, int64_t(std::min(world.size(), model.vertices.size())));
    const bool parallel = count >= VolumeDisplay::kParallelFrom;
    int64_t lowest = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : lowest) if (parallel)
    for (int64_t j = 0; j < count; ++j) {
        const Point3 um = micrometrePoint(world[size_t(j)]);
        model.vertices[size_t(j)].point = um;
        lowest = std::min<int64_t>(lowest, um.z);
    }
    // The lowest point itself, not a guess: a model floating a millimetre or
    // more would otherwise be sliced in the air.
    if (count == 0)
        lowest = 0;
    // A second pass, since the lowest z is known only once the first has finished: -250 lifts each
    // converted vertex by 250.
    if (lowest != 0) {
        std::printf("auto On Platform\n");
#pragma omp parallel for schedule(static) if (parallel)
        for (int64_t j = 0; j < count; ++j)
            model.vertices[size_t(j)].point.z = static_cast<int32_t>(model.vertices[size_t(j)].point.z - lowest);
    }
    model.positionedBy = Point3(0, 0, 0);
    model.min();
    model.max();
    return lowest;
}

int64_t meshFromPlacedPoints(zoltVolume& model)
{
    std::vector<FPoint3> placed = model.vbo.get().placedPoints(model);
    const int64_t count = int64_t(std::min(placed.size(), model.vertices.size()));
    placed.resize(model.vertices.size(), FPoint3(0.0, 0.0, 0.0));
    model.worldPoints = std::move(placed);
    return meshFromWorldPoints(model, count);
}
