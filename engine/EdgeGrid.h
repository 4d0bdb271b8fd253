#pragma once
// A uniform grid over the edges of a polygon set, so that a question about a
// segment, a point or a ray looks at the edges nearby instead of every edge.
// It only narrows the candidates; callers still run their own exact test on
// each one, so results never depend on the grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "clipper.hpp"
#include "engine/Polygons.h"

namespace engine {

// Square cells over the box from (minX, minY) to (maxX, maxY), starting at
// the given size and doubling it until at most maxCells cover the box.
struct GridShape {
    int64_t cell, columns, rows;
};
inline GridShape fitGrid(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, int64_t cell, double maxCells)
{
    for (;;) {
        const int64_t columns = (maxX - minX) / cell + 1;
        const int64_t rows = (maxY - minY) / cell + 1;
        // In doubles: a product of far-apart coordinates must not wrap around.
        if (double(columns) * double(rows) <= maxCells)
            return {cell, columns, rows};
        cell *= 2;
    }
}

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
    // Calls visit(id) for every edge that may come within margin of segment
    // a-b, in no set order and possibly more than once, until visit returns
    // true; returns whether it did. For questions whose answer ignores order
    // and repeats, this skips collecting and de-duplicating.
    template <class F>
    bool anyEdgeNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
                            F visit) const
    {
        if (edgePolygon_.empty())
            return false;
        return forCellsNearSegment(a, b, margin, [&](uint32_t cell) {
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
                if (visit(cellEdges_[k]))
                    return true;
            return false;
        });
    }

private:
    // Rounding of the segment's Y at a column border stays far below this.
    static constexpr int64_t kPad = 2;
    static int64_t floorDiv(int64_t a, int64_t b)
    {
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0)))
            --q;
        return q;
    }
    int64_t column(int64_t x) const { return floorDiv(x - originX_, cellSize_); }
    int64_t row(int64_t y) const { return floorDiv(y - originY_, cellSize_); }
    // Calls addCell(cellIndex) for every cell within margin of segment a-b
    // until it returns true; returns whether it did.
    template <class F>
    bool forCellsNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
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

template <class F>
inline bool EdgeGrid::forCellsNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
                                   F addCell) const
{
    const int64_t minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
    const int64_t minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
    const int64_t firstColumn = column(minX - margin - kPad);
    const int64_t lastColumn = column(maxX + margin + kPad);
    if (lastColumn < 0 || firstColumn >= columns_)
        return false;
    const int64_t c0 = std::max<int64_t>(firstColumn, 0);
    const int64_t c1 = std::min<int64_t>(lastColumn, columns_ - 1);
    for (int64_t c = c0; c <= c1; ++c) {
        double yLow = double(minY), yHigh = double(maxY);
        if (a.X != b.X) {
            // The segment's Y over the column's X span widened by the margin.
            const int64_t left = originX_ + c * cellSize_ - margin - kPad;
            const int64_t right = originX_ + (c + 1) * cellSize_ + margin + kPad;
            const double x0 = double(std::max(left, minX));
            const double x1 = double(std::min(right, maxX));
            const double slope = double(b.Y - a.Y) / double(b.X - a.X);
            const double y0 = double(a.Y) + (x0 - double(a.X)) * slope;
            const double y1 = double(a.Y) + (x1 - double(a.X)) * slope;
            yLow = std::min(y0, y1);
            yHigh = std::max(y0, y1);
        }
        const int64_t firstRow = row(int64_t(std::floor(yLow)) - margin - kPad);
        const int64_t lastRow = row(int64_t(std::ceil(yHigh)) + margin + kPad);
        if (lastRow < 0 || firstRow >= rows_)
            continue;
        const int64_t r0 = std::max<int64_t>(firstRow, 0);
        const int64_t r1 = std::min<int64_t>(lastRow, rows_ - 1);
        for (int64_t r = r0; r <= r1; ++r)
            if (addCell(uint32_t(r * columns_ + c)))
                return true;
    }
    return false;
}

} // namespace engine
