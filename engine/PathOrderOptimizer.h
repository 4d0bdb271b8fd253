#pragma once
// Decides in which order a set of loops and lines of one layer is printed and
// where each is entered: a greedy nearest-neighbour walk in single-precision
// squared distances (the first candidate in scan order wins a tie), a 20 mm
// cell map that keeps infill lines continuing within their cell, and a last
// pass that picks every loop's seam by distance plus a corner score.
#include <cstdint>
#include <vector>

#include "clipper.hpp"
#include "engine/Geometry.h"
#include "engine/Polygons.h"

namespace engine {

class PathOrderOptimizer {
public:
    ClipperLib::IntPoint startPoint;
    std::vector<PolygonRef> polygons; // the caller's set must outlive the optimizer
    std::vector<int> startVertex;     // per polygon; -1 for one without points
    std::vector<int> visitOrder;      // indices into polygons, in printing order
    int32_t seamWeights[3] = {0, 0, 0};
    ClipperLib::IntPoint referencePoint;

    explicit PathOrderOptimizer(ClipperLib::IntPoint startPoint);

    void addPolygon(PolygonRef polygon) { polygons.push_back(polygon); }
    // Run exactly one of the two orderings; they append to the result lists.
    void optimize();
    void optimizeWithovermoving(int overmoveDistance);

    // The point distance along the loop from startIndex; previousVertex gets
    // the vertex that starts the segment holding it.
    ClipperLib::IntPoint getOvermovingPoint(PolygonRef polygon, int startIndex, int distance,
                                            ClipperLib::IntPoint& previousVertex) const;

    // Key of the 20 mm cell holding p; different cells may share a key.
    static uint32_t cellKey(const ClipperLib::IntPoint& p);

private:
    // optimize() of a single polygon; start is its entry.
    void orderOne(int& start);
    int nearestVertex(PolygonRef polygon, const ClipperLib::IntPoint& from) const;
    int bestCornerVertex(PolygonRef polygon, const ClipperLib::IntPoint& from) const;
    int bestWeightedVertex(PolygonRef polygon, const ClipperLib::IntPoint& from,
                           const ClipperLib::IntPoint& prior) const;
    bool anyWeight() const { return seamWeights[0] != 0 || seamWeights[1] != 0 || seamWeights[2] != 0; }
};

} // namespace engine
