/*
 * Sorts the edges of a polygon set into square cells and answers which edges may lie near a
 * segment or a ray. The constructor numbers the edges, fits the cells to the bounding box and
 * lists each edge under the cells its padded path may cross. Both queries take a fresh stamp, walk
 * the cells in question and let collect drop repeats by marking each edge with that stamp. The
 * marks are changed by const methods, so queries on one grid have to run one at a time.
 */
#include "engine/EdgeGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

EdgeGrid::EdgeGrid(const Polygons& polygons)
{
    int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
    int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
    firstEdge_.reserve(polygons.size());
    size_t total = 0;
    for (uint32_t k = 0; k < polygons.size(); ++k)
        total += polygons[k].size();
    edgePolygon_.reserve(total);
    edgeFrom_.reserve(total);
    edgeTo_.reserve(total);
    for (uint32_t k = 0; k < polygons.size(); ++k) {
        const PolygonRef poly = polygons[k];
        // Taken before the polygon's own points are added, so polygons of 4, 0 and 3 points start
        // at ids 0, 4 and 4.
        firstEdge_.push_back(uint32_t(edgePolygon_.size()));
        for (uint32_t i = 0; i < poly.size(); ++i) {
            edgePolygon_.push_back(k);
            edgeFrom_.push_back(poly[i == 0 ? poly.size() - 1 : i - 1]);
            edgeTo_.push_back(poly[i]);
            minX = std::min(minX, int64_t(poly[i].X));
            maxX = std::max(maxX, int64_t(poly[i].X));
            minY = std::min(minY, int64_t(poly[i].Y));
            maxY = std::max(maxY, int64_t(poly[i].Y));
        }
    }
    seen_.assign(edgePolygon_.size(), 0);
    const uint64_t edges = edgePolygon_.size();
    // The grid keeps its default single cell here, and two zero offsets give that cell an empty
    // range.
    if (edges == 0) {
        cellStart_.assign(2, 0);
        return;
    }

    // About one cell per edge, square cells, never more than a few cells per edge.
    const double width = double(maxX - minX) + 1.0;
    const double height = double(maxY - minY) + 1.0;
    const int64_t start = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(width * height / double(edges)))));
    // The cap matters for long thin boxes: 100 edges over 1000000 by 1 units start at size 100
    // with 10000 columns, and doubling stops at size 3200 with 313, under the cap of 464.
    const GridShape shape = fitGrid(minX, minY, maxX, maxY, start, double(4 * edges + 64));
    cellSize_ = shape.cell;
    columns_ = shape.columns;
    rows_ = shape.rows;
    originX_ = minX;
    originY_ = minY;

    // Two passes over the edges: count per cell, then fill.
    const uint64_t cells = uint64_t(columns_) * uint64_t(rows_);
    // One entry longer than the cells, so that counts stored at cell + 1 sum up to start offsets:
    // counts of 2, 0 and 3 become 0, 2, 2, 5.
    std::vector<uint32_t> count(cells + 1, 0);
    // The one cell of a short edge, found in the counting pass and kept for the filling one.
    std::vector<uint32_t> singleCell(edges, EdgeGrid::kNoCell);
    bool counting = true;
    auto forEachEdge = [&](auto&& perCell) {
        uint32_t id = 0;
        for (uint32_t k = 0; k < polygons.size(); ++k) {
            const PolygonRef poly = polygons[k];
            const uint32_t n = poly.size();
            for (uint32_t i = 0; i < n; ++i, ++id) {
                if (singleCell[id] != EdgeGrid::kNoCell) {
                    perCell(singleCell[id], id);
                    continue;
                }
                const ClipperLib::IntPoint& p0 = poly[i == 0 ? n - 1 : i - 1];
                const ClipperLib::IntPoint& p1 = poly[i];
                // Most edges are short and lie in one cell even with the padding.
                if (counting) {
                    const int64_t c = column(std::min(p0.X, p1.X) - kPad), r = row(std::min(p0.Y, p1.Y) - kPad);
                    // An edge at the box's low border gets column or row -1 from the padding and
                    // takes the general path, which clamps. No upper check is needed, as the
                    // padded low side cannot pass the far border.
                    if (c >= 0 && r >= 0 && c == column(std::max(p0.X, p1.X) + kPad) &&
                        r == row(std::max(p0.Y, p1.Y) + kPad)) {
                        singleCell[id] = uint32_t(r * columns_ + c);
                        perCell(singleCell[id], id);
                        continue;
                    }
                }
                forCellsNearSegment(p0, p1, 0, [&](uint32_t cell) {
                    perCell(cell, id);
                    return false;
                });
            }
        }
        counting = false;
    };
    forEachEdge([&](uint32_t cell, uint32_t) { ++count[cell + 1]; });
    for (uint64_t c = 0; c < cells; ++c)
        count[c + 1] += count[c];
    // Copied before the fill, which uses count as write cursors and moves each one up to the next
    // cell's start.
    cellStart_ = count;
    cellEdges_.resize(cellStart_[cells]);
    forEachEdge([&](uint32_t cell, uint32_t id) { cellEdges_[count[cell]++] = id; });
}

uint32_t EdgeGrid::cellOf(const ClipperLib::IntPoint& p) const
{
    // Rounding down puts a point just left of the box in column -1, where plain division would
    // give 0.
    const int64_t c = column(p.X), r = row(p.Y);
    if (edgePolygon_.empty() || c < 0 || c >= columns_ || r < 0 || r >= rows_)
        return kNoCell;
    return uint32_t(r * columns_ + c);
}

ClipperLib::IntPoint EdgeGrid::cellCentre(uint32_t cell) const
{
    const int64_t c = int64_t(cell) % columns_, r = int64_t(cell) / columns_;
    return ClipperLib::IntPoint(originX_ + c * cellSize_ + cellSize_ / 2, originY_ + r * cellSize_ + cellSize_ / 2);
}

void EdgeGrid::collect(uint32_t cell, std::vector<uint32_t>& out) const
{
    for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t id = cellEdges_[k];
        if (seen_[id] != stamp_) {
            seen_[id] = stamp_;
            out.push_back(id);
        }
    }
}

// Stamp 0 means never seen, so when the counter wraps the old marks are wiped and counting
// restarts at 1. Otherwise a mark from an old query could hide an edge.
static void nextStamp(std::vector<uint32_t>& seen, uint32_t& stamp)
{
    if (++stamp == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        stamp = 1;
    }
}

void EdgeGrid::edgesNearSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, int64_t margin,
                                std::vector<uint32_t>& out) const
{
    if (edgePolygon_.empty())
        return;
    nextStamp(seen_, stamp_);
    forCellsNearSegment(a, b, margin, [&](uint32_t cell) {
        collect(cell, out);
        return false;
    });
}

void EdgeGrid::edgesOnRightRay(const ClipperLib::IntPoint& p, std::vector<uint32_t>& out) const
{
    if (edgePolygon_.empty())
        return;
    nextStamp(seen_, stamp_);
    const int64_t firstRow = row(p.Y - kPad), lastRow = row(p.Y + kPad);
    if (lastRow < 0 || firstRow >= rows_)
        return;
    // A ray starting left of the grid begins at column 0; one starting beyond the last column
    // visits no cell.
    const int64_t c0 = std::max<int64_t>(column(p.X - kPad), 0);
    for (int64_t r = std::max<int64_t>(firstRow, 0); r <= std::min<int64_t>(lastRow, rows_ - 1); ++r)
        for (int64_t c = c0; c < columns_; ++c)
            collect(uint32_t(r * columns_ + c), out);
}

} // namespace engine
