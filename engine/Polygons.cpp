/*
 * Combines, offsets, simplifies and queries sets of closed integer paths, leaving boolean and
 * offset work to Clipper. The point tests share edgeRayCrossing, which classifies one edge against
 * a ray toward +X; their callers count crossings and read the parity. Splitting into parts builds
 * a Clipper tree whose levels alternate between outlines and holes, then walks it into separate
 * parts or into a reordered path set with index lists. The boolean and offset operations return
 * new sets, while simplify, splitIntoPartsView and rotatePolygons change paths in place.
 */
#include "engine/Polygons.h"

#include <algorithm>
#include <limits>

using ClipperLib::IntPoint;

namespace engine {

namespace {

constexpr double kMiterLimit = 1.2;
// In coordinate units: how far the segments replacing a round join may stray from the true arc.
// Other join types ignore it.
constexpr double kArcTolerance = 10.0;

Polygons clip(const ClipperLib::Paths& subject, const ClipperLib::Paths& clipPaths, ClipperLib::ClipType type,
              ClipperLib::PolyFillType fill)
{
    Polygons result;
    ClipperLib::Clipper clipper(0);
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clipPaths, ClipperLib::ptClip, true);
    clipper.Execute(type, result.paths(), fill, fill);
    return result;
}

Polygons offsetPaths(const ClipperLib::Paths& paths, int32_t distance, ClipperLib::JoinType joinType,
                     ClipperLib::EndType endType)
{
    Polygons result;
    ClipperLib::ClipperOffset offsetter(kMiterLimit, kArcTolerance);
    offsetter.AddPaths(paths, joinType, endType);
    offsetter.MiterLimit = kMiterLimit;
    offsetter.Execute(result.paths(), double(distance));
    return result;
}

// With unionAll, areas covered twice by paths of the same direction stay filled; without it,
// even-odd filling turns them into holes.
void unionTree(const ClipperLib::Paths& paths, bool unionAll, ClipperLib::PolyTree& tree)
{
    const ClipperLib::PolyFillType fill = unionAll ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
    ClipperLib::Clipper clipper(0);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, tree, fill, fill);
}

// An island inside a hole starts a part of its own and is appended during the recursion, before
// the part around it: a ring with an island yields the island as part 0 and the ring as part 1.
void collectParts(const ClipperLib::PolyNode& node, std::vector<PolygonsPart>& parts)
{
    for (const ClipperLib::PolyNode* outline : node.Childs) {
        PolygonsPart part;
        part.paths().push_back(outline->Contour);
        for (const ClipperLib::PolyNode* hole : outline->Childs) {
            part.paths().push_back(hole->Contour);
            collectParts(*hole, parts);
        }
        parts.push_back(std::move(part));
    }
}

// Unlike collectParts, lists the surrounding part first. A part's indexes need not be consecutive:
// an outline with two holes, the first holding an island, is stored as outline 0, hole 1, island
// 2, hole 3, so view[0] is {0, 1, 3} and view[1] is {2}.
void collectPartsView(const ClipperLib::PolyNode& node, Polygons& reordered, PartsView& view)
{
    for (const ClipperLib::PolyNode* outline : node.Childs) {
        const size_t k = view.size();
        view.emplace_back();
        // Go through view[k] each time: the recursion appends to view and may move its elements,
        // leaving a held reference dangling.
        view[k].push_back(reordered.size());
        reordered.paths().push_back(outline->Contour);
        for (const ClipperLib::PolyNode* hole : outline->Childs) {
            view[k].push_back(reordered.size());
            reordered.paths().push_back(hole->Contour);
            collectPartsView(*hole, reordered, view);
        }
    }
}

int16_t crossingSign(int64_t t)
{
    if (t == 0)
        return 0;
    return t > 0 ? 1 : -1;
}

} // namespace

// Adds the crossings of one closed path with the ray from p toward +X;
// false as soon as p lies on an edge. An empty path adds nothing.
static bool addRayCrossings(const ClipperLib::Path& poly, const IntPoint& p, uint32_t& crossings)
{
    if (poly.empty())
        return true;
    // Starting from the last point makes the closing edge the first one tested.
    IntPoint p0 = poly.back();
    for (const IntPoint& p1 : poly) {
        const int16_t r = edgeRayCrossing(p, p0, p1);
        // The count is incomplete from here on, so callers must not use it after false.
        if (r == 0)
            return false;
        if (r == 1)
            crossings++;
        p0 = p1;
    }
    return true;
}

// Returns 1 when the ray from p toward +X crosses the edge, 0 when p lies on it, otherwise -1. A
// sloping edge includes its lower end but not its upper one, so a ray through a vertex counts once
// where the path passes through its height, twice at a dip and not at all at a peak. For p (4, 5)
// and the edge (10, 0) to (10, 10): 0 * 5 - (4 - 10) * 10 = 60, hence 1.
int16_t edgeRayCrossing(const IntPoint& p, const IntPoint& p0, const IntPoint& p1)
{
    if (std::max(p0.X, p1.X) < p.X)
        return -1;
    const int64_t dy = p1.Y - p0.Y;
    if (dy < 0) {
        if (p1.Y <= p.Y && p.Y < p0.Y)
            return crossingSign((p1.X - p0.X) * (p1.Y - p.Y) - (p1.X - p.X) * dy);
        // p may still equal p0, the upper end; the preceding edge of the loop ends there and
        // reports the hit.
        return -1;
    }
    if (p.Y < p0.Y)
        return -1;
    if (p.Y < p1.Y)
        return crossingSign((p1.X - p0.X) * (p.Y - p0.Y) - (p.X - p0.X) * dy);
    if (p.Y == p1.Y) {
        if (p.X == p1.X)
            return 0;
        // The first test ruled out p beyond the right end, so only the left end needs checking.
        if (dy == 0 && std::min(p0.X, p1.X) <= p.X)
            return 0;
        return -1;
    }
    return -1;
}

// Squared distance of b from the segment a to c; flag says whether b projects before a (-1),
// beyond c (1) or between them (0). For a (0, 0), c (100, 0), b (30, 40): proj is 3000 / 100 = 30,
// the foot is (30, 0) and the result 1600.
int64_t squaredDistanceToSegment(const IntPoint& a, const IntPoint& b, const IntPoint& c, int16_t* flag)
{
    const IntPoint ac = c - a;
    const int64_t l = pointLength(ac);
    // Avoids dividing by zero. The flag is not written here, so callers must initialise it.
    if (l == 0)
        return 0;
    const IntPoint ab = b - a;
    const int64_t proj = dotProduct(ab, ac) / l;
    if (proj < 0) {
        if (flag)
            *flag = -1;
        return pointLengthSquared(ab);
    }
    if (proj > l) {
        if (flag)
            *flag = 1;
        return pointLengthSquared(b - c);
    }
    if (flag)
        *flag = 0;
    // Multiply first: the integer ratio proj / l alone would be 0 or 1. Both values must fit in 32
    // bits.
    return pointLengthSquared(ab - ac * int32_t(proj) / int32_t(l));
}

// ---- PolygonRef ----

IntPoint PolygonRef::centroid() const
{
    // Weighs the end points of each edge by its cross product. For the square (0, 0) to (10, 10),
    // x gathers 2000 + 1000 = 3000, and 3000 / 6 / 100 gives 5.
    double x = 0, y = 0;
    IntPoint p0 = polygon_->empty() ? IntPoint() : polygon_->back();
    for (const IntPoint& p1 : *polygon_) {
        const double f = double(p0.X * p1.Y - p1.X * p0.Y);
        x += double(p0.X + p1.X) * f;
        y += double(p0.Y + p1.Y) * f;
        p0 = p1;
    }
    const double a = area();
    if (a == 0) {
        // Degenerate (flat or empty): the mean of the points, instead of an
        // infinite value whose conversion to an integer is undefined.
        if (polygon_->empty())
            return IntPoint(0, 0);
        double sx = 0, sy = 0;
        for (const IntPoint& p : *polygon_) {
            sx += double(p.X);
            sy += double(p.Y);
        }
        const double count = double(polygon_->size());
        return IntPoint(ClipperLib::cInt(sx / count), ClipperLib::cInt(sy / count));
    }
    return IntPoint(ClipperLib::cInt(x / 6 / a), ClipperLib::cInt(y / 6 / a));
}

int64_t PolygonRef::length() const
{
    if (polygon_->empty())
        return 0;
    int64_t total = 0;
    IntPoint p0 = polygon_->back();
    for (const IntPoint& p1 : *polygon_) {
        total += pointLength(p0 - p1);
        p0 = p1;
    }
    return total;
}

bool PolygonRef::inside(const IntPoint& p, bool borderResult) const
{
    if (polygon_->empty())
        return false;
    uint32_t crossings = 0;
    if (!addRayCrossings(*polygon_, p, crossings))
        return borderResult;
    return (crossings % 2) == 1;
}

// Both limits are squared lengths: a minSegmentSquared of 100 drops points less than 10 units from
// the last survivor.
void PolygonRef::simplify(int32_t minSegmentSquared, int32_t allowedErrorSquared)
{
    ClipperLib::Path& pts = *polygon_;
    // Fewer than three points are no polygon: empty it and stop.
    const auto emptiedWhenTooSmall = [&pts]() {
        if (pts.size() >= 3)
            return false;
        pts.clear();
        return true;
    };
    if (emptiedWhenTooSmall())
        return;

    // Short segments first: survivors are compacted toward the front.
    size_t w = 0;
    // The first point is measured against the original last one, even if that one is dropped later
    // in this pass.
    IntPoint prev = pts.back();
    for (size_t i = 0; i < pts.size(); ++i) {
        const IntPoint q = pts[i];
        if (pointLengthSquared(prev - q) >= minSegmentSquared) {
            pts[w++] = q;
            prev = q;
        }
    }
    pts.resize(w);
    if (emptiedWhenTooSmall())
        return;

    // Then points that barely leave the line from the last survivor to their
    // successor. Writes never pass the read position, so next is still intact.
    const size_t n = pts.size();
    // pts[0] anchors this pass and stays untested until the seam checks at the end.
    w = 1;
    prev = pts[0];
    for (size_t i = 1; i < n; ++i) {
        const IntPoint q = pts[i];
        const IntPoint next = pts[(i + 1) % n];
        if (pointLengthSquared(q - prev) < allowedErrorSquared)
            continue;
        bool keep;
        if (prev == next) {
            // A spike back to where it came from: its tip is already known to
            // be farther than the allowed error from prev.
            keep = true;
        } else {
            int16_t flag = 0;
            const int64_t d = squaredDistanceToSegment(prev, q, next, &flag);
            // A nonzero flag means q projects outside the stretch from prev to next: the path
            // doubles back, and dropping q would cut off its tip.
            keep = flag != 0 || d >= allowedErrorSquared;
        }
        if (keep) {
            pts[w++] = q;
            prev = q;
        }
    }
    pts.resize(w);
    if (emptiedWhenTooSmall())
        return;

    // At the seam, the first point goes if it is too near the last one; then whichever point is
    // now first goes if it barely leaves the line between its neighbours. At least three points
    // remain before this, so pts[1] exists even after one erase.
    const IntPoint last = pts.back();
    if (pointLengthSquared(pts[0] - last) < allowedErrorSquared)
        pts.erase(pts.begin());
    if (squaredDistanceToSegment(last, pts[0], pts[1]) < allowedErrorSquared)
        pts.erase(pts.begin());
    emptiedWhenTooSmall();
}

// ---- Polygons ----

// An empty operand that decides the result alone skips building a clipper:
// with no subject area (or, for intersection, no clip area) the result is empty.
Polygons Polygons::intersection(const Polygons& other) const
{
    if (paths_.empty() || other.paths_.empty())
        return Polygons();
    return clip(paths_, other.paths_, ClipperLib::ctIntersection, ClipperLib::pftEvenOdd);
}

Polygons Polygons::difference(const Polygons& other) const
{
    if (paths_.empty())
        return Polygons();
    // With an empty other this still runs, so the result has its overlaps resolved by even-odd
    // filling instead of being a plain copy.
    return clip(paths_, other.paths_, ClipperLib::ctDifference, ClipperLib::pftEvenOdd);
}

Polygons Polygons::unionWith(const Polygons& other) const
{
    if (paths_.empty() && other.paths_.empty())
        return Polygons();
    // Both sets go in as subjects under non-zero filling, so their overlap stays solid; even-odd
    // would cut it out.
    Polygons result;
    ClipperLib::Clipper clipper(0);
    clipper.AddPaths(paths_, ClipperLib::ptSubject, true);
    clipper.AddPaths(other.paths_, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, result.paths_, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

Polygons Polygons::offset(int32_t distance, ClipperLib::JoinType joinType) const
{
    if (paths_.empty())
        return Polygons();
    return offsetPaths(paths_, distance, joinType, ClipperLib::etClosedPolygon);
}

// Treats each path as an open line, not joining last point to first, and widens it into an area
// with square ends.
Polygons Polygons::offsetPolyLine(int32_t distance, ClipperLib::JoinType joinType) const
{
    return offsetPaths(paths_, distance, joinType, ClipperLib::etOpenSquare);
}

bool Polygons::inside(const IntPoint& p, bool borderResult) const
{
    if (paths_.empty())
        return false;
    // One count runs over all paths, so holes need no special case: a point in a hole crosses the
    // outline once and the hole once, and 2 is even.
    uint32_t crossings = 0;
    for (const ClipperLib::Path& poly : paths_) {
        if (!addRayCrossings(poly, p, crossings))
            return borderResult;
    }
    return (crossings % 2) == 1;
}

// Finds the innermost path around p, taking it to be the enclosing path whose crossing lies
// nearest on the ray. This relies on paths that nest without crossing each other.
uint32_t Polygons::findInside(const IntPoint& p, bool borderResult) const
{
    if (paths_.empty())
        return NO_INDEX;
    std::vector<int64_t> minX(paths_.size(), std::numeric_limits<int64_t>::max());
    std::vector<uint32_t> crossings(paths_.size(), 0);
    for (size_t i = 0; i < paths_.size(); ++i) {
        const ClipperLib::Path& poly = paths_[i];
        if (poly.empty())
            continue;
        IntPoint p0 = poly.back();
        for (const IntPoint& p1 : poly) {
            const int16_t r = edgeRayCrossing(p, p0, p1);
            if (r == 1) {
                crossings[i]++;
                // A result of 1 implies a sloping edge, so the divisor is not zero. For p (0, 5)
                // and the edge (10, 0) to (20, 10), x is 10 + 10 * 5 / 10 = 15.
                const int64_t x = p0.X + (p1.X - p0.X) * (p.Y - p0.Y) / (p1.Y - p0.Y);
                if (x < minX[i])
                    minX[i] = x;
            } else if (r == 0 && borderResult) {
                // The first path in order that touches p wins, be it an outline or a hole.
                return uint32_t(i);
            }
            p0 = p1;
        }
    }
    int64_t bestX = std::numeric_limits<int64_t>::max();
    uint32_t best = NO_INDEX;
    uint32_t enclosing = 0;
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (crossings[i] % 2 == 1) {
            enclosing++;
            if (best == NO_INDEX || minX[i] < bestX) {
                bestX = minX[i];
                best = uint32_t(i);
            }
        }
    }
    // An even number of enclosing paths means p is outside everything or in a hole.
    if (enclosing % 2 == 0)
        return NO_INDEX;
    return best;
}

std::vector<PolygonsPart> Polygons::splitIntoParts(bool unionAll) const
{
    std::vector<PolygonsPart> parts;
    if (paths_.empty())
        return parts;
    ClipperLib::PolyTree tree;
    unionTree(paths_, unionAll, tree);
    collectParts(tree, parts);
    return parts;
}

// Replaces the paths with their union in tree order, so indexes taken before the call no longer
// apply, and the view's indexes go stale if the set is later reordered.
PartsView Polygons::splitIntoPartsView(bool unionAll)
{
    PartsView view(*this);
    Polygons reordered;
    ClipperLib::PolyTree tree;
    unionTree(paths_, unionAll, tree);
    collectPartsView(tree, reordered, view);
    paths_ = std::move(reordered.paths_);
    return view;
}

// ---- PartsView ----

uint32_t PartsView::getPartContaining(uint32_t polygonIndex, uint32_t* outlineIndexOut) const
{
    for (size_t partIdx = 0; partIdx < size(); ++partIdx) {
        const std::vector<uint32_t>& part = (*this)[partIdx];
        if (part.empty())
            continue;
        for (uint32_t index : part) {
            if (index == polygonIndex) {
                // collectPartsView stores the outline first in each part. When nothing is found,
                // outlineIndexOut is left unwritten.
                if (outlineIndexOut)
                    *outlineIndexOut = part[0];
                return uint32_t(partIdx);
            }
        }
    }
    return NO_INDEX;
}

PolygonsPart PartsView::assemblePart(uint32_t partIndex) const
{
    PolygonsPart part;
    // Accepting NO_INDEX lets assemblePartContaining pass on a failed lookup and get an empty
    // part.
    if (partIndex == NO_INDEX || partIndex >= size())
        return part;
    for (uint32_t index : (*this)[partIndex])
        part.paths().push_back(polygons.paths()[index]);
    return part;
}

PolygonsPart PartsView::assemblePartContaining(uint32_t polygonIndex, uint32_t* outlineIndexOut) const
{
    return assemblePart(getPartContaining(polygonIndex, outlineIndexOut));
}

void rotatePolygons(Polygons& polygons, const RotationMatrix2D& matrix)
{
    for (ClipperLib::Path& poly : polygons.paths())
        for (IntPoint& p : poly)
            p = matrix.rotate(p);
}

} // namespace engine

// ---- BoundingBox ----

BoundingBox::BoundingBox()
    : min(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()),
      max(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min())
{
}

BoundingBox::BoundingBox(const engine::Polygons& polygons) : BoundingBox() { compute(polygons); }

void BoundingBox::compute(const engine::Polygons& polygons)
{
    // Opposite extremes let the first point set all four sides. Without points the box stays
    // inverted, min above max, unlike a default box, where both are the lowest value.
    min = IntPoint(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max());
    max = IntPoint(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min());
    for (const ClipperLib::Path& poly : polygons.paths()) {
        for (const IntPoint& p : poly) {
            if (p.X < min.X)
                min.X = p.X;
            if (p.Y < min.Y)
                min.Y = p.Y;
            if (p.X > max.X)
                max.X = p.X;
            if (p.Y > max.Y)
                max.Y = p.Y;
        }
    }
}
