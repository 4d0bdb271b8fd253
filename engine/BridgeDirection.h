#pragma once
// The direction to lay skin lines across a gap: from the centre of the
// largest supported piece of the skin area to the centre of the second.
#include "engine/Polygons.h"

class SliceLayer;

namespace engine {

// Degrees 0..359 as pointAngle gives them, or -1 when the skin area rests on
// fewer than two pieces of the layer below (or more than five polygons).
int bridgeAngle(Polygons outline, const SliceLayer* prevLayer);

class PartBoxIndex;
// The same, finding the parts below through an index of prevLayer.
int bridgeAngle(Polygons outline, const SliceLayer* prevLayer, const PartBoxIndex& below);

} // namespace engine
