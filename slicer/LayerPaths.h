#pragma once
// Helpers of the per-layer path planning.
#include "engine/Polygons.h"

// The vertex of polygon nearest to point (single-precision distances, the
// first of equally near ones), or point itself when polygon has none.
ClipperLib::IntPoint closestVertex(engine::PolygonRef polygon, ClipperLib::IntPoint point);
