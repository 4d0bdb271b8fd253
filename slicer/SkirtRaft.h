#pragma once
// Plate-wide outlines of the first layer: skirt or brim loops around all that
// layer 0 prints, and the raft outline.
#include <cstdint>

#include "engine/Polygons.h"

class zoltDataStorage;

namespace engine {

// Loops around layer 0 and the support area at height z: the centre of loop
// k lies distance + w * k + w / 2 outside; a distance above 0 takes outer
// contours only. Loops are added until the minimum length is reached.
void generateSkirt(zoltDataStorage* storage, int distance, int extrusionWidth, int count, int minLength,
                   int initialLayerThickness);
// Layer 0, the support area at height 0 and the wipe tower, grown by distance.
void generateRaft(zoltDataStorage* storage, int distance);
// Summed closed length of every polygon, each step truncated to whole micrometres.
int64_t polygonSetLength(const Polygons& polygons);

// Every point of both sets within the rectangle, edges included.
bool pointsInside(const Polygons& polygons, const ClipperLib::IntPoint& min, const ClipperLib::IntPoint& max);

} // namespace engine
