#pragma once
// The direction to lay skin lines across a gap: from the centre of the
// largest supported piece of the skin area to the centre of the second.
#include "engine/Polygons.h"

class SliceLayer;

namespace engine {

// Degrees 0..359 as pointAngle gives them, or -1 when the skin area rests on
// fewer than two pieces of the layer below (or more than five polygons).
// below indexes prevLayer's parts.
class PartBoxIndex;
int bridgeAngle(Polygons outline, const SliceLayer* prevLayer, const PartBoxIndex& below);

// The same for one call, indexing prevLayer itself.
int bridgeAngle(Polygons outline, const SliceLayer* prevLayer);

} // namespace engine
