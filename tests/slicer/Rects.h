#pragma once
// Axis-aligned rectangles as polygon sets for the fill and outline tests.
#include <cstdint>

#include "engine/LayerShapes.h"

namespace rects {

inline engine::Polygons rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    engine::Polygons set;
    layershapes::addRect(set, x0, y0, x1, y1);
    return set;
}

} // namespace rects
