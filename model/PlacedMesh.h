#pragma once
// A model's mesh from where its display instance places it. No widgets: the
// viewer's transfer and the programs that place models without the viewer
// share it.
#include <cstdint>

class zoltVolume;

// Rewrites the first `count` micrometre vertices of `model` from its world
// points (millimetres times 1000 truncated toward zero). A model not resting on
// the plate is moved onto it by its true lowest micrometre z; the world points
// keep their heights. Returns that lowest z (0 when it already rested on the
// plate). On all threads for a large mesh, with the same result.
int64_t meshFromWorldPoints(zoltVolume& model, int64_t count);

// The world points from the display instance's placed points, then the mesh as
// above.
int64_t meshFromPlacedPoints(zoltVolume& model);
