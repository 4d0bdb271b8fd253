#pragma once
// The parts of one layer filed by a grid over their bounding boxes: the parts
// whose boxes overlap a given box are found without testing every part, so a
// plate of thousands of islands per layer costs in proportion to its islands.
#include <cstdint>
#include <vector>

#include "engine/Polygons.h"

class SliceLayer;

namespace engine {

class PartBoxIndex {
public:
    // The layer must outlive the index and keep its parts meanwhile.
    explicit PartBoxIndex(const SliceLayer& layer);

    // Indexes of the parts whose boxes overlap box (touching counts), in
    // layer order, as a walk over all parts would meet them.
    void overlapping(const BoundingBox& box, std::vector<int>& out) const;

private:
    const SliceLayer& layer_;
    bool filed_ = false; // few parts are cheaper to walk
    int64_t originX_ = 0, originY_ = 0, cell_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_; // parts of cell c: entries_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<int> entries_;
    std::vector<int> apart_; // parts whose boxes reach too far to file
};

} // namespace engine
