#pragma once
// One model's sliced layers: plain records that the slicing stages fill in
// turn. Header only, so the engine and the model record can hold them
// without linking the slicer.
#include <cstdint>
#include <vector>

#include "engine/Polygons.h"

// One island of a layer.
class SliceLayerPart {
public:
    BoundingBox boundingBox;                   // box of outline; both corners INT64_MIN until computed
    engine::Polygons outline;                  // outer contour first, then its holes
    engine::Polygons combBoundary;             // where travel moves are combed
    std::vector<engine::Polygons> insets;      // wall loops, outermost first
    engine::Polygons skinOutline;              // solid top and bottom area
    std::vector<engine::PolygonsPart> skinParts;
    std::vector<int32_t> bridgeAngles;         // one per skin part, degrees; -1 bridges nothing
    engine::Polygons sparseOutline;            // area left for sparse infill
};

// One layer of one model.
class SliceLayer {
public:
    int32_t sliceZ = 0; // height the mesh was cut at
    int32_t printZ = 0; // height it is printed at (raised by the raft)
    std::vector<SliceLayerPart> parts;
    engine::Polygons openPolylines;
};
