/*
 * Offsets each part's outline inwards into a comb boundary and a list of wall loops, then removes
 * parts that got no loop unless the caller keeps them.
 */
#include "slicer/Inset.h"

#include <algorithm>

#include "engine/PolygonOptimizer.h"

namespace engine {

void generateInsets(SliceLayerPart* part, int offset, int insetCount)
{
    part->combBoundary = part->outline.offset(-offset, ClipperLib::jtMiter);
    part->insets.clear();
    // With no walls wanted, the outline itself stands in as the single inset, so the part is not
    // dropped as empty.
    if (insetCount == 0) {
        part->insets.push_back(part->outline);
        return;
    }
    for (int i = 0; i < insetCount; ++i) {
        // Loops sit mid-line: offset 400 gives -200, -600, -1000.
        Polygons inset = part->outline.offset(-offset * i - offset / 2, ClipperLib::jtMiter);
        optimizePolygons(inset);
        if (inset.size() < 1)
            break;
        part->insets.push_back(std::move(inset));
    }
}

void generateInsets(SliceLayer* layer, int offset, int insetCount, bool keepEmptyParts, const Stop& stop)
{
    for (SliceLayerPart& part : layer->parts) {
        if (stop.requested("part"))
            return;
        stop.began("part");
        generateInsets(&part, offset, insetCount);
    }
    if (keepEmptyParts)
        return;
    layer->parts.erase(std::remove_if(layer->parts.begin(), layer->parts.end(),
                                      [](const SliceLayerPart& p) { return p.insets.empty(); }),
                       layer->parts.end());
}

} // namespace engine
