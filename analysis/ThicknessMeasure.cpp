/*
 * Measures wall thickness by sending a ray from each outline vertex into the material and taking
 * the nearest edge of the same part it meets. calcPartThickness drives the work: it computes the
 * normals of all polygons first, since a ray can end on another polygon's edge, then searches
 * vertex by vertex. Small parts go through getThickness, which tries every edge, larger ones
 * through PartEdgeIndex, a tree of padded boxes. Both take their hits from projectToSegment and
 * break ties alike, so their results agree.
 */
#include "analysis/ThicknessMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace thickness {

namespace {

QVector2D toFloat(const ClipperLib::IntPoint& p)
{
    return QVector2D(float(p.X), float(p.Y));
}

// Turned a quarter counter-clockwise, which points into the material for the
// engine's orientation (outer boundaries counter-clockwise, holes clockwise).
QVector2D inwardOf(const ClipperLib::IntPoint& from, const ClipperLib::IntPoint& to)
{
    // The integers are subtracted before the rounding to float, so a short edge far from the
    // origin keeps its direction. Two equal points give a zero vector, which normalized() leaves
    // zero.
    const QVector2D d(float(to.X - from.X), float(to.Y - from.Y));
    return QVector2D(-d.y(), d.x()).normalized();
}

bool fitsInt(float v)
{
    // Both bounds are exclusive because a float cannot hold 2147483647; the nearest value is
    // 2147483648, one too large. NaN fails both comparisons.
    return v > -2147483648.0f && v < 2147483648.0f;
}

} // namespace

void calcPolygonNormals(const engine::PolygonRef& polygon, std::vector<QVector2D>& vertexNormals,
                        std::vector<QVector2D>& edgeNormals)
{
    const uint32_t n = polygon.size();
    vertexNormals.assign(n, QVector2D());
    edgeNormals.assign(n, QVector2D());
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t prev = i == 0 ? n - 1 : i - 1;
        const uint32_t next = i == n - 1 ? 0 : i + 1;
        // For a counter-clockwise square of side 1000 starting at (0,0), vertex 0 has l1 = (1,0)
        // and l2 = (0,1), so its vertex normal is about (-0.707,-0.707) and its edge normal
        // (0,-1). When l1 and l2 cancel, as at a spike folding back on itself, the vertex normal
        // is zero and its ray meets nothing.
        const QVector2D l1 = inwardOf(polygon[prev], polygon[i]);
        const QVector2D l2 = inwardOf(polygon[i], polygon[next]);
        vertexNormals[i] = -(l1 + l2).normalized();
        edgeNormals[i] = -l2;
    }
}

double projectToSegment(const ClipperLib::IntPoint& origin, const QVector2D& direction, const ClipperLib::IntPoint& a,
                        const ClipperLib::IntPoint& b, const QVector2D& edgeNormal, int& kind, QVector2D& hitPoint)
{
    // Every miss returns 0.0 with kind 0 and the origin as hit point, so callers have to check
    // kind before using the distance.
    kind = 0;
    const QVector2D p = toFloat(origin);
    hitPoint = p;
    // The two edges meeting at the vertex itself.
    if (origin == a || origin == b)
        return 0.0;
    const QVector2D fa = toFloat(a);
    const QVector2D fb = toFloat(b);
    const QVector2D e = fb - fa;
    const float denominator = QVector2D::dotProduct(direction, edgeNormal);
    // Parallel rays meet nothing; the division must not run to inf or NaN,
    // whose integer conversion would be undefined.
    if (denominator == 0.0f)
        return 0.0;
    // The sign of the normal cancels in this quotient, and a zero-length edge has already dropped
    // out through its zero normal. A negative t lies behind the origin.
    const float t = QVector2D::dotProduct(fa - p, edgeNormal) / denominator;
    if (!std::isfinite(t) || t < 0.0f)
        return 0.0;
    const QVector2D h = p + t * direction;
    if (!std::isfinite(h.x()) || !std::isfinite(h.y()) || !fitsInt(h.x()) || !fitsInt(h.y()))
        return 0.0;
    // The cast cuts toward zero, so a hit at (1000.6, 0.3) counts as the corner (1000, 0). Corners
    // are tested before the span check below, which lets a hit a fraction of a micrometre past the
    // end still count.
    const ClipperLib::IntPoint truncated(static_cast<ClipperLib::cInt>(h.x()), static_cast<ClipperLib::cInt>(h.y()));
    if (truncated == a) {
        kind = 1;
    } else if (truncated == b) {
        kind = 2;
    } else {
        // Between the ends both products are positive; beyond an end one turns negative. With a =
        // (0,0), b = (10,0) and h = (12,0), along is 120 and back is -20, a miss; at h = (4,0)
        // they are 40 and 60, a hit.
        const float along = QVector2D::dotProduct(e, h - fa);
        const float back = QVector2D::dotProduct(-e, h - fb);
        if (along * back < 0.0f)
            return 0.0;
        kind = 3;
    }
    hitPoint = h;
    return double(t);
}

double getThickness(const ClipperLib::IntPoint& origin, const QVector2D& direction, const engine::Polygons& outline,
                    const std::vector<std::vector<QVector2D>>& edgeNormals, QVector2D& hitPoint)
{
    // Starting at noHit with a strict comparison drops hits at or beyond that distance and lets
    // the first of equal hits stand; nearest follows the same two rules.
    double best = noHit;
    hitPoint = toFloat(origin);
    for (uint32_t q = 0; q < outline.size(); ++q) {
        const ClipperLib::Path& path = outline.paths()[q];
        const size_t n = path.size();
        for (size_t j = 0; j < n; ++j) {
            int kind = 0;
            QVector2D hit;
            const double t = projectToSegment(origin, direction, path[j], path[j + 1 == n ? 0 : j + 1],
                                              edgeNormals[q][j], kind, hit);
            if (kind > 0 && t < best) {
                best = t;
                hitPoint = hit;
            }
        }
    }
    return best;
}

PartEdgeIndex::PartEdgeIndex(const engine::Polygons& outline, const std::vector<std::vector<QVector2D>>& edgeNormals)
{
    double reach = 0.0, lo[2] = {0, 0}, hi[2] = {0, 0};
    bool first = true;
    uint32_t order = 0;
    for (uint32_t q = 0; q < outline.size(); ++q) {
        const ClipperLib::Path& path = outline.paths()[q];
        const size_t n = path.size();
        for (size_t j = 0; j < n; ++j) {
            const ClipperLib::IntPoint& p = path[j];
            // build reorders m_edges, so each edge carries its position in the plain walk for
            // breaking ties later.
            m_edges.push_back({p, path[j + 1 == n ? 0 : j + 1], edgeNormals[q][j], order++});
            const double c[2] = {double(p.X), double(p.Y)};
            for (int k = 0; k < 2; ++k) {
                lo[k] = first ? c[k] : std::min(lo[k], c[k]);
                hi[k] = first ? c[k] : std::max(hi[k], c[k]);
                reach = std::max(reach, std::fabs(c[k]));
            }
            first = false;
        }
    }
    // A hit lies within a micrometre of its edge (truncation), plus the
    // single-precision error of the hit point, which grows with the
    // coordinates and the ray's length inside the part. Generous on purpose:
    // a wider box only costs a few more edge tests.
    reach += (hi[0] - lo[0]) + (hi[1] - lo[1]);
    // For a part spanning 0 to 100000 in both axes, reach is 300000 and the margin 5.2
    // micrometres.
    m_margin = 4.0 + 4e-6 * reach;
    if (!m_edges.empty()) {
        m_nodes.reserve(2 * m_edges.size() / 4 + 2);
        build(0, uint32_t(m_edges.size()), 0);
    }
}

// Builds the subtree over count edges starting at first and returns its node index. The node is
// pushed before its children, which puts the left child at index + 1, so just the right child's
// index needs storing.
uint32_t PartEdgeIndex::build(uint32_t first, uint32_t count, int depth)
{
    const uint32_t index = uint32_t(m_nodes.size());
    m_nodes.push_back({0, 0, 0, 0, first, count});
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double cMinX = minX, cMinY = minX, cMaxX = -minX, cMaxY = -minX;
    for (uint32_t k = first; k < first + count; ++k) {
        const Edge& e = m_edges[k];
        minX = std::min({minX, double(e.a.X), double(e.b.X)});
        maxX = std::max({maxX, double(e.a.X), double(e.b.X)});
        minY = std::min({minY, double(e.a.Y), double(e.b.Y)});
        maxY = std::max({maxY, double(e.a.Y), double(e.b.Y)});
        const double cx = 0.5 * (double(e.a.X) + double(e.b.X)), cy = 0.5 * (double(e.a.Y) + double(e.b.Y));
        cMinX = std::min(cMinX, cx);
        cMaxX = std::max(cMaxX, cx);
        cMinY = std::min(cMinY, cy);
        cMaxY = std::max(cMaxY, cy);
    }
    // This reference holds until the recursion below, which may grow m_nodes past its reserve (40
    // edges make 31 nodes, 22 are reserved); afterwards the node is reached by index again.
    Node& node = m_nodes[index];
    node.minX = minX - m_margin;
    node.minY = minY - m_margin;
    node.maxX = maxX + m_margin;
    node.maxY = maxY + m_margin;
    if (count <= 4 || depth > 60)
        return index;
    // The split runs across the axis along which the edge midpoints spread most. Cutting by count
    // rather than position keeps both halves filled even when all midpoints coincide, so the
    // recursion ends.
    const bool alongX = (cMaxX - cMinX) >= (cMaxY - cMinY);
    const uint32_t half = count / 2;
    auto key = [alongX](const Edge& e) {
        return alongX ? double(e.a.X) + double(e.b.X) : double(e.a.Y) + double(e.b.Y);
    };
    std::nth_element(m_edges.begin() + first, m_edges.begin() + first + half, m_edges.begin() + first + count,
                     [&](const Edge& l, const Edge& r) { return key(l) < key(r); });
    build(first, half, depth + 1);
    const uint32_t right = build(first + half, count - half, depth + 1);
    m_nodes[index].first = right; // the left child follows its parent
    m_nodes[index].count = 0;
    return index;
}

double PartEdgeIndex::nearest(const ClipperLib::IntPoint& origin, const QVector2D& direction,
                              QVector2D& hitPoint) const
{
    hitPoint = QVector2D(float(origin.X), float(origin.Y));
    double best = noHit;
    uint32_t bestOrder = std::numeric_limits<uint32_t>::max();
    // A zero direction is parallel to every edge: nothing is hit.
    if (m_nodes.empty() || (direction.x() == 0.0f && direction.y() == 0.0f))
        return best;
    const double px = double(origin.X), py = double(origin.Y);
    const double dx = double(direction.x()), dy = double(direction.y());
    // Entry distance of the ray into a box, or infinity when it misses.
    auto entry = [&](const Node& n) {
        // Starting lo at 0 gives an origin inside the box an entry of 0 and makes a box wholly
        // behind the ray fail with hi < lo. For p = 0, d = 0.5 and a side from 10 to 20, t1 is 20
        // and t2 is 40.
        double lo = 0.0, hi = std::numeric_limits<double>::infinity();
        const double p[2] = {px, py}, d[2] = {dx, dy};
        const double mn[2] = {n.minX, n.minY}, mx[2] = {n.maxX, n.maxY};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0.0) {
                if (p[k] < mn[k] || p[k] > mx[k])
                    return std::numeric_limits<double>::infinity();
                continue;
            }
            double t1 = (mn[k] - p[k]) / d[k], t2 = (mx[k] - p[k]) / d[k];
            if (t1 > t2)
                std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            if (hi < lo)
                return std::numeric_limits<double>::infinity();
        }
        return lo;
    };
    struct Item {
        uint32_t node;
        double entry;
    };
    // An inner node is replaced by at most two children, so the stack grows by at most one entry
    // per level, and build goes no deeper than level 61.
    Item stack[128];
    int top = 0;
    const double rootEntry = entry(m_nodes[0]);
    if (!(rootEntry < noHit))
        return best;
    stack[top++] = {0, rootEntry};
    while (top > 0) {
        const Item item = stack[--top];
        // best may have shrunk since the push. Boxes entered exactly at best are still searched,
        // as they can hold an equal hit with a lower order.
        if (item.entry > best)
            continue;
        const Node& node = m_nodes[item.node];
        if (node.count > 0) {
            for (uint32_t k = node.first; k < node.first + node.count; ++k) {
                const Edge& e = m_edges[k];
                int kind = 0;
                QVector2D hit;
                const double t = projectToSegment(origin, direction, e.a, e.b, e.normal, kind, hit);
                if (kind > 0 && t < noHit && (t < best || (t == best && e.order < bestOrder))) {
                    best = t;
                    bestOrder = e.order;
                    hitPoint = hit;
                }
            }
            continue;
        }
        const uint32_t left = item.node + 1, right = node.first;
        const double el = entry(m_nodes[left]), er = entry(m_nodes[right]);
        // Nearer child on top, so it is searched first.
        const Item near = el <= er ? Item{left, el} : Item{right, er};
        const Item far = el <= er ? Item{right, er} : Item{left, el};
        if (far.entry <= best && top < 127)
            stack[top++] = far;
        if (near.entry <= best && top < 127)
            stack[top++] = near;
    }
    return best;
}

void calcPartThickness(const engine::Polygons& outline, std::vector<std::vector<double>>& thickness,
                       std::vector<std::vector<QVector2D>>& normals, bool indexed)
{
    const uint32_t count = outline.size();
    std::vector<std::vector<QVector2D>> edgeNormals(count);
    normals.assign(count, {});
    thickness.assign(count, {});
    size_t edges = 0;
    for (uint32_t q = 0; q < count; ++q) {
        calcPolygonNormals(outline[q], normals[q], edgeNormals[q]);
        edges += outline.paths()[q].size();
    }
    // Small parts are quicker tested edge by edge; both give the same numbers.
    const bool useIndex = indexed && edges > 32;
    const PartEdgeIndex index = useIndex ? PartEdgeIndex(outline, edgeNormals) : PartEdgeIndex({}, {});
    for (uint32_t q = 0; q < count; ++q) {
        const ClipperLib::Path& path = outline.paths()[q];
        thickness[q].resize(path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            // Vertex normals point out of the material, so the ray runs against them. Without a
            // hit the stored thickness is noHit times 0.001, that is 100000 mm.
            const QVector2D direction = -normals[q][i];
            QVector2D hit;
            const double best = useIndex ? index.nearest(path[i], direction, hit)
                                         : getThickness(path[i], direction, outline, edgeNormals, hit);
            thickness[q][i] = best * 0.001;
        }
    }
}

} // namespace thickness
