#include "analysis/StaticChull.h"
#include "viewer/VboVolume.h"

#include "model/zoltVolume.h"

#include <CGAL/Convex_hull_traits_3.h>
#include <CGAL/convex_hull_3.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

double clampUnit(double v)
{
    // Single-precision lengths can push a dot product of unit vectors just
    // past +-1, where the arc cosine is undefined.
    if (v > 1.0)
        return 1.0;
    if (v < -1.0)
        return -1.0;
    return v;
}

double dot(const StaticChull::Point_3& a, const StaticChull::Point_3& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

// The traits convex_hull_3 picks for this kernel when it fills a polyhedron:
// exact orientation tests against planes through three input points. The
// kernel alone would compare distances to planes built in doubles, and
// coplanar facets could then split differently.
using HullTraits = CGAL::Convex_hull_traits_3<StaticChull::Kernel, CGAL::Default, CGAL::Tag_true>;

} // namespace

void StaticChull::Hull::clear()
{
    corners.clear();
    facets.clear();
}

void StaticChull::clear()
{
    m_facets.clear();
    m_hull.clear();
    m_points.clear();
    m_volume = nullptr;
}

void StaticChull::init()
{
    m_points.clear();
    if (!m_volume)
        return;
    // The scaled points: the frame turns them after the scale, so an unevenly
    // scaled model is laid on the facet as it is shown.
    const std::vector<QVector3D> pts = m_volume->vbo->getPtsAfterScale_fromParent();
    m_points.reserve(pts.size());
    for (const QVector3D& p : pts)
        m_points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
}

double StaticChull::calcF_Area(const Point_3& p0, const Point_3& p1, const Point_3& p2)
{
    auto side = [](const Point_3& u, const Point_3& v) {
        const double dx = u.x() - v.x(), dy = u.y() - v.y(), dz = u.z() - v.z();
        return double(std::sqrt(float(dx * dx + dy * dy + dz * dz)));
    };
    const double a = side(p0, p1), b = side(p1, p2), c = side(p2, p0);
    const double s = (a + b + c) / 2;
    const double product = s * (s - a) * (s - b) * (s - c);
    // Rounding can take a sliver's product just below zero.
    if (!(product > 0.0))
        return 0.0;
    return std::sqrt(product);
}

StaticChull::Point_3 StaticChull::getNormal(const Point_3& a, const Point_3& b)
{
    return Point_3(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

StaticChull::Point_3 StaticChull::getNormal(const Point_3& p0, const Point_3& p1, const Point_3& p2)
{
    const Point_3 u(p1.x() - p0.x(), p1.y() - p0.y(), p1.z() - p0.z());
    const Point_3 v(p2.x() - p1.x(), p2.y() - p1.y(), p2.z() - p1.z());
    const Point_3 c = getNormal(u, v);
    const double length = double(std::sqrt(float(dot(c, c))));
    return Point_3(c.x() / length, c.y() / length, c.z() / length);
}

double StaticChull::score(const FacetInfo& facet)
{
    return facet.area / (180.0 - facet.angle);
}

void StaticChull::FacetInfoUpdate(size_t facet, float* direction)
{
    // Corners from the second on, the turn lay-flat has always read them in
    // (a polyhedron copy's facet halfedge ends at the second): area and
    // normal round differently in another turn.
    const std::array<uint32_t, 3>& f = m_hull.facets[facet];
    FacetInfo info;
    info.p0 = m_hull.corners[f[1]];
    info.p1 = m_hull.corners[f[2]];
    info.p2 = m_hull.corners[f[0]];
    info.area = calcF_Area(info.p0, info.p1, info.p2);
    const Point_3 n = getNormal(info.p0, info.p1, info.p2);
    const Point_3 d{double(direction[0]), double(direction[1]), double(direction[2])};
    info.angle = std::acos(clampUnit(dot(n, d))) * 180.0 / M_PI;
    m_facets.push_back(info);
}

void StaticChull::SortFaceHandles(float* /*result*/, float* direction)
{
    m_facets.clear();
    const size_t count = m_hull.facets.size();
    m_facets.reserve(count);
    for (size_t f = 0; f < count; ++f)
        FacetInfoUpdate(f, direction);
    // A total order: by score, ties in hull order. Each score is worked out
    // once and each record moves once, not at every comparison.
    std::vector<std::pair<double, uint32_t>> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = {score(m_facets[i]), uint32_t(i)};
    std::sort(keys.begin(), keys.end(), [](const std::pair<double, uint32_t>& l, const std::pair<double, uint32_t>& r) {
        if (scoreBefore(l.first, r.first))
            return true;
        if (scoreBefore(r.first, l.first))
            return false;
        return l.second < r.second;
    });
    std::vector<FacetInfo> sorted;
    sorted.reserve(count);
    for (const std::pair<double, uint32_t>& key : keys)
        sorted.push_back(m_facets[key.second]);
    m_facets.swap(sorted);
}

bool StaticChull::scoreBefore(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return a > b;
}

bool StaticChull::before(const FacetInfo& l, const FacetInfo& r)
{
    return scoreBefore(score(l), score(r));
}

void StaticChull::setUpRotationMatrix(float* result, float* direction, const FacetInfo& facet)
{
    const Point_3 n = getNormal(facet.p0, facet.p1, facet.p2);
    const Point_3 v(-n.x(), -n.y(), -n.z());
    const Point_3 d{double(direction[0]), double(direction[1]), double(direction[2])};
    Point_3 axis = getNormal(v, d);
    const float angle = float(std::acos(clampUnit(dot(v, d))) * 180.0 / M_PI);
    const double sine = std::sqrt(dot(axis, axis));
    if (sine < 1e-6 && angle > 90.0f) {
        // The facet faces straight up: any axis across d turns it over.
        axis = getNormal(d, Point_3(1, 0, 0));
        if (dot(axis, axis) < 1e-12)
            axis = getNormal(d, Point_3(0, 1, 0));
    }
    result[0] = angle;
    result[1] = float(axis.x());
    result[2] = float(axis.y());
    result[3] = float(axis.z());
}

void StaticChull::GetRotationMatrix(float* result, float* direction, int index)
{
    if (index < 0 || index >= int(m_facets.size())) {
        result[0] = result[1] = result[2] = result[3] = 0.0f;
        return;
    }
    setUpRotationMatrix(result, direction, m_facets[size_t(index)]);
}

bool StaticChull::run(float* result, float* direction)
{
    result[0] = result[1] = result[2] = result[3] = 0.0f;
    init();
    const std::clock_t start = std::clock();
    m_hull.clear();
    m_facets.clear();

    // Under four points, or all of them in one plane or on one line, there
    // is no solid hull and no facet to stand on.
    bool solid = false;
    if (m_points.size() >= 4) {
        const Point_3& p0 = m_points[0];
        size_t i1 = 1;
        while (i1 < m_points.size() && m_points[i1] == p0)
            ++i1;
        size_t i2 = i1 + 1;
        while (i2 < m_points.size() && CGAL::collinear(p0, m_points[i1], m_points[i2]))
            ++i2;
        for (size_t i3 = i2 + 1; i3 < m_points.size() && !solid; ++i3)
            solid = !CGAL::coplanar(p0, m_points[i1], m_points[i2], m_points[i3]);
    }
    if (solid) {
        // Points in spatial order: the hull's search then walks memory in order.
        std::vector<Point_3> sorted = m_points;
        CGAL::spatial_sort(sorted.begin(), sorted.end());
        // Corners and index triples straight from CGAL: a polyhedron would
        // cost a halfedge copy through hash maps, and its facet planes were
        // never read.
        CGAL::convex_hull_3<std::vector<Point_3>::iterator, Point_3>(sorted.begin(), sorted.end(), m_hull.corners,
                                                                     m_hull.facets, HullTraits());
        if (sorted.size() == 4) {
            // Four points make CGAL's ready tetrahedron, whose facets come in
            // another order and turn than those a polyhedron receives; these
            // are the polyhedron's, so four points land as they always have.
            m_hull.facets = {{{0, 2, 1}}, {{2, 0, 3}}, {{1, 2, 3}}, {{0, 1, 3}}};
        }
    }
    std::printf("Make ConvexHull : %lf sec\n", double(std::clock() - start) / 1000000.0);
    std::fflush(stdout);
    if (!solid)
        return false;
    SortFaceHandles(result, direction);
    if (m_facets.empty())
        return false;
    setUpRotationMatrix(result, direction, m_facets.front());
    return true;
}

bool layFlatTurn(zoltVolume* model, float* direction, float* result)
{
    StaticChull hull;
    hull.clear();
    hull.setVolume(model);
    return hull.run(result, direction);
}

bool layFlat(VboVolume& target, zoltVolume* model)
{
    StaticChull hull;
    hull.clear();
    hull.setVolume(model);
    const qglviewer::Vec up = target.getFrame().orientation().inverseRotate(qglviewer::Vec(0, 0, 1));
    float direction[3] = {float(up.x), float(up.y), float(up.z)};
    float result[4];
    if (!hull.run(result, direction))
        return false;
    const bool turned = target.rotate(result[0], result[1], result[2], result[3]);
    const QVector3D lowest = target.calc_min_real();
    target.translate(0, 0, -lowest.z());
    return turned;
}
