/*
 * Finds the parts of a layer whose bounding boxes overlap a given box. The constructor files part
 * numbers in a uniform grid, stored as one flat list with a start offset per cell, and sets
 * far-reaching boxes apart. A query gathers candidates from the cells it touches and from the
 * parts set apart, tests the real boxes, and returns ascending part numbers without repeats. Small
 * layers skip the grid and are walked.
 */
#include "engine/PartBoxIndex.h"

#include <algorithm>

#include "engine/EdgeGrid.h"
#include "engine/SliceLayer.h"

namespace engine {

namespace {

// Below this many parts a plain walk wins.
constexpr size_t kFiledFrom = 32;

// Far beyond any plate: a box reaching this far (an unset one sits at the
// lowest 64-bit value) is tested on its own rather than filed.
constexpr int64_t kFarOut = int64_t(1) << 40;

// The comparison is strict, so a box of a single point or line is not empty.
bool emptyBox(const BoundingBox& box)
{
    return box.min.X > box.max.X || box.min.Y > box.max.Y;
}

bool farOut(const BoundingBox& box)
{
    // Two sides are enough for a box that is not empty: a minimum beyond the limit puts the
    // maximum beyond it too.
    return box.min.X < -kFarOut || box.min.Y < -kFarOut || box.max.X > kFarOut || box.max.Y > kFarOut;
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi)
{
    return std::max(lo, std::min(hi, v));
}

} // namespace

PartBoxIndex::PartBoxIndex(const SliceLayer& layer) : layer_(layer)
{
    const std::vector<SliceLayerPart>& parts = layer.parts;
    if (parts.size() < kFiledFrom)
        return;
    ClipperLib::cInt minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    double extents = 0;
    size_t boxes = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const BoundingBox& b = parts[k].boundingBox;
        // An empty box enters neither the grid nor apart_, so a grid query does not report it.
        if (emptyBox(b))
            continue;
        if (farOut(b)) {
            apart_.push_back(int(k));
            continue;
        }
        minX = std::min(minX, b.min.X);
        minY = std::min(minY, b.min.Y);
        maxX = std::max(maxX, b.max.X);
        maxY = std::max(maxY, b.max.Y);
        extents += double(std::max<int64_t>(b.max.X - b.min.X, b.max.Y - b.min.Y));
        ++boxes;
    }
    // Set even when no box went into the grid, so that a query then looks only at the parts set
    // apart.
    filed_ = true;
    if (boxes == 0)
        return;
    // Cells about the size of a typical part; never more cells than a few per part.
    const int64_t start = std::max<int64_t>(1, int64_t(extents / double(boxes)));
    const GridShape shape = fitGrid(minX, minY, maxX, maxY, start, 4.0 * double(boxes) + 16.0);
    cell_ = shape.cell;
    columns_ = shape.columns;
    rows_ = shape.rows;
    originX_ = minX;
    originY_ = minY;

    // Each part is filed under every cell its box covers, counted first.
    auto eachCell = [&](const BoundingBox& b, auto&& visit) {
        // The origin is the least corner of the filed boxes, so these differences are never
        // negative and the division rounds down.
        const int64_t c0 = (b.min.X - originX_) / cell_, c1 = (b.max.X - originX_) / cell_;
        const int64_t r0 = (b.min.Y - originY_) / cell_, r1 = (b.max.Y - originY_) / cell_;
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c)
                visit(size_t(r * columns_ + c));
    };
    cellStart_.assign(size_t(columns_ * rows_) + 1, 0);
    auto filed = [](const BoundingBox& b) { return !emptyBox(b) && !farOut(b); };
    // Counts go one place up so that the running sum turns them into starts: cells holding 2, 0
    // and 3 parts give 0, 2, 2, 5. The last value is the total number of entries.
    for (const SliceLayerPart& part : parts)
        if (filed(part.boundingBox))
            eachCell(part.boundingBox, [&](size_t c) { ++cellStart_[c + 1]; });
    for (size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    entries_.resize(size_t(cellStart_.back()));
    // A copy serves as write positions, because cellStart_ must keep the starts. This pass has to
    // use the same filter as the counting pass, or entries would run into the next cell.
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < parts.size(); ++k)
        if (filed(parts[k].boundingBox))
            eachCell(parts[k].boundingBox, [&](size_t c) { entries_[size_t(fill[c]++)] = int(k); });
}

void PartBoxIndex::overlapping(const BoundingBox& box, std::vector<int>& out) const
{
    out.clear();
    const std::vector<SliceLayerPart>& parts = layer_.parts;
    // Few parts, or a query the grid cannot hold: walked.
    if (!filed_ || farOut(box)) {
        for (size_t k = 0; k < parts.size(); ++k)
            if (box.overlaps(parts[k].boundingBox))
                out.push_back(int(k));
        return;
    }
    for (int k : apart_)
        if (box.overlaps(parts[size_t(k)].boundingBox))
            out.push_back(k);
    // The last coordinates the grid covers: from origin 0, ten columns of 50 end at 499.
    const int64_t lastX = originX_ + columns_ * cell_ - 1, lastY = originY_ + rows_ * cell_ - 1;
    // A box wholly outside is turned away here, since the clamping below would pull it into the
    // edge cells.
    if (columns_ > 0 && !emptyBox(box) && box.max.X >= originX_ && box.max.Y >= originY_ && box.min.X <= lastX &&
        box.min.Y <= lastY) {
        const int64_t c0 = clampTo((box.min.X - originX_) / cell_, 0, columns_ - 1);
        const int64_t c1 = clampTo((box.max.X - originX_) / cell_, 0, columns_ - 1);
        const int64_t r0 = clampTo((box.min.Y - originY_) / cell_, 0, rows_ - 1);
        const int64_t r1 = clampTo((box.max.Y - originY_) / cell_, 0, rows_ - 1);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) {
                const size_t cell = size_t(r * columns_ + c);
                // Sharing a cell does not prove an overlap, so the boxes themselves are compared.
                for (int e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e)
                    if (box.overlaps(parts[size_t(entries_[size_t(e)])].boundingBox))
                        out.push_back(entries_[size_t(e)]);
            }
    }
    // A part covering several cells is found once in each. Sorting brings the repeats together for
    // unique and gives the same ascending order as the plain walk.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace engine
