#pragma once
// A uniform grid over the edges of a polygon set, so that a question about a
// segment, a point or a ray looks at the edges nearby instead of every edge.
// It only narrows the candidates; callers still run their own exact test on
// each one, so results never depend on the grid.
#include <cstdint>
#include <vector>

#include "clipper.hpp"
#include "engine/Polygons.h"

namespace engine {

class EdgeGrid {
public:
    // Edge e of polygon k runs from point e - 1 (the last point for e = 0) to
    // point e; its id is firstEdge(k) + e, so ids sort in boundary order.
    explicit EdgeGrid(const Polygons& polygons);

    uint32_t edgeCount() const { return uint32_t(edgePolygon_.size()); }
    uint32_t polygonOf(uint32_t edgeId) const { return edgePolygon_[edgeId]; }
    uint32_t firstEdge(uint32_t polygon) const { return firstEdge_[polygon]; }
    const ClipperLib::IntPoint& edgeFrom(uint32_t edgeId) const { return edgeFrom_[edgeId]; }
    const ClipperLib::IntPoint& edgeTo(uint32_t edgeId) const { return edgeTo_[edgeId]; }

    static constexpr uint32_t kNoCell = 0xFFFFFFFFu;
    uint32_t cellCount() const { return uint32_t(columns_ * rows_); }
    uint32_t columns() const { return uint32_t(columns_); }
    uint32_t rows() const { return uint32_t(rows_); }
    // The edges stored in a cell (unsorted; an edge may sit in several cells).
    const uint32_t* cellBegin(uint32_t cell) const { return cellEdges_.data() + cellStart_[cell]; }
    const uint32_t* cellEnd(uint32_t cell) const { return cellEdges_.data() + cellStart_[cell + 1]; }
    // The cell holding p, or kNoCell outside the grid.
    uint32_t cellOf(const ClipperLib::IntPoint& p) const;
    ClipperLib::IntPoint cellCentre(uint32_t cell) const;

    // Appends the ids of every edge that may come within margin of the
    // segment a-b (each once, unsorted) to out.
    void edgesNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
                          std::vector<uint32_t>& out) const;
    // Appends the ids of every edge that may touch the ray from p toward +X.
    void edgesOnRightRay(const ClipperLib::IntPoint& p, std::vector<uint32_t>& out) const;

private:
    int64_t column(int64_t x) const;
    int64_t row(int64_t y) const;
    // Calls addCell(cellIndex) for every cell within margin of segment a-b.
    template <class F>
    void forCellsNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
                             F addCell) const;
    void collect(uint32_t cell, std::vector<uint32_t>& out) const;

    int64_t originX_ = 0, originY_ = 0, cellSize_ = 1;
    int64_t columns_ = 1, rows_ = 1;
    std::vector<uint32_t> firstEdge_;
    std::vector<uint32_t> edgePolygon_;
    std::vector<ClipperLib::IntPoint> edgeFrom_, edgeTo_;
    std::vector<uint32_t> cellStart_; // CSR layout: edges of cell c are cellEdges_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<uint32_t> cellEdges_;
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t stamp_ = 0;
};

} // namespace engine
