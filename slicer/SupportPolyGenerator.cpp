#include "slicer/SupportPolyGenerator.h"

#include <algorithm>
#include <limits>

using ClipperLib::IntPoint;

namespace {

// Below every crossing: the lowest one has nothing under it.
constexpr int64_t kNothingBelow = std::numeric_limits<int64_t>::min() / 4;

bool cellsAllocated(const SupportStorage& s)
{
    const int64_t count = int64_t(s.gridWidth) * int64_t(s.gridHeight);
    return s.gridWidth > 0 && s.gridHeight > 0 && int64_t(s.grid.size()) >= count &&
           int64_t(s.enabled.size()) >= count;
}

// The grid's own rule: the first crossing whose gap below holds z decides.
bool cellNeedsSupport(const SupportStorage& s, int64_t index, int32_t z, int32_t zDistance)
{
    const std::vector<SupportPoint>& points = s.grid[size_t(index)];
    const std::vector<bool>& bits = s.enabled[size_t(index)];
    for (size_t i = 0; i < points.size(); ++i) {
        if (int64_t(points[i].z) - zDistance >= z && (i == 0 || int64_t(points[i - 1].z) + zDistance < z))
            return i < bits.size() && bits[i];
    }
    return false;
}

} // namespace

SupportSpans::SupportSpans(const SupportStorage& s)
{
    gridData_ = s.grid.data();
    gridWidth_ = s.gridWidth;
    gridHeight_ = s.gridHeight;
    zDistance_ = s.zDistance;
    gridOffset_ = s.gridOffset;
    if (!s.generated || !cellsAllocated(s))
        return;
    const int64_t zd = s.zDistance;
    // The outer ring never carries support, so it gets no range. A range
    // holds every height at which its crossing could decide; the generator
    // still asks the cell itself, so overlapping ranges cost no exactness.
    for (int32_t y = 1; y < s.gridHeight - 1; ++y) {
        for (int32_t x = 1; x < s.gridWidth - 1; ++x) {
            const int32_t index = x + y * s.gridWidth;
            const std::vector<SupportPoint>& points = s.grid[size_t(index)];
            const std::vector<bool>& bits = s.enabled[size_t(index)];
            for (size_t i = 0; i < points.size() && i < bits.size(); ++i) {
                if (!bits[i])
                    continue;
                const int64_t lo = (i == 0) ? kNothingBelow : int64_t(points[i - 1].z) + zd;
                const int64_t hi = int64_t(points[i].z) - zd;
                if (lo >= hi)
                    continue;
                lo_.push_back(lo);
                hi_.push_back(hi);
                cellOf_.push_back(index);
            }
        }
    }
    byLo_.resize(lo_.size());
    byHi_.resize(lo_.size());
    for (uint32_t i = 0; i < byLo_.size(); ++i)
        byLo_[i] = byHi_[i] = i;
    std::stable_sort(byLo_.begin(), byLo_.end(), [&](uint32_t a, uint32_t b) { return lo_[a] < lo_[b]; });
    std::stable_sort(byHi_.begin(), byHi_.end(), [&](uint32_t a, uint32_t b) { return hi_[a] < hi_[b]; });
    built_ = true;
}

bool SupportSpans::builtFor(const SupportStorage& s) const
{
    return gridData_ == s.grid.data() && gridWidth_ == s.gridWidth && gridHeight_ == s.gridHeight &&
           zDistance_ == s.zDistance && gridOffset_ == s.gridOffset && built_;
}

void SupportSpans::changeCount(int32_t cell, int delta)
{
    int32_t& c = count_[size_t(cell)];
    c += delta;
    const uint64_t bit = uint64_t(1) << (cell & 63);
    if (c > 0)
        activeBits_[size_t(cell) >> 6] |= bit;
    else
        activeBits_[size_t(cell) >> 6] &= ~bit;
}

void SupportSpans::holdCells(bool hold)
{
    if (hold == !count_.empty())
        return;
    if (hold) {
        const size_t cells = size_t(gridWidth_) * size_t(gridHeight_);
        count_.assign(cells, 0);
        activeBits_.assign((cells + 63) / 64, 0);
        marks_.assign(cells, 0);
    } else {
        // Every count is zero and marks are wiped after each use.
        std::vector<int32_t>().swap(count_);
        std::vector<uint64_t>().swap(activeBits_);
        std::vector<int32_t>().swap(marks_);
    }
}

void SupportSpans::moveTo(int32_t z)
{
    const size_t n = byLo_.size();
    // Which ranges have started and ended depends on z alone: those with
    // lo < z and those with hi < z, and every ended range has started. When
    // as many have ended as started, no cell has a range holding z.
    size_t started = started_, ended = ended_;
    if (z >= currentZ_) {
        while (started < n && lo_[byLo_[started]] < z)
            ++started;
        while (ended < n && hi_[byHi_[ended]] < z)
            ++ended;
    } else {
        while (ended > 0 && hi_[byHi_[ended - 1]] >= z)
            --ended;
        while (started > 0 && lo_[byLo_[started - 1]] >= z)
            --started;
    }
    if (started == ended) {
        holdCells(false);
        started_ = started;
        ended_ = ended;
        currentZ_ = z;
        return;
    }
    // Without the arrays every count is zero, as when as many have ended as started.
    holdCells(true);
    if (z >= currentZ_) {
        // Going up: ranges start once lo < z and end once hi < z; a range
        // that ends here has started, so counts never go below zero.
        while (started_ < n && lo_[byLo_[started_]] < z)
            changeCount(cellOf_[byLo_[started_++]], 1);
        while (ended_ < n && hi_[byHi_[ended_]] < z)
            changeCount(cellOf_[byHi_[ended_++]], -1);
    } else {
        while (ended_ > 0 && hi_[byHi_[ended_ - 1]] >= z)
            changeCount(cellOf_[byHi_[--ended_]], 1);
        while (started_ > 0 && lo_[byLo_[started_ - 1]] >= z)
            changeCount(cellOf_[byLo_[--started_]], -1);
    }
    currentZ_ = z;
}

SupportPolyGenerator::SupportPolyGenerator(SupportStorage& storage, int z) : storage(storage), z(z)
{
    if (!storage.generated || !storage.supportNeeded || !cellsAllocated(storage))
        return;
    zDistance = storage.zDistance;
    ownDone.assign(size_t(storage.gridWidth) * size_t(storage.gridHeight), 0);
    done = ownDone.data();
    for (int32_t y = 1; y < storage.gridHeight - 1; ++y)
        for (int32_t x = 1; x < storage.gridWidth - 1; ++x) {
            const IntPoint cell(x, y);
            if (done[x + y * storage.gridWidth] == 0 && needSupportAt(cell))
                lazyFill(cell);
        }
    ownDone.clear();
    ownDone.shrink_to_fit();
    polygons = polygons.offset(storage.xyDistance, ClipperLib::jtMiter);
}

SupportPolyGenerator::SupportPolyGenerator(SupportStorage& storage, int z, SupportSpans& sweep)
    : storage(storage), z(z)
{
    if (!sweep.builtFor(storage)) {
        // Spans of another grid would name the wrong cells: scan this one.
        SupportPolyGenerator full(storage, z);
        polygons = full.polygons;
        zDistance = full.zDistance;
        return;
    }
    if (!storage.generated || !storage.supportNeeded || !cellsAllocated(storage))
        return;
    zDistance = storage.zDistance;
    sweep.moveTo(z);
    spans = &sweep;
    done = sweep.marks_.data();
    const int64_t width = storage.gridWidth;
    // Set bits in index order are the row-by-row, left-to-right scan.
    for (size_t word = 0; word < sweep.activeBits_.size(); ++word) {
        for (uint64_t bits = sweep.activeBits_[word]; bits != 0; bits &= bits - 1) {
            const int64_t index = int64_t(word) * 64 + __builtin_ctzll(bits);
            const IntPoint cell(index % width, index / width);
            if (done[index] == 0 && needSupportAt(cell))
                lazyFill(cell);
        }
    }
    for (int32_t index : taken)
        done[index] = 0;
    polygons = polygons.offset(storage.xyDistance, ClipperLib::jtMiter);
}

bool SupportPolyGenerator::needSupportAt(const IntPoint& p) const
{
    if (p.X < 1 || p.Y < 1 || p.X >= storage.gridWidth - 1 || p.Y >= storage.gridHeight - 1)
        return false;
    const int64_t index = p.X + p.Y * int64_t(storage.gridWidth);
    if (done[index] != 0)
        return false;
    // A cell without a range holding z cannot need support here.
    if (spans != nullptr && !spans->active(index))
        return false;
    return cellNeedsSupport(storage, index, z, zDistance);
}

void SupportPolyGenerator::take(const IntPoint& p)
{
    const int32_t index = int32_t(p.X + p.Y * int64_t(storage.gridWidth));
    done[index] = fillCount;
    if (spans != nullptr)
        taken.push_back(index);
}

IntPoint SupportPolyGenerator::cellCentre(const IntPoint& p) const
{
    return p * storage.gridScale + storage.gridOffset;
}

void SupportPolyGenerator::lazyFill(IntPoint start)
{
    fillCount += 1;
    engine::PolygonRef poly = polygons.appendPolygon();
    std::vector<IntPoint> left;
    const int64_t h = storage.gridScale / 2;
    while (true) {
        IntPoint p = start;
        take(p);
        while (needSupportAt(p + IntPoint(1, 0))) {
            p.X += 1;
            take(p);
        }
        left.push_back(cellCentre(start) - (left.empty() ? IntPoint(h, h) : IntPoint(h, 0)));
        poly.appendPoint(poly.size() == 0 ? cellCentre(p) - IntPoint(0, h) : cellCentre(p));

        start.Y += 1;
        while (!needSupportAt(start) && start.X <= p.X)
            start.X += 1;
        if (start.X > p.X)
            break;
        while (needSupportAt(start - IntPoint(1, 0)) && start.X > 1)
            start.X -= 1;
    }
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        poly.appendPoint(*it);
}
