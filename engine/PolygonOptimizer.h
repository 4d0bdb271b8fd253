#pragma once
// Clean-up of sliced outlines and insets: drops points within 10 micrometres
// of the previous point and points on a straight run within 500 micrometres,
// then polygons left with fewer than three points.
#include "engine/Polygons.h"

namespace engine {

void optimizePolygon(PolygonRef polygon);
void optimizePolygons(Polygons& polygons);

} // namespace engine
