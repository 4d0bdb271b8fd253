#pragma once
// The engine's polygon layer: closed integer polygons (the last point joins
// the first, which is not repeated), Boolean operations and offsets through
// Clipper, crossing-count point tests and the split into parts.
#include <cstdint>
#include <vector>

#include "clipper.hpp"
#include "engine/Geometry.h"

namespace engine {

// Returned wherever an index is asked for and none exists.
constexpr uint32_t NO_INDEX = 0xFFFFFFFFu;

class Polygons;
class PolygonsPart;
class PartsView;

// A handle to one polygon of a set; valid until the set's list of polygons
// is resized, reordered or destroyed.
class PolygonRef {
public:
    explicit PolygonRef(ClipperLib::Path& polygon) : polygon_(&polygon) {}

    uint32_t size() const { return uint32_t(polygon_->size()); }
    ClipperLib::IntPoint& operator[](uint32_t i) const { return (*polygon_)[i]; }
    ClipperLib::Path::iterator begin() const { return polygon_->begin(); }
    ClipperLib::Path::iterator end() const { return polygon_->end(); }
    ClipperLib::Path& path() const { return *polygon_; }

    void appendPoint(const ClipperLib::IntPoint& p) { polygon_->push_back(p); }
    void remove(uint32_t i) { polygon_->erase(polygon_->begin() + i); }
    void clear() { polygon_->clear(); }

    bool orientation() const { return ClipperLib::Orientation(*polygon_); }
    double area() const { return ClipperLib::Area(*polygon_); }
    // Centre of mass; a polygon without area gives the mean of its points.
    ClipperLib::IntPoint centroid() const;
    // Perimeter including the closing edge, each edge truncated to whole micrometres.
    int64_t length() const;
    void reverse() { ClipperLib::ReversePath(*polygon_); }
    // Crossing count; a point on an edge or vertex gives borderResult.
    bool inside(const ClipperLib::IntPoint& p, bool borderResult = false) const;
    // Drops points closer than the minimal segment, then points within the
    // allowed error of the line through their neighbours. Polygons left with
    // fewer than three points are emptied.
    void simplify(int32_t minSegmentSquared, int32_t allowedErrorSquared);

private:
    ClipperLib::Path* polygon_;
};

class Polygons {
public:
    Polygons() = default;

    uint32_t size() const { return uint32_t(paths_.size()); }
    bool empty() const { return paths_.empty(); }
    // A handle even through a const set, so read-only callers can use the
    // PolygonRef operations; they must not change points through it.
    PolygonRef operator[](uint32_t i) const
    {
        return PolygonRef(const_cast<ClipperLib::Path&>(paths_[i]));
    }

    void add(const PolygonRef& polygon) { paths_.push_back(polygon.path()); }
    void add(const Polygons& other) { paths_.insert(paths_.end(), other.paths_.begin(), other.paths_.end()); }
    // Appends an empty polygon; the handle stays valid until the next append.
    PolygonRef appendPolygon()
    {
        paths_.emplace_back();
        return PolygonRef(paths_.back());
    }
    void remove(uint32_t i) { paths_.erase(paths_.begin() + i); }
    void clear() { paths_.clear(); }

    // Clipper's own representation, for the few callers that talk to it directly.
    ClipperLib::Paths& paths() { return paths_; }
    const ClipperLib::Paths& paths() const { return paths_; }

    Polygons intersection(const Polygons& other) const;
    Polygons difference(const Polygons& other) const;
    Polygons unionWith(const Polygons& other) const;
    // Negative distances shrink outer contours and widen holes.
    Polygons offset(int32_t distance, ClipperLib::JoinType joinType = ClipperLib::jtMiter) const;
    // The polygons taken as open paths with square ends, widened on each side.
    Polygons offsetPolyLine(int32_t distance, ClipperLib::JoinType joinType = ClipperLib::jtMiter) const;

    // Crossing count over all polygons together, so a point in a hole is outside.
    bool inside(const ClipperLib::IntPoint& p, bool borderResult = false) const;
    // Index of the innermost polygon enclosing p, or NO_INDEX.
    uint32_t findInside(const ClipperLib::IntPoint& p, bool borderResult = false) const;

    // Islands inside a hole come before the part whose hole holds them.
    std::vector<PolygonsPart> splitIntoParts(bool unionAll = false) const;
    // Replaces this set by the split polygons, each part before the islands in
    // its holes, and returns their grouping as indices into this set.
    PartsView splitIntoPartsView(bool unionAll = false);

protected:
    ClipperLib::Paths paths_;
};

// The outline first, then its holes.
class PolygonsPart : public Polygons {
public:
    PolygonsPart() = default;
    explicit PolygonsPart(const Polygons& polygons) : Polygons(polygons) {}
};

// Parts as lists of polygon indices (outline first) into one set.
class PartsView : public std::vector<std::vector<uint32_t>> {
public:
    explicit PartsView(Polygons& polygons) : polygons(polygons) {}

    // Index of the first part that lists polygonIndex, or NO_INDEX; on success
    // the part's outline index goes to outlineIndexOut when given.
    uint32_t getPartContaining(uint32_t polygonIndex, uint32_t* outlineIndexOut = nullptr) const;
    PolygonsPart assemblePart(uint32_t partIndex) const;
    PolygonsPart assemblePartContaining(uint32_t polygonIndex, uint32_t* outlineIndexOut = nullptr) const;

    Polygons& polygons;
};

// Turns every point of every polygon in place.
void rotatePolygons(Polygons& polygons, const RotationMatrix2D& matrix);

// Edge p0->p1 against the ray from p toward +X: 1 crosses, 0 p on the edge,
// -1 neither. The lower end counts and the upper does not, so a vertex on the
// ray is counted once.
int16_t edgeRayCrossing(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& p0, const ClipperLib::IntPoint& p1);

// Squared distance from b to the segment a-c. flag (when given) tells where b
// projects: -1 before a, 1 beyond c, 0 onto the segment; untouched when a == c.
int64_t squaredDistanceToSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                                 const ClipperLib::IntPoint& c, int16_t* flag = nullptr);

} // namespace engine

// The box of a polygon set.
class BoundingBox {
public:
    ClipperLib::IntPoint min, max;

    BoundingBox();
    explicit BoundingBox(const engine::Polygons& polygons);

    // An empty set leaves min above max, which overlaps nothing.
    void compute(const engine::Polygons& polygons);
    // Boxes that only touch overlap.
    bool overlaps(const BoundingBox& other) const
    {
        return max.X >= other.min.X && other.max.X >= min.X && max.Y >= other.min.Y && other.max.Y >= min.Y;
    }
};
