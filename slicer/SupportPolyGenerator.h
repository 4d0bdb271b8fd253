#pragma once
// The support area of one height, built from the plate's support grid: every
// group of cells that needs support there becomes one polygon (a stack of row
// runs growing upward), and all are grown by the grid's xy distance.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Polygons.h"
#include "slicer/SupportStorage.h"

// Sweep state over one grid for a series of heights: every enabled crossing
// gives its cell a height range, and moving to a height applies only the
// ranges that start or end on the way, so a layer costs what its own support
// cells cost instead of a visit to every cell. Build it once for all layers
// of a grid that does not change in between; one generator uses it at a time.
class SupportSpans {
public:
    SupportSpans() = default;
    explicit SupportSpans(const SupportStorage& storage);

    bool builtFor(const SupportStorage& storage) const;
    // The height last moved to, below every height before the first use.
    int64_t height() const { return currentZ_; }
    size_t rangeCount() const { return lo_.size(); }
    // Whether it holds memory per cell: only while some range holds the height.
    bool holdsCells() const { return !count_.empty(); }

private:
    friend class SupportPolyGenerator;

    // Makes active exactly the cells with a range holding z (lo < z <= hi).
    void moveTo(int32_t z);
    // The per-cell arrays exist only while some range holds the current
    // height: a sweep above or between the supports holds no memory per cell.
    void holdCells(bool hold);
    bool active(int64_t cell) const { return (activeBits_[size_t(cell) >> 6] >> (cell & 63)) & 1u; }
    void changeCount(int32_t cell, int delta);

    std::vector<int64_t> lo_, hi_;
    std::vector<int32_t> cellOf_;
    std::vector<uint32_t> byLo_, byHi_; // range ids by ascending lo, by ascending hi
    size_t started_ = 0;                // ranges with lo < current z
    size_t ended_ = 0;                  // ranges with hi < current z
    int64_t currentZ_ = INT64_MIN;
    bool built_ = false;
    std::vector<int32_t> count_;        // per cell: ranges holding the current z
    std::vector<uint64_t> activeBits_;
    std::vector<int32_t> marks_;        // the generator's region marks, zero between uses

    // What the spans were built from, to notice a rebuilt grid.
    const void* gridData_ = nullptr;
    int32_t gridWidth_ = 0, gridHeight_ = 0, zDistance_ = 0;
    ClipperLib::IntPoint gridOffset_{0, 0};
};

class SupportPolyGenerator {
public:
    // Visits every cell of the grid.
    SupportPolyGenerator(SupportStorage& storage, int z);
    // Visits only the cells whose ranges in spans (built on this grid) hold z;
    // the polygons are the same.
    SupportPolyGenerator(SupportStorage& storage, int z, SupportSpans& spans);
    ~SupportPolyGenerator() = default;

    engine::Polygons polygons;
    SupportStorage& storage;
    int32_t z;
    int32_t zDistance = 0;

private:
    // Per cell the number of the region that took it, 0 while free. Owned
    // here for a full scan, borrowed from the spans otherwise.
    std::vector<int32_t> ownDone;
    int32_t* done = nullptr;
    const SupportSpans* spans = nullptr;
    std::vector<int32_t> taken; // cells marked, to wipe borrowed marks afterwards
    int32_t fillCount = 0;

    bool needSupportAt(const ClipperLib::IntPoint& cell) const;
    void take(const ClipperLib::IntPoint& cell);
    void lazyFill(ClipperLib::IntPoint startCell);
    ClipperLib::IntPoint cellCentre(const ClipperLib::IntPoint& cell) const;
};
