#include "engine/Comb.h"

#include <algorithm>
#include <limits>

#include "engine/EdgeGrid.h"

namespace engine {

using ClipperLib::IntPoint;

namespace {
constexpr int64_t kNoCrossing = std::numeric_limits<int64_t>::max();
constexpr int64_t kNoCrossingMax = std::numeric_limits<int64_t>::min();
constexpr int32_t kMinCombDistance = 1500;
constexpr int32_t kMoveInsideDistance = 100;
constexpr int64_t kDetourOffset = 200;
constexpr int64_t kMoveInsideRadiusSquared = 4000000;
// Edges below this count are scanned whole: building a grid costs more.
constexpr uint32_t kIndexMinEdges = 128;
// Rotation truncates by up to a micrometre per coordinate, so an edge that
// crosses the rotated travel line lies within a few micrometres of the travel.
constexpr int64_t kLineMargin = 16;
// moveInside's foot point may sit up to 20 um beyond a very short edge.
constexpr int64_t kMoveInsideMargin = 2000 + 64;

} // namespace

Comb::Comb(const Polygons& boundary, Index index)
    : boundary(boundary),
      crossingMinX(boundary.size(), kNoCrossing),
      crossingMaxX(boundary.size(), kNoCrossingMax),
      crossingMinIndex(boundary.size(), 0),
      crossingMaxIndex(boundary.size(), 0),
      rotatedStart(0, 0),
      rotatedEnd(0, 0)
{
    uint64_t edges = 0;
    for (uint32_t k = 0; k < boundary.size(); ++k)
        edges += boundary[k].size();
    if (index == Index::Always || (index == Index::Auto && edges >= kIndexMinEdges)) {
        grid_ = std::make_unique<EdgeGrid>(boundary);
        cellInside_.assign(grid_->cellCount(), kRowNotSwept);
    }
}

Comb::~Comb() = default;

bool Comb::rayInside(const IntPoint& p, bool* onEdge) const
{
    candidates_.clear();
    grid_->edgesOnRightRay(p, candidates_);
    uint32_t crossings = 0;
    for (uint32_t id : candidates_) {
        const int16_t r = edgeRayCrossing(p, grid_->edgeFrom(id), grid_->edgeTo(id));
        if (r == 0) {
            if (onEdge)
                *onEdge = true;
            return false;
        }
        if (r == 1)
            ++crossings;
    }
    return (crossings % 2) == 1;
}

// The ray crossings of neighbouring centres in a row differ only by edges in
// their two cells, so one sweep per row from the right gives every centre's
// count exactly as the ray would. Rows are swept when first asked about: most
// parts see few travels.
void Comb::computeRowCentres(uint32_t r) const
{
    const uint32_t columns = grid_->columns();
    if (seen_.empty())
        seen_.assign(grid_->edgeCount(), 0);
    uint32_t crossings = 0;
    for (uint32_t c = columns; c-- > 0;) {
        const uint32_t cell = r * columns + c;
        const IntPoint p = grid_->cellCentre(cell);
        const bool last = (c + 1 == columns);
        const IntPoint q = last ? p : grid_->cellCentre(cell + 1);
        bool onEdge = false;
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        auto visit = [&](uint32_t id) {
            if (seen_[id] == stamp_)
                return;
            seen_[id] = stamp_;
            const IntPoint& a = grid_->edgeFrom(id);
            const IntPoint& b = grid_->edgeTo(id);
            const int16_t atP = edgeRayCrossing(p, a, b);
            onEdge |= (atP == 0);
            const int16_t atQ = last ? -1 : edgeRayCrossing(q, a, b);
            crossings += (atP == 1 ? 1 : 0);
            crossings -= (atQ == 1 ? 1 : 0);
        };
        std::for_each(grid_->cellBegin(cell), grid_->cellEnd(cell), visit);
        if (!last)
            std::for_each(grid_->cellBegin(cell + 1), grid_->cellEnd(cell + 1), visit);
        cellInside_[cell] = onEdge ? 2 : int8_t(crossings % 2);
    }
}

// The even-odd answer only flips where a path crosses an edge, so a point is
// judged from its cell's centre by the crossings on the short way there; any
// touching of a vertex falls back to the ray, which is the rule itself.
bool Comb::inside(const IntPoint& p) const
{
    if (!grid_)
        return boundary.inside(p, false);
    const uint32_t cell = grid_->cellOf(p);
    if (cell == EdgeGrid::kNoCell)
        return false; // outside the box of every edge
    if (cellInside_[cell] == kRowNotSwept)
        computeRowCentres(cell / grid_->columns());
    const int8_t known = cellInside_[cell];
    if (known == 2)
        return rayInside(p);
    // The segment from the centre to p lies in this cell, so any edge that
    // touches it is listed there (each once); an edge that does not touch it
    // changes no count, and its degenerate cases fall back to the ray.
    const uint32_t* const first = grid_->cellBegin(cell);
    const uint32_t* const end = grid_->cellEnd(cell);
    if (first == end)
        return known == 1;
    const IntPoint centre = grid_->cellCentre(cell);
    auto orient = [](const IntPoint& a, const IntPoint& b, const IntPoint& c) {
        const __int128 v = __int128(b.X - a.X) * (c.Y - a.Y) - __int128(b.Y - a.Y) * (c.X - a.X);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    auto between = [&](const IntPoint& q) {
        return std::min(centre.X, p.X) <= q.X && q.X <= std::max(centre.X, p.X) && std::min(centre.Y, p.Y) <= q.Y &&
               q.Y <= std::max(centre.Y, p.Y);
    };
    uint32_t crossings = 0;
    for (const uint32_t* e = first; e != end; ++e) {
        const uint32_t id = *e;
        const IntPoint& a = grid_->edgeFrom(id);
        const IntPoint& b = grid_->edgeTo(id);
        if (edgeRayCrossing(p, a, b) == 0)
            return false;
        const int o1 = orient(centre, p, a), o2 = orient(centre, p, b);
        if ((o1 == 0 && between(a)) || (o2 == 0 && between(b)))
            return rayInside(p);
        if (o1 * o2 < 0) {
            const int side = orient(a, b, centre) * orient(a, b, p);
            if (side == 0)
                return rayInside(p);
            if (side < 0)
                ++crossings;
        }
    }
    return (known == 1) != ((crossings % 2) == 1);
}

bool Comb::moveInside(IntPoint* p, int32_t distance) const
{
    int64_t best = kMoveInsideRadiusSquared;
    IntPoint candidate = *p;
    // Of equally near edges the first in boundary order wins, whatever order they come in.
    uint32_t bestEdge = 0;
    auto consider = [&](const IntPoint& a, const IntPoint& b, uint32_t edge) {
        const IntPoint d = b - a;
        const int64_t l = pointLength(d);
        if (l == 0)
            return;
        int64_t t = dotProduct(d, *p - a) / l;
        if (t < 10)
            t = 10;
        if (t > l - 10)
            t = l - 10;
        const IntPoint q = a + (d * int32_t(t)) / int32_t(l);
        const int64_t dist = pointLengthSquared(q - *p);
        if (dist < best || (dist == best && best < kMoveInsideRadiusSquared && edge < bestEdge)) {
            best = dist;
            bestEdge = edge;
            candidate = q + perpendicularLeft(scaledToLength(d, distance));
        }
    };
    if (grid_) {
        grid_->anyEdgeNearSegment(*p, *p, kMoveInsideMargin, [&](uint32_t id) {
            consider(grid_->edgeFrom(id), grid_->edgeTo(id), id);
            return false;
        });
    } else {
        uint32_t edge = 0;
        for (uint32_t k = 0; k < boundary.size(); ++k) {
            const PolygonRef poly = boundary[k];
            if (poly.size() == 0)
                continue;
            IntPoint a = poly[poly.size() - 1];
            for (uint32_t i = 0; i < poly.size(); ++i, ++edge) {
                consider(a, poly[i], edge);
                a = poly[i];
            }
        }
    }
    if (best < kMoveInsideRadiusSquared) {
        *p = candidate;
        return true;
    }
    return false;
}

bool Comb::preTest(const IntPoint& start, const IntPoint& end) { return collisionTest(start, end); }

bool Comb::collisionTest(const IntPoint& start, const IntPoint& end)
{
    // A point crosses nothing, and a zero direction has no rotation.
    if (start == end)
        return false;
    rotation = RotationMatrix2D(end - start);
    lineStart_ = start;
    lineEnd_ = end;
    rotatedStart = rotation.rotate(start);
    rotatedEnd = rotation.rotate(end);
    const int64_t y = rotatedStart.Y;
    // Only an edge whose rotated ends straddle the line needs its X values.
    auto crosses = [&](const IntPoint& p0, const IntPoint& p1) {
        const int64_t y0 = rotation.rotatedY(p0), y1 = rotation.rotatedY(p1);
        if (!((y0 > y && y > y1) || (y1 > y && y > y0)))
            return false;
        const int64_t x0 = rotation.rotatedX(p0), x1 = rotation.rotatedX(p1);
        const int64_t x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        return rotatedStart.X < x && x < rotatedEnd.X;
    };
    if (grid_) {
        // Any crossing answers the question, so edges are tested where the
        // grid holds them, without collecting them first.
        return grid_->anyEdgeNearSegment(start, end, kLineMargin,
                                         [&](uint32_t id) { return crosses(grid_->edgeFrom(id), grid_->edgeTo(id)); });
    }
    for (uint32_t k = 0; k < boundary.size(); ++k) {
        const PolygonRef poly = boundary[k];
        if (poly.size() == 0)
            continue;
        const IntPoint* p0 = &poly[poly.size() - 1];
        for (uint32_t i = 0; i < poly.size(); ++i) {
            const IntPoint* p1 = &poly[i];
            if (crosses(*p0, *p1))
                return true;
            p0 = p1;
        }
    }
    return false;
}

void Comb::calcMinmax_t()
{
    // Only polygons touched by the previous travel need their entries reset.
    for (uint32_t n : touched_) {
        crossingMinX[n] = kNoCrossing;
        crossingMaxX[n] = kNoCrossingMax;
    }
    touched_.clear();
    const int64_t y = rotatedStart.Y;
    // Ties between edges of one polygon go to the lower point index, as in a
    // scan in boundary order, so the order edges arrive in does not matter.
    auto record = [&](uint32_t n, uint32_t i, const IntPoint& p0, const IntPoint& p1) {
        const int64_t y0 = rotation.rotatedY(p0), y1 = rotation.rotatedY(p1);
        if (!((y0 > y && y > y1) || (y1 > y && y > y0)))
            return;
        const int64_t x0 = rotation.rotatedX(p0), x1 = rotation.rotatedX(p1);
        const int64_t x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        if (x < rotatedStart.X || x > rotatedEnd.X)
            return;
        if (crossingMinX[n] == kNoCrossing) // every crossing sets both ends, so this is the first
            touched_.push_back(n);
        if (x < crossingMinX[n] || (x == crossingMinX[n] && i < crossingMinIndex[n])) {
            crossingMinX[n] = x;
            crossingMinIndex[n] = i;
        }
        if (x > crossingMaxX[n] || (x == crossingMaxX[n] && i < crossingMaxIndex[n])) {
            crossingMaxX[n] = x;
            crossingMaxIndex[n] = i;
        }
    };
    if (grid_) {
        grid_->anyEdgeNearSegment(lineStart_, lineEnd_, kLineMargin, [&](uint32_t id) {
            const uint32_t n = grid_->polygonOf(id);
            record(n, id - grid_->firstEdge(n), grid_->edgeFrom(id), grid_->edgeTo(id));
            return false;
        });
        // getPolygonAbove gives ties to the lower polygon index.
        std::sort(touched_.begin(), touched_.end());
        return;
    }
    for (uint32_t n = 0; n < boundary.size(); ++n) {
        const PolygonRef poly = boundary[n];
        if (poly.size() == 0)
            continue;
        const IntPoint* p0 = &poly[poly.size() - 1];
        for (uint32_t i = 0; i < poly.size(); ++i) {
            const IntPoint* p1 = &poly[i];
            record(n, i, *p0, *p1);
            p0 = p1;
        }
    }
}

uint32_t Comb::getPolygonAbove(int64_t x) const
{
    int64_t best = kNoCrossing;
    uint32_t result = NO_INDEX;
    // Untouched polygons hold "no crossing", so the touched ones (in boundary order) are enough.
    for (uint32_t n : touched_) {
        const int64_t v = crossingMinX[n];
        if (v > x && v < best) {
            best = v;
            result = n;
        }
    }
    return result;
}

IntPoint Comb::getBounderyPointWithOffset(uint32_t polygonIndex, uint32_t pointIndex) const
{
    const PolygonRef poly = boundary[polygonIndex];
    const uint32_t s = poly.size();
    const IntPoint& prev = poly[pointIndex == 0 ? s - 1 : pointIndex - 1];
    const IntPoint& cur = poly[pointIndex];
    const IntPoint& next = poly[pointIndex == s - 1 ? 0 : pointIndex + 1];
    const IntPoint a = perpendicularLeft(scaledToLength(cur - prev, 1000));
    const IntPoint b = perpendicularLeft(scaledToLength(next - cur, 1000));
    return cur + scaledToLength(a + b, int32_t(kDetourOffset));
}

bool Comb::calc(IntPoint start, IntPoint end, std::vector<IntPoint>& combPoints)
{
    if (isShorterThan(end - start, kMinCombDistance))
        return true;

    bool addEnd = false;
    if (!inside(start)) {
        if (!moveInside(&start, kMoveInsideDistance))
            return false;
        combPoints.push_back(start);
    }
    if (!inside(end)) {
        if (!moveInside(&end, kMoveInsideDistance))
            return false;
        addEnd = true;
    }
    // Both points moved onto the same spot: nothing left to route.
    if (start == end) {
        if (addEnd && (combPoints.empty() || combPoints.back() != end))
            combPoints.push_back(end);
        return true;
    }

    if (!preTest(start, end) && !addEnd && combPoints.empty())
        return true;

    calcMinmax_t();
    std::vector<IntPoint>& work = work_;
    work.clear();
    int64_t x = rotatedStart.X;
    const int64_t y = rotatedStart.Y;
    for (;;) {
        const uint32_t n = getPolygonAbove(x);
        if (n == NO_INDEX)
            break;
        const uint32_t s = boundary[n].size();
        work.push_back(rotation.rotateBack(IntPoint(crossingMinX[n] - kDetourOffset, y)));
        const uint32_t f = (crossingMinIndex[n] - crossingMaxIndex[n] + s) % s;
        const uint32_t r = (crossingMaxIndex[n] - crossingMinIndex[n] + s) % s;
        if (f > r) {
            for (uint32_t i = crossingMinIndex[n]; i != crossingMaxIndex[n]; i = (i + 1 == s) ? 0 : i + 1)
                work.push_back(getBounderyPointWithOffset(n, i));
        } else {
            crossingMinIndex[n] = crossingMinIndex[n] == 0 ? s - 1 : crossingMinIndex[n] - 1;
            crossingMaxIndex[n] = crossingMaxIndex[n] == 0 ? s - 1 : crossingMaxIndex[n] - 1;
            for (uint32_t i = crossingMinIndex[n]; i != crossingMaxIndex[n]; i = (i == 0) ? s - 1 : i - 1)
                work.push_back(getBounderyPointWithOffset(n, i));
        }
        work.push_back(rotation.rotateBack(IntPoint(crossingMaxX[n] + kDetourOffset, y)));
        x = crossingMaxX[n];
    }
    work.push_back(end);

    IntPoint anchor = start;
    // The last target found free from the current anchor: asking again would
    // give the same answer.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    size_t freeFromAnchor = kNone;
    for (size_t i = 1; i < work.size(); ++i) {
        if (collisionTest(anchor, work[i])) {
            if (freeFromAnchor != i - 1 && collisionTest(anchor, work[i - 1]))
                return false;
            anchor = work[i - 1];
            combPoints.push_back(anchor);
            freeFromAnchor = kNone;
        } else {
            freeFromAnchor = i;
        }
    }
    if (addEnd)
        combPoints.push_back(end);
    return true;
}

} // namespace engine
