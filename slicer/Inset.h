#pragma once
// Walls of the layer islands: the comb boundary and the inset loops,
// outermost first.
#include <atomic>

#include "engine/SliceLayer.h"
#include "engine/StopLook.h"

namespace engine {

// Every inset is one offset of the outline, so insets never depend on each
// other; the list stops at the first inset that vanishes.
void generateInsets(SliceLayerPart* part, int offset, int insetCount);
// The same for every part of a layer; parts left without walls are dropped
// unless keepEmptyParts. A set stop flag ends it between parts, the layer
// left half done: the run it belongs to is being thrown away.
void generateInsets(SliceLayer* layer, int offset, int insetCount, bool keepEmptyParts,
                    const Stop& stop = {});

} // namespace engine
