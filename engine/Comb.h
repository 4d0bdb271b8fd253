#pragma once
// Travel combing: keeps travel moves inside a layer's comb boundary so the
// head crosses printed area instead of open air and need not retract.
//
// The travel is turned onto +X; every boundary polygon that crosses it is
// passed along its own outline 200 um inside, and the chain is then shortened
// to the points that cannot be skipped without crossing the boundary.
#include <cstdint>
#include <memory>
#include <vector>

#include "clipper.hpp"
#include "engine/Geometry.h"
#include "engine/Polygons.h"

namespace engine {

class EdgeGrid;

class Comb {
public:
    // Auto indexes boundaries with many edges; the results are the same either way.
    enum class Index { Auto, Always, Never };

    // The boundary must outlive the Comb and keep its number of polygons.
    explicit Comb(const Polygons& boundary, Index index = Index::Auto);
    ~Comb();
    Comb(const Comb&) = delete;
    Comb& operator=(const Comb&) = delete;

    // True: travel start, the appended points, end. False: no route; ignore
    // whatever was appended.
    bool calc(ClipperLib::IntPoint start, ClipperLib::IntPoint end, std::vector<ClipperLib::IntPoint>& combPoints);
    // A point on an edge counts as outside.
    bool inside(const ClipperLib::IntPoint& p) const;
    // Moves p onto the nearest edge within 2 mm and distance to its left.
    bool moveInside(ClipperLib::IntPoint* p, int32_t distance) const;

    bool preTest(const ClipperLib::IntPoint& start, const ClipperLib::IntPoint& end);
    bool collisionTest(const ClipperLib::IntPoint& start, const ClipperLib::IntPoint& end);
    void calcMinmax_t();
    uint32_t getPolygonAbove(int64_t x) const;
    ClipperLib::IntPoint getBounderyPointWithOffset(uint32_t polygonIndex, uint32_t pointIndex) const;

    const Polygons& boundary;
    std::vector<int64_t> crossingMinX, crossingMaxX;
    std::vector<uint32_t> crossingMinIndex, crossingMaxIndex;
    RotationMatrix2D rotation;
    ClipperLib::IntPoint rotatedStart, rotatedEnd;

private:
    // Crossing count along the ray toward +X; onEdge tells a point on the boundary.
    bool rayInside(const ClipperLib::IntPoint& p, bool* onEdge = nullptr) const;
    void computeRowCentres(uint32_t row) const;

    std::unique_ptr<EdgeGrid> grid_;
    ClipperLib::IntPoint lineStart_, lineEnd_; // the last tested travel, unrotated
    std::vector<uint32_t> touched_; // polygons whose crossing entries differ from "none"
    mutable std::vector<uint32_t> candidates_;
    std::vector<ClipperLib::IntPoint> work_; // the detour before shortening, kept for its capacity
    // Per grid cell: whether its centre is inside (1) or not (0), 2 when the
    // centre lies on an edge, kRowNotSwept before its row is swept.
    static constexpr int8_t kRowNotSwept = -1;
    mutable std::vector<int8_t> cellInside_;
    mutable std::vector<uint32_t> seen_; // per edge: the sweep step that last counted it
    mutable uint32_t stamp_ = 0;
};

} // namespace engine
